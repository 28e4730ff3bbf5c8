#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and the machine lacks.
# Usage: scripts/setup.sh [--windows] [more packages]
#   --windows  also the Windows cross build: MinGW-w64, Wine, GoogleTest's sources, and Dear ImGui's
#              Debian source package unpacked in build/mingw/deps/imgui (ImGui has no MinGW package).
set -euo pipefail
cd "$(dirname "$0")/.."

windows=false
if [ "${1:-}" = "--windows" ]; then
  windows=true
  shift
fi

packages=(cmake g++ make pkg-config libfmt-dev libimgui-dev libstb-dev libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev nlohmann-json3-dev libreadline-dev xvfb xauth "$@")
$windows && packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev file)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

$windows || exit 0

# ---- Dear ImGui's sources, the same release as libimgui-dev (the module and the host share one ImGui) ----
imgui_dir=build/mingw/deps/imgui
imgui_version="$(dpkg-query -W -f='${Version}' libimgui-dev)"
if [ ! -f "$imgui_dir/imgui.cpp" ] || [ "$(cat "$imgui_dir/.debian-version" 2>/dev/null)" != "$imgui_version" ]; then
  if ! apt-cache showsrc imgui 2>/dev/null | grep -q '^Package: imgui'; then
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    echo "Adding Debian's source lines for $codename"
    $sudo tee /etc/apt/sources.list.d/debian-sources.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
  fi
  rm -rf build/mingw/deps/imgui-download "$imgui_dir"
  mkdir -p build/mingw/deps/imgui-download
  as_root=()
  [ "$(id -u)" -ne 0 ] || as_root=(-o APT::Sandbox::User=root)  # nothing to drop to when root
  (cd build/mingw/deps/imgui-download && apt-get source -qq "${as_root[@]}" "imgui=${imgui_version%+b*}" >/dev/null)
  unpacked="$(find build/mingw/deps/imgui-download -mindepth 1 -maxdepth 1 -type d -name 'imgui-*' | head -n 1)"
  mv "$unpacked" "$imgui_dir"
  rm -rf build/mingw/deps/imgui-download
  echo "$imgui_version" >"$imgui_dir/.debian-version"
fi
grep -q '#define IMGUI_VERSION *"1.86"' "$imgui_dir/imgui.h" || {
  echo "ImGui sources in $imgui_dir are not release 1.86" >&2
  exit 1
}
