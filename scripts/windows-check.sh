#!/usr/bin/env bash
# The plugin as a 64-bit Windows DLL: installs what is missing, cross-builds the `mingw` preset
# (seatswap.dll, the emulator's core and the tests as .exe), checks the DLL, and runs the Windows
# test suite under Wine, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

scripts/setup.sh --windows
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)"

# ---- The DLL: 64-bit, the three exports undecorated, no MinGW runtime DLL needed beside it ----
dll=build/mingw/bin/seatswap.dll
file -b "$dll" | grep -q '^PE32+ executable (DLL).* x86-64' || {
  echo "$dll is not a 64-bit Windows DLL: $(file -b "$dll")" >&2
  exit 1
}
headers="$(x86_64-w64-mingw32-objdump -p "$dll")"
exported="$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/\[ *[0-9]+\]/ {print $NF}' | sort)"
if [ "$exported" != "$(printf '%s\n' deleteMe exports getPlugin)" ]; then
  echo "$dll exports:" $exported "- expected deleteMe exports getPlugin" >&2
  exit 1
fi
imported="$(awk '/DLL Name:/ {print $NF}' <<<"$headers")"
if grep -Eiq '^lib(stdc\+\+|gcc|winpthread)' <<<"$imported"; then
  echo "$dll needs MinGW's runtime DLLs:" $imported >&2
  exit 1
fi
echo "$dll: PE32+ x86-64; exports" $exported "; imports" $imported

# ---- The tests under Wine: a prefix of our own, no display, no Mono or Gecko ----
export WINEPREFIX="$root/build/mingw/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
# One server, with Wine's own services, for the whole run instead of one per test program; started
# apart so that none of them holds on to the output of a test.
wineserver --persistent >/dev/null 2>&1
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
wine cmd /c exit >/dev/null 2>&1
# Unix paths are on Wine's drive Z:.
corpus="${SEATSWAP_REPLAY_CORPUS:-$root/../shared/replays}"
if [ -d "$corpus" ]; then
  export SEATSWAP_REPLAY_CORPUS="Z:$(cd "$corpus" && pwd)"
fi
# Now and then Wine fails to start a test program under load: it ends at once and prints nothing.
# Such a test is run once more; one that fails twice fails the run.
ctest --preset mingw -j "$(nproc)" --repeat until-pass:2
