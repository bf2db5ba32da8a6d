#!/usr/bin/env bash
# Installs what the build needs, builds the console program and analyses the bundled
# example projects with it, printing each factor of safety.
# Usage: scripts/run-example.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --parallel --target kavreno-cli
"$BUILD/apps/kavreno-cli" --batch examples/slope.kvrno examples/water.kvrno --out "$BUILD/examples.csv"
echo "Summary table: $BUILD/examples.csv"
