#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --parallel
ctest --test-dir "$BUILD" --parallel "$(nproc)" --timeout 600 --output-on-failure
# The fuzz targets are built (not run) in a build of their own, so that they keep compiling;
# scripts/fuzz.sh runs them.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S fuzz -B "$BUILD-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Check
  cmake --build "$BUILD-fuzz" --parallel
else
  echo "clang++ is missing: the fuzz targets in fuzz/ are not built."
fi
