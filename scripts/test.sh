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
# The programs that drive the main window and its step dialogs once more, under the address
# and undefined-behaviour sanitizers in a build of their own: a use-after-free or undefined
# behaviour there is a crash a user would meet. Leak reports are off: Qt keeps some
# allocations for the life of the process.
WINDOW_TESTS="test_main_window test_window_run test_window_tahan test_steps test_cmdline test_ui_results"
cmake -S . -B "$BUILD-asan" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKAVRENO_SANITIZE=ON -DKAVRENO_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$BUILD-asan" --parallel --target $WINDOW_TESTS
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$BUILD-asan" -L window --parallel "$(nproc)" --timeout 900 --output-on-failure
# The fuzz targets are built (not run) in a build of their own, so that they keep compiling;
# scripts/fuzz.sh runs them.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S fuzz -B "$BUILD-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Check
  cmake --build "$BUILD-fuzz" --parallel
else
  echo "clang++ is missing: the fuzz targets in fuzz/ are not built."
fi
