#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRENO_WERROR=ON
cmake --build "$BUILD" --parallel
# The official MCP TypeScript SDK at the version its lock file pins, for the test whose
# client drives the MCP server.
mkdir -p "$BUILD/mcp_sdk"
cp tests/cli/mcp_sdk/package.json tests/cli/mcp_sdk/package-lock.json "$BUILD/mcp_sdk/"
npm ci --prefix "$BUILD/mcp_sdk" --no-audit --no-fund
# Every test process runs in a home of its own (tests/rumah_uji.sh). The suite itself runs
# with HOME and the XDG folders in an empty read-only folder, which must still be empty
# afterwards: a test that reached the user's home would have written there (the superuser
# is not stopped by the read-only bit, so the emptiness is what is checked).
home_uji="$(cd "$BUILD" && pwd)/home-check"
[ ! -d "$home_uji" ] || chmod -R u+w "$home_uji"
rm -rf "$home_uji"
mkdir -p "$home_uji"
chmod 0555 "$home_uji"
status=0
env -u APPDATA HOME="$home_uji" XDG_CONFIG_HOME="$home_uji/.config" XDG_DATA_HOME="$home_uji/.local/share" \
  XDG_CACHE_HOME="$home_uji/.cache" XDG_STATE_HOME="$home_uji/.local/state" \
  ctest --test-dir "$BUILD" --parallel "$(nproc)" --timeout 600 --output-on-failure 2>&1 | tee "$BUILD/ctest.log" ||
  status=$?
chmod -R u+w "$home_uji"
if [ -n "$(find "$home_uji" -mindepth 1 -print -quit)" ]; then
  echo "Tests wrote into the home folder that no test may touch ($home_uji):"
  find "$home_uji" -mindepth 1 | head -n 50
  status=1
fi
# Every test runs here: a skipped test guards nothing. The exceptions are the read-only
# folder test under the superuser, whom permissions do not bind, and, for anyone else, the
# tests that act as another user, which only the superuser can become.
skipped=$(sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (Skipped)$/\1/p' "$BUILD/ctest.log")
if [ "$(id -u)" = 0 ]; then
  skipped=$(grep -vx 'TulisAman\.ReadOnlyFolderKeepsTheOldFile' <<<"$skipped" || true)
else
  skipped=$(grep -v '^[A-Za-z]*OrangLain\.' <<<"$skipped" || true)
fi
if [ -n "$skipped" ]; then
  echo "These tests were skipped, but every test must run here:"
  echo "$skipped"
  status=1
fi
if [ "$status" != 0 ]; then exit "$status"; fi
# What the program says it saved it opens again, saves byte for byte and runs alike: random
# edits from every bundled and test project, a fixed list of seeds (about a minute).
python3 scripts/sweep-edits.py "$BUILD/apps/kavreno-cli" --seeds 1-400 --jobs 3
# The programs that drive the main window and its step dialogs once more, under the address
# and undefined-behaviour sanitizers in a build of their own: a use-after-free or undefined
# behaviour there is a crash a user would meet. Leak reports are off: Qt keeps some
# allocations for the life of the process.
WINDOW_TESTS="test_main_window test_window_run test_window_tahan test_steps test_cmdline test_ui_results"
cmake -S . -B "$BUILD-asan" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKAVRENO_SANITIZE=ON -DKAVRENO_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$BUILD-asan" --parallel --target $WINDOW_TESTS
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  env -u APPDATA HOME="$home_uji" XDG_CONFIG_HOME="$home_uji/.config" XDG_DATA_HOME="$home_uji/.local/share" \
  XDG_CACHE_HOME="$home_uji/.cache" XDG_STATE_HOME="$home_uji/.local/state" \
  ctest --test-dir "$BUILD-asan" -L window --parallel "$(nproc)" --timeout 900 --output-on-failure
# The fuzz targets are built in a build of their own and each runs a few seconds from a
# fixed seed, so that a target that no longer compiles, cannot start or finds a fault on
# its seeds fails the run; scripts/fuzz.sh with a longer time is the real search.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S fuzz -B "$BUILD-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Check
  cmake --build "$BUILD-fuzz" --parallel
  FUZZ_SEED=1 bash scripts/fuzz.sh 5 "$BUILD-fuzz"
else
  echo "clang++ is missing: the fuzz targets in fuzz/ are not built."
fi
