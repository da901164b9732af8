#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan, seeds their corpora
# from our generated art and the peer images, and runs each for SECONDS.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 60 s; targets: archive pcx tga sgi mp3)
# Crashes land in build-fuzz/crashes/; copy one into tests/data/fuzz/<target>/
# and the normal suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(archive pcx tga sgi mp3)

scripts/install-deps.sh --fuzz
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_FUZZ=ON \
  -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF >/dev/null
cmake --build "$dir" --target kelvra-tool $(printf 'kelvra_fuzz_%s ' "${targets[@]}")

# Seeds: our own art and music, and the other project's valid images.
seed=$dir/seed
rm -rf "$seed" "$dir/corpus-seed"
mkdir -p "$seed" "$dir/crashes"
"$dir/tools/kelvra-tool" mkdata --force -o "$seed/data.dat" >/dev/null
"$dir/tools/kelvra-tool" extract --force "$seed/data.dat" -C "$seed/files" >/dev/null
for t in "${targets[@]}"; do mkdir -p "$dir/corpus/$t"; done
peers=../shared/fixtures/peer-images
add() {  # target, files...
  local t=$1
  shift
  [ -d "$dir/corpus/$t" ] || return 0
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/corpus/$t/" || true; done
}
shopt -s nullglob globstar
add pcx "$seed"/files/**/*.pcx "$peers"/*/*.pcx "$peers"/*/*.PCX
add tga "$seed"/files/**/*.tga "$peers"/*/*.tga "$peers"/*/*.TGA
add sgi "$peers"/*/*.sgi "$peers"/*/*.rgb "$peers"/*/*.bw "$peers"/*/*.rgba
# A small archive of three small pictures, and the head of the music with a
# zero range prefix (offset 0, length 0: the whole file).
if [ -d "$dir/corpus/archive" ]; then
  mkdir -p "$seed/small/textures"
  small=$(ls -S "$seed"/files/textures/*/*.pcx | tail -n 3)
  for f in $small; do cp "$f" "$seed/small/textures/"; done
  "$dir/tools/kelvra-tool" pack "$seed/small" -o "$dir/corpus/archive/small.dat" --force >/dev/null
fi
if [ -d "$dir/corpus/mp3" ]; then
  { printf '\0\0\0\0'; head -c 16384 "$seed/files/music/velmorade.mp3"; } >"$dir/corpus/mp3/head.mp3"
fi

maxLength() {  # the longest input each target is given
  case $1 in archive) echo 65536 ;; mp3) echo 32768 ;; *) echo 262144 ;; esac
}
# libFuzzer silently cuts a seed longer than -max_len; leave such seeds out
# instead, so every seed is fuzzed as the file it is.
for t in "${targets[@]}"; do
  max=$(maxLength "$t")
  for f in "$dir/corpus/$t"/*; do
    if [ "$(stat -c %s "$f")" -gt "$max" ]; then
      echo "   $t: leaving out $(basename "$f") ($(stat -c %s "$f") bytes > $max)"
      rm -f "$f"
    fi
  done
done

status=0
for t in "${targets[@]}"; do
  max=$(maxLength "$t")
  echo "== $t: ${seconds}s"
  log=$dir/fuzz-$t.log
  if ! ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz/kelvra_fuzz_$t" "$dir/corpus/$t" -max_total_time="$seconds" \
      -max_len=$max -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$dir/crashes/$t-" >"$log" 2>&1; then
    status=1
    echo "   crashed: see $log and $dir/crashes/"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo '?')
  echo "   executions: $runs, coverage: $cov edges, corpus: $(ls "$dir/corpus/$t" | wc -l) files"
done
exit $status
