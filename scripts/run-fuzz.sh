#!/usr/bin/env bash
# Builds the fuzz targets (preset `fuzz`, clang) and runs each for SECONDS on its seeds.
# Usage: scripts/run-fuzz.sh [SECONDS] [TARGET...]   (default: 60 seconds, every target)
#
# Seeds: the checked-in ones under fuzz/seeds/, and the replay corpus (SEATSWAP_REPLAY_CORPUS,
# else ../shared/replays) copied into the build folder at run time. What a run finds stays in
# build/fuzz/findings/; the corpus it grows stays in build/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(keyframe_search replay_reader network_stream network_stream_bytes console_line scenario)

scripts/setup.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=build/fuzz
replays="${SEATSWAP_REPLAY_CORPUS:-$PWD/../shared/replays}"
rm -rf "$build/seeds"
mkdir -p "$build/seeds/replays" "$build/seeds/streams" "$build/findings" "$build/corpus"
if [ -d "$replays" ]; then
  find "$replays" -maxdepth 1 -name '*.replay' -exec cp {} "$build/seeds/replays/" \;
  # A subfolder's name goes into its files' names: bad/x.replay and x.replay may both be there.
  find "$replays" -mindepth 2 -maxdepth 2 -name '*.replay' | while IFS= read -r file; do
    cp "$file" "$build/seeds/replays/$(basename "$(dirname "$file")")-$(basename "$file")"
  done
  chmod u+w "$build/seeds/replays/"* 2>/dev/null || true
else
  echo "replay corpus not found at $replays (set SEATSWAP_REPLAY_CORPUS): replay targets start from nothing"
fi
# The stream target mutates the streams of real replays: without one it has nothing to run on.
if ! compgen -G "$build/seeds/replays/*.replay" >/dev/null; then
  kept=()
  for target in "${targets[@]}"; do
    if [ "$target" = network_stream_bytes ]; then
      echo "== network_stream_bytes: skipped, no replay file in $replays"
    else
      kept+=("$target")
    fi
  done
  targets=("${kept[@]}")
fi

# The seed folders and libFuzzer options of a target.
seeds_of() {
  case "$1" in
    keyframe_search) echo "fuzz/seeds/keyframe_search $build/seeds/replays" ;;
    replay_reader | network_stream) echo "$build/seeds/replays" ;;
    network_stream_bytes) echo "$build/seeds/streams" ;;
    console_line) echo "fuzz/seeds/console_line" ;;
    scenario) echo "fuzz/seeds/scenario" ;;
  esac
}
options_of() {
  case "$1" in
    # The hex-dump read it is compared with is slow on long inputs.
    keyframe_search) echo "-max_len=4096" ;;
    network_stream_bytes) echo "-max_len=262145" ;;
    console_line) echo "-max_len=512" ;;
    scenario) echo "-max_len=2048" ;;
  esac
}

export SEATSWAP_FUZZ_BASE_REPLAYS="$PWD/$build/seeds/replays"
export SEATSWAP_FUZZ_STREAM_SEEDS="$PWD/$build/seeds/streams"
# One target: its log and the corpus it grows are its own, so targets can run side by side.
run_target() {
  local target="$1"
  mkdir -p "$build/corpus/$target"
  # shellcheck disable=SC2046
  "$build/bin/${target}_fuzzer" "$build/corpus/$target" $(seeds_of "$target") $(options_of "$target") \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" >"$build/findings/$target.log" 2>&1
}

# As many targets at once as there are cores (FUZZ_JOBS to choose).
jobs="${FUZZ_JOBS:-$(nproc)}"
declare -A pid_of
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true  # its status is collected below, by its pid
    running=$((running - 1))
  fi
  echo "== $target: $seconds s"
  run_target "$target" &
  pid_of[$target]=$!
  running=$((running + 1))
done

failed=()
for target in "${targets[@]}"; do
  if ! wait "${pid_of[$target]}"; then
    failed+=("$target")
    echo "== $target found a fault:"
    tail -n 60 "$build/findings/$target.log"
  fi
  echo "$target:"
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/findings/$target.log" | sed "s/^/  /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran $seconds s each, nothing found"
