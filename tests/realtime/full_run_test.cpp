// The whole demo in real time, as a user sees and hears it: the real binary
// headless, with SDL's disk audio driver paced like a sound card. It takes
// as long as the demo (about 162 s), so it carries its own label:
// `ctest -L realtime` runs it alone, `ctest -LE realtime` leaves it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100;

TEST(RealTimeTest, FullRunPlaysTheTimetableAndTheMusic) {
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  // No SDL_DISKAUDIODELAY: the driver waits a buffer's time between writes,
  // so what it records is what a sound card would have played.
  RunResult r = runCommand(KELVRA_BIN, t.path(),
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + t.file("out.raw")},
                           300);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GE(r.seconds, 161.5);
  EXPECT_LE(r.seconds, 165.0);

  // 16-bit stereo: four bytes a sample frame. The device opens after the
  // pictures load, and the driver sleeps a buffer's time (in whole
  // milliseconds) after each write, so it can only lag: on a machine loaded
  // with other work it recorded 148 s of a 162 s run. Without its pacing it
  // writes the whole song and then silence, far more than the run.
  const double recorded = static_cast<double>(fs::file_size(t.file("out.raw")) / 4) / kRate;
  std::printf("full run: %.2f s, %.2f s of audio recorded\n", r.seconds, recorded);
  EXPECT_GE(recorded, 0.85 * r.seconds);
  EXPECT_LE(recorded, r.seconds + 1.0);

  // What was played is the song from its first sample: after whatever
  // silence preceded the stream's start, the recording is the decoded MP3,
  // sample for sample, for its first ten seconds.
  const size_t kCompared = 10 * 44100;
  const std::vector<int16_t> song = demoMusicSamples(kCompared);
  ASSERT_EQ(song.size(), 2 * kCompared) << "the archive's music did not decode";
  // The song's first seconds lie within the recording's first twenty.
  std::vector<uint8_t> raw(20 * 44100 * 4);
  std::ifstream in(t.file("out.raw"), std::ios::binary);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  raw.resize(static_cast<size_t>(in.gcount()));
  std::vector<int16_t> played(raw.size() / 2);
  for (size_t i = 0; i < played.size(); ++i)
    played[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  auto firstSound = [](const std::vector<int16_t>& pcm) {
    return static_cast<size_t>(std::find_if(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; }) - pcm.begin());
  };
  const size_t songStart = firstSound(song), playedStart = firstSound(played);
  ASSERT_LT(songStart, song.size()) << "the decoded song opens with ten seconds of silence";
  ASSERT_LT(playedStart, played.size()) << "only silence was recorded";
  ASSERT_GE(playedStart, songStart);
  const size_t offset = playedStart - songStart;  // values, two per sample frame
  EXPECT_EQ(offset % 2, 0u) << "left and right swapped";
  EXPECT_LT(offset / 2 / kRate, 5.0) << "the music started late";
  ASSERT_GE(played.size(), offset + song.size()) << "the recording stops within the song's first seconds";
  size_t mismatches = 0, firstMismatch = song.size();
  for (size_t i = 0; i < song.size(); ++i)
    if (played[offset + i] != song[i]) {
      ++mismatches;
      firstMismatch = std::min(firstMismatch, i);
    }
  EXPECT_EQ(mismatches, 0u) << "first at " << firstMismatch / 2 / kRate << " s into the song";
}

}  // namespace
