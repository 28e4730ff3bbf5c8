#!/usr/bin/env bash
# Installs what is missing, builds Seatswap and the emulator, and runs the demonstration.
# Usage: scripts/run-demo.sh [garage-emu demo options, e.g. --out DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target garage-emu seatswap
exec build/default/bin/garage-emu demo "$@"
