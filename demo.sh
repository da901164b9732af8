#!/usr/bin/env bash
# Installs what is missing, builds, makes data.dat and plays the demo. Where
# there is no display or no sound card, it captures the demo to a video
# instead and says where that is.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF \
  -DKELVRA_STORYBOARD=OFF -DKELVRA_SANITIZE=OFF >/dev/null
cmake --build build
if [ ! -f data.dat ] || [ build/tools/kelvra-tool -nt data.dat ]; then
  build/tools/kelvra-tool mkdata --force -o data.dat
fi

capture() {
  echo "$1: capturing the demo to a video instead (about as long as the demo itself)."
  build/tools/kelvra-tool capture --force -o kelvra.mp4
  echo "The demo is in $(pwd)/kelvra.mp4"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  capture "No display"
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
build/shell/kelvra 2> >(tee "$log" >&2) || status=$?
if [ "$status" -eq 1 ] && grep -q "Can't initialize digital sound system" "$log"; then
  capture "No sound device"
  exit 0
fi
exit "$status"
