#!/usr/bin/env bash
# Installs the Debian packages the console needs to build, run and test, where missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config git
  qt6-base-dev libx11-dev libxcb1-dev libjpeg62-turbo-dev
  mdbtools mdbtools-dev
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  fonts-wqy-microhei fonts-noto-cjk
  xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick wmctrl
  binutils-mingw-w64-i686 python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
