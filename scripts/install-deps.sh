#!/usr/bin/env bash
# Installs the Debian packages Kelvra builds, runs and tests with, if any are
# missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libsdl2-dev libmpg123-dev libmp3lame-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core libpng-dev libstb-dev libsdl2-image-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xdotool ffmpeg
  openbox x11-utils  # a window manager for the full-screen switch under Xvfb; xprop, xwininfo
)
if [ "${1:-}" = "--fuzz" ]; then packages+=(libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || true
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
