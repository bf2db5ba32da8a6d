#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers)
# and runs each for a set time, keeping what it finds.
# Usage: scripts/fuzz.sh [seconds per target, default 300] [build-dir, default build-fuzz]
#        FUZZ_TARGETS="fuzz_dxf fuzz_mcp" scripts/fuzz.sh ...  runs only the targets named
#        FUZZ_SEED=1 scripts/fuzz.sh 5  the same inputs on every run (the short run of CI)
# Every target runs, whatever an earlier one found; the last lines say how each ended (the
# inputs it ran, also when a fault or an input past the time limit stopped it), and the
# script exits with 1 when any target failed (a target that cannot start fails too). A
# name in FUZZ_TARGETS that is no target (no fuzz/<name>.cpp) fails the run before anything
# is built, and so does a FUZZ_TARGETS of blanks alone, which names no target to run (an empty
# or unset one runs them all).
# A crash leaves its input as crash-* in the build folder's findings/<target>/; run the
# target on that file alone to see the report again.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-300}"
BUILD="${2:-build-fuzz}"
# The targets are the fuzz/fuzz_*.cpp files.
KNOWN=""
for f in fuzz/fuzz_*.cpp; do KNOWN="$KNOWN $(basename "$f" .cpp)"; done
KNOWN="${KNOWN# }"
if [ -n "${FUZZ_TARGETS:-}" ] && [ -z "${FUZZ_TARGETS//[[:space:]]/}" ]; then
  echo "FUZZ_TARGETS holds only blanks and names no fuzz target; name some of: $KNOWN, or leave it empty to run them all." >&2
  exit 2
fi
for name in ${FUZZ_TARGETS:-}; do
  if [[ " $KNOWN " != *" $name "* ]]; then
    echo "FUZZ_TARGETS names $name, which is no fuzz target; the targets are: $KNOWN." >&2
    exit 2
  fi
done
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed; the fuzz targets need clang with libFuzzer." >&2
  exit 2
fi
cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" --parallel 3
ROOT="$PWD"
BUILD="$(cd "$BUILD" && pwd)"
declare -a ENDED=()
failed=0
LISTED=" "
run_target() {
  local name="$1"; shift
  LISTED="$LISTED$name "
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then return 0; fi
  local corpus="$BUILD/corpus/$name" findings="$BUILD/findings/$name"
  mkdir -p "$corpus" "$findings"
  for seed in "$@"; do [ -e "$seed" ] && cp -n "$seed" "$corpus/" 2>/dev/null || true; done
  echo "== $name for ${SECONDS_PER_TARGET} s"
  # Absolute paths: the session and MCP targets work in a folder of their own.
  local start=$SECONDS status=0
  # A fresh corpus holds only the seeds; libFuzzer's own count of executed inputs shows that
  # the target really ran (a setup that dies before its first input executes nothing).
  # The final statistics are printed however the run ends (a crash, an input past the
  # time limit), "Done N runs" only at a normal end.
  (cd "$findings" && "$BUILD/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -print_final_stats=1 \
      -max_len=65536 ${FUZZ_DICT:+-dict="$FUZZ_DICT"} "$corpus") 2>"$findings/log.txt" || status=$?
  local runs why
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$findings/log.txt" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$findings/log.txt" | tail -n 1)
  # Without either (killed from outside), the last progress line "#N ..." is a lower bound.
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$findings/log.txt" | tail -n 1)
  # What stopped it: the sanitizer's or libFuzzer's summary ("libFuzzer: timeout").
  why=$(sed -n 's/^SUMMARY: \(.*\)/\1/p' "$findings/log.txt" | tail -n 1)
  if [ "$status" != 0 ] || [ -z "$runs" ] || [ "$runs" = 0 ]; then
    tail -n 40 "$findings/log.txt" >&2
    ENDED+=("$name: FAILED (status $status${why:+, $why}, ${runs:-no} inputs run, $((SECONDS - start)) s; log $findings/log.txt)")
    failed=1
  else
    ENDED+=("$name: $runs inputs in $((SECONDS - start)) s, no fault")
  fi
}
FUZZ_DICT="$ROOT/fuzz/proyek.dict" run_target fuzz_proyek examples/*.kvrno tests/data/project/*.kvrno fuzz/corpus/proyek/*
run_target fuzz_numeric fuzz/corpus/numeric/*
run_target fuzz_dxf fuzz/corpus/dxf/* tests/data/geo/*.dxf
run_target fuzz_landxml fuzz/corpus/landxml/* tests/data/geo/*.xml
# The session and the MCP handler work in a private folder of their own under /tmp.
run_target fuzz_session fuzz/corpus/session/*
run_target fuzz_mcp fuzz/corpus/mcp/*
# A target without a run above would never be fuzzed: that fails the run as well.
for name in $KNOWN; do
  if [[ "$LISTED" != *" $name "* ]]; then
    ENDED+=("$name: FAILED (fuzz/$name.cpp has no run_target line in scripts/fuzz.sh)")
    failed=1
  fi
done
printf '%s\n' "${ENDED[@]}"
if [ "$failed" != 0 ]; then
  echo "A fuzz target failed or ran nothing."
  exit 1
fi
echo "No fault found in ${SECONDS_PER_TARGET} s per target."
