#!/usr/bin/env bash
# Installs what is missing, builds Seatswap and the emulator, and runs the demonstration.
# Usage: scripts/run-demo.sh [garage-emu demo options, e.g. --out DIR]
set -euo pipefail
# Everything from the project's folder: ./garage-emu-out and a relative --out land there.
# A replay named relative to where the script was started still means that file.
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --replay) args+=("$1"); shift; [ $# -gt 0 ] && { args+=("$(realpath -m -- "$1")"); shift; } ;;
    --replay=*) args+=("--replay=$(realpath -m -- "${1#--replay=}")"); shift ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- ${args[@]+"${args[@]}"}
cd "$(dirname "$(realpath "$0")")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target garage-emu seatswap
exec build/default/bin/garage-emu demo "$@"
