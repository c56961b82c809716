#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quarnel need.
# Idempotent: prints nothing and changes nothing when every package is present.
set -eu
packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libminizip-dev libarchive-dev liblzma-dev libpng-dev nlohmann-json3-dev libsdl2-dev libimgui-dev libx11-dev
  libgtest-dev libbenchmark-dev
  binutils-m68k-linux-gnu z80asm python3 libarchive-tools p7zip-full
  clang xvfb xdotool imagemagick x11-utils fonts-dejavu-core
  retroarch retroarch-dev iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
