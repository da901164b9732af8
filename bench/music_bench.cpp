// Moving about the demo's song: a seek to any place followed by the first
// 60 fps frame's share of samples (735 sample frames), which is what a
// viewer's seek costs the music before the next picture. Opening the song
// is timed too, as it walks every frame header to build the seek index.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "art/soundtrack.h"
#include "platform/mp3.h"

namespace {

const std::vector<uint8_t>& song() {
  static const std::vector<uint8_t> mp3 = [] {
    std::vector<uint8_t> out;
    std::string error;
    if (!encodeMp3(synthesizeSoundtrack(), &out, &error)) std::fprintf(stderr, "encoding failed: %s\n", error.c_str());
    return out;
  }();
  return mp3;
}

void BM_Mp3Open(benchmark::State& state) {
  song();  // encoded once, outside the timing
  for (auto _ : state) {
    Mp3Decoder mp3;
    if (!mp3.open(song())) state.SkipWithError("the song does not decode");
    benchmark::DoNotOptimize(mp3.length());
  }
}
BENCHMARK(BM_Mp3Open)->Unit(benchmark::kMillisecond);

void BM_Mp3SeekAndReadOneFrame(benchmark::State& state) {
  Mp3Decoder mp3;
  if (!mp3.open(song())) {
    state.SkipWithError("the song does not decode");
    return;
  }
  const int64_t length = mp3.length();
  // Places spread over the whole song, visited out of order.
  std::vector<int64_t> places;
  for (int i = 0; i < 64; ++i) places.push_back((i * 37 % 64) * length / 64 + i * 101);
  uint8_t pcm[735 * 4];
  size_t next = 0;
  for (auto _ : state) {
    mp3.seek(places[next++ % places.size()]);
    benchmark::DoNotOptimize(mp3.read(pcm, sizeof pcm));
  }
}
BENCHMARK(BM_Mp3SeekAndReadOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
