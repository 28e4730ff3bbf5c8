#!/usr/bin/env bash
# Builds seatswap-bench (default preset) and runs every benchmark, then the
# memory of a 10-minute capture. Figures and method: docs/performance.md.
# Usage: scripts/run-bench.sh [benchmark flags]   e.g. --benchmark_filter=PlayStep
#        scripts/run-bench.sh --instructions      instructions per call of SaveFrame and PlayStep (callgrind)
#   BUILD_DIR=build/mine scripts/run-bench.sh     builds in another folder than build/default
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/default}"
bench="$build/bin/seatswap-bench"

instructions=false
if [ "${1:-}" = "--instructions" ]; then
  instructions=true
  shift
  scripts/setup.sh valgrind
else
  scripts/setup.sh
fi
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target seatswap-bench

# Instructions do not depend on what else the machine runs: callgrind counts
# them in the handler (and everything it calls), divided by its calls.
if $instructions; then
  out="$(mktemp)"
  trap 'rm -f "$out"' EXIT
  for run in "BM_SaveFrame/8cars/ Seatswap::SaveFrame" "BM_SaveFrame/8cars_second_capture Seatswap::SaveFrame" \
             "BM_PlayStep/8cars_watching Seatswap::PlayStep" "BM_PlayStep/8cars_driving Seatswap::PlayStep"; do
    set -- $run
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$2*" \
      "$bench" --benchmark_filter="$1" --benchmark_min_time=0.01 >/dev/null 2>&1
    callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null | awk -v benchmark="$1" -v handler="$2" '
      /^ *$/ { calls = 0; next }
      / < / { if (match($0, /\([0-9,]+x\)/)) { n = substr($0, RSTART + 1, RLENGTH - 3); gsub(",", "", n); calls += n } next }
      / \* / && index($0, handler "(") && calls > 0 && !done {
        total = $1; gsub(",", "", total)
        printf "%-40s %8.0f instructions per call of %s (%d calls)\n", benchmark, total / calls, handler, calls
        done = 1
      }'
  done
  exit 0
fi

# CPU time is what counts on a shared machine; repetitions give a median.
"$bench" --benchmark_min_time=0.2 --benchmark_repetitions=10 --benchmark_report_aggregates_only=true "$@"
if [ $# -eq 0 ]; then
  echo
  "$bench" --capture-memory
fi
