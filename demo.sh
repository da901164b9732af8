#!/usr/bin/env bash
# Installs what is missing, builds, makes data.dat and plays the demo.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF >/dev/null
cmake --build build
if [ ! -f data.dat ] || [ build/tools/kelvra-tool -nt data.dat ]; then
  build/tools/kelvra-tool mkdata -o data.dat
fi
exec build/shell/kelvra
