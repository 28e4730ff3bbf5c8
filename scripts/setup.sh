#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and the machine lacks.
set -euo pipefail

packages=(cmake g++ make pkg-config libfmt-dev libimgui-dev libstb-dev libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev nlohmann-json3-dev "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
