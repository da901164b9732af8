// kelvra --start T for real: headless, with SDL's disk audio driver
// recording what was played. The song's opening is never heard; the music
// starts at T.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kFrameShare = kRate / 60;  // samples of one 60 fps frame

TEST(StartTest, MusicBeginsWhereThePictureDoes) {
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  const double start = 40.0;
  RunResult r = runCommand("timeout --preserve-status -s TERM 3 " + std::string(KELVRA_BIN) + " --start 40", t.path(),
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk",
                            "SDL_DISKAUDIOFILE=" + t.file("out.raw")},
                           60);
  ASSERT_EQ(r.status, 143) << "SIGTERM ends the demo\n" << r.err;

  std::vector<uint8_t> raw = readFile(t.file("out.raw"));
  std::vector<int16_t> played(raw.size() / 2);
  for (size_t i = 0; i < played.size(); ++i) played[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  const size_t first = static_cast<size_t>(
      std::find_if(played.begin(), played.end(), [](int16_t v) { return v != 0; }) - played.begin());
  constexpr size_t kCompared = 2 * kRate / 2;  // half a second, stereo
  ASSERT_GE(played.size(), first + kCompared) << "less than half a second of sound was recorded";

  // Where in the song the recording's first sound is: it must be the song
  // from T on, give or take a frame's share of samples.
  const std::vector<int16_t> song = demoMusicSamples(static_cast<size_t>((start + 2) * kRate));
  ASSERT_EQ(song.size(), 2 * static_cast<size_t>((start + 2) * kRate));
  const size_t expected = 2 * static_cast<size_t>(start * kRate);
  size_t found = 0;
  bool matched = false;
  for (size_t at = expected - 4 * kFrameShare; at <= expected + 4 * kFrameShare && !matched; at += 2) {
    matched = std::equal(played.begin() + static_cast<std::ptrdiff_t>(first),
                         played.begin() + static_cast<std::ptrdiff_t>(first + kCompared),
                         song.begin() + static_cast<std::ptrdiff_t>(at));
    if (matched) found = at;
  }
  ASSERT_TRUE(matched) << "the recording is not the song near " << start << " s";
  const double offset = (static_cast<double>(found) - static_cast<double>(expected)) / 2;
  std::printf("music after --start %.1f begins %.0f samples from it\n", start, offset);
  EXPECT_LE(std::abs(offset), kFrameShare);
}

}  // namespace
