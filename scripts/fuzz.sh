#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers)
# and runs each for a set time, keeping what it finds.
# Usage: scripts/fuzz.sh [seconds per target, default 300] [build-dir, default build-fuzz]
#        FUZZ_TARGETS="fuzz_dxf fuzz_mcp" scripts/fuzz.sh ...  runs only the targets named
# A crash leaves its input as crash-* in the build folder's findings/<target>/; run the
# target on that file alone to see the report again.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-300}"
BUILD="${2:-build-fuzz}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed; the fuzz targets need clang with libFuzzer." >&2
  exit 2
fi
cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" --parallel 3
ROOT="$PWD"
run_target() {
  local name="$1"; shift
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then return 0; fi
  local corpus="$BUILD/corpus/$name" findings="$BUILD/findings/$name"
  mkdir -p "$corpus" "$findings"
  for seed in "$@"; do [ -e "$seed" ] && cp -n "$seed" "$corpus/" 2>/dev/null || true; done
  echo "== $name for ${SECONDS_PER_TARGET} s"
  # Absolute paths: the session and MCP targets work in a folder of their own.
  (cd "$findings" && "$ROOT/$BUILD/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$ROOT/$findings/" \
      -max_len=65536 ${FUZZ_DICT:+-dict="$FUZZ_DICT"} "$ROOT/$corpus")
}
FUZZ_DICT="$ROOT/fuzz/proyek.dict" run_target fuzz_proyek examples/*.kvrno tests/data/project/*.kvrno fuzz/corpus/proyek/*
run_target fuzz_numeric fuzz/corpus/numeric/*
run_target fuzz_dxf fuzz/corpus/dxf/* tests/data/geo/*.dxf
run_target fuzz_landxml fuzz/corpus/landxml/* tests/data/geo/*.xml
# The session and the MCP handler work in a private folder of their own under /tmp.
run_target fuzz_session fuzz/corpus/session/*
run_target fuzz_mcp fuzz/corpus/mcp/*
echo "No fault found in ${SECONDS_PER_TARGET} s per target."
