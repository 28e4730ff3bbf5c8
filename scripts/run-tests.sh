#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Usage: scripts/run-tests.sh [PRESET]   (default: default; asan for the sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
