// The SDL2 audio library playing for real through SDL's disk driver, which
// writes what the device was fed, paced like a sound card: seeking, pausing
// and resuming must come out of it as the decoded song, to the sample.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/music.h"
#include "platform/audio.h"
#include "platform/mp3.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

constexpr int64_t kRate = 44100;
// The device's buffer, in sample frames: each write of the driver is one
// callback's worth, all silence or all the stream's (but at its end).
constexpr size_t kBufferFrames = 2048;


std::vector<int16_t> decodeAll(const std::vector<uint8_t>& bytes) {
  Mp3Decoder mp3;
  if (!mp3.open(bytes)) return {};
  std::vector<int16_t> pcm;
  int16_t buf[4096];
  for (size_t n; (n = mp3.read(reinterpret_cast<uint8_t*>(buf), sizeof buf) / 2) > 0;)
    pcm.insert(pcm.end(), buf, buf + n);
  return pcm;
}

// The stretches of sound in a recording: runs of device buffers that are
// not all silence, as stereo values.
std::vector<std::vector<int16_t>> soundRuns(const std::vector<uint8_t>& raw) {
  std::vector<std::vector<int16_t>> runs;
  bool inRun = false;
  const size_t chunk = kBufferFrames * 4;
  for (size_t at = 0; at < raw.size(); at += chunk) {
    const size_t end = std::min(raw.size(), at + chunk);
    bool silent = true;
    for (size_t i = at; i < end && silent; ++i) silent = raw[i] == 0;
    if (silent) {
      inRun = false;
      continue;
    }
    if (!inRun) runs.emplace_back();
    inRun = true;
    for (size_t i = at; i + 1 < end; i += 2) runs.back().push_back(static_cast<int16_t>(raw[i] | raw[i + 1] << 8));
  }
  return runs;
}

// Whether `run` is the song from sample frame `from` on (and silence past
// the song's end); says where it first differs.
::testing::AssertionResult isSongFrom(const std::vector<int16_t>& run, const std::vector<int16_t>& song,
                                      int64_t from) {
  for (size_t i = 0; i < run.size(); ++i) {
    const size_t at = static_cast<size_t>(2 * from) + i;
    const int16_t want = at < song.size() ? song[at] : 0;
    if (run[i] != want)
      return ::testing::AssertionFailure() << "differs " << i / 2 << " sample frames in (at "
                                           << static_cast<double>(from) / kRate << " s + " << i / 2 << ")";
  }
  return ::testing::AssertionSuccess();
}

class DiskAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("out.raw").c_str(), 1);
    setAudioLibrary(nullptr);
    ASSERT_NE(audio().init(-1, 44100, 16, nullptr), 0) << "SDL's disk audio driver did not open";
    audio().start();
  }
  void TearDown() override {
    audio().free();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  static AudioLibrary& audio() { return audioLibrary(); }

  // A stream over the demo archive's music entry, and the song decoded
  // whole from the start (the reference).
  uint32_t demoSong(std::vector<int16_t>* song) {
    std::vector<PackEntryInfo> entries;
    std::string error;
    if (!readPackDirectory(demoArchive(), &entries, &error)) return 0;
    for (const auto& e : entries) {
      if (e.name != kMusicPath) continue;
      std::vector<uint8_t> bytes;
      if (!readFileRange(demoArchive().c_str(), e.offset, e.size, &bytes, &error)) return 0;
      *song = decodeAll(bytes);
      return audio().streamCreateFile(0, demoArchive().c_str(), e.offset, e.size, 0);
    }
    return 0;
  }

  // Waits (a few seconds at most: the driver is paced like a sound card)
  // until the stream has played `frames` more sample frames.
  void play(uint32_t stream, int64_t frames) {
    const int64_t until = audio().channelGetPosition(stream) + frames;
    waitFor([&] { return audio().channelGetPosition(stream) >= until; });
  }
  // Waits until the driver has written `buffers` more device buffers, so
  // that a pause shows in the recording however busy the machine is.
  void record(int buffers) {
    const uintmax_t until = recorded() + static_cast<uintmax_t>(buffers) * kBufferFrames * 4;
    waitFor([&] { return recorded() >= until; });
  }
  uintmax_t recorded() const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(dir.file("out.raw"), error);
    return error ? 0 : size;
  }
  template <typename F>
  static void waitFor(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Closes the device (which closes the recording) and reads it back.
  std::vector<uint8_t> recording() {
    audio().free();
    return readFile(dir.file("out.raw"));
  }

  TempDir dir;
};

TEST_F(DiskAudioTest, SeekPlaysTheSongFromThereAndCountsThePosition) {
  std::vector<int16_t> song;
  const uint32_t stream = demoSong(&song);
  ASSERT_NE(stream, 0u);
  ASSERT_GT(song.size(), static_cast<size_t>(2 * 45 * kRate));
  ASSERT_NE(audio().channelSetPosition(stream, 40 * kRate), 0);
  EXPECT_EQ(audio().channelGetPosition(stream), 40 * kRate);
  ASSERT_NE(audio().streamPlay(stream, 0, 0), 0);
  play(stream, kRate / 2);
  ASSERT_NE(audio().channelPause(stream), 0);
  const int64_t position = audio().channelGetPosition(stream);

  const auto runs = soundRuns(recording());
  ASSERT_EQ(runs.size(), 1u) << "the music did not play in one piece";
  EXPECT_GE(runs[0].size(), static_cast<size_t>(kRate)) << "less than half a second played";
  EXPECT_TRUE(isSongFrom(runs[0], song, 40 * kRate));
  // Every sample frame handed to the output, after the set position.
  EXPECT_EQ(position, 40 * kRate + static_cast<int64_t>(runs[0].size() / 2));
}

TEST_F(DiskAudioTest, PauseIsSilentAndFrozenAndResumeCarriesOnFromTheSameSample) {
  std::vector<int16_t> song;
  const uint32_t stream = demoSong(&song);
  ASSERT_NE(stream, 0u);
  audio().channelSetPosition(stream, 40 * kRate);
  audio().streamPlay(stream, 0, 0);
  play(stream, kRate / 3);
  ASSERT_NE(audio().channelPause(stream), 0);
  const int64_t paused = audio().channelGetPosition(stream);
  record(4);
  EXPECT_EQ(audio().channelGetPosition(stream), paused) << "the position moved while paused";
  ASSERT_NE(audio().channelResume(stream), 0);
  play(stream, kRate / 3);
  audio().channelPause(stream);
  const int64_t end = audio().channelGetPosition(stream);

  const auto runs = soundRuns(recording());
  ASSERT_EQ(runs.size(), 2u) << "expected sound, a silent pause, then sound again";
  EXPECT_EQ(paused, 40 * kRate + static_cast<int64_t>(runs[0].size() / 2));
  EXPECT_TRUE(isSongFrom(runs[0], song, 40 * kRate));
  EXPECT_TRUE(isSongFrom(runs[1], song, paused)) << "resume did not carry on where the pause stopped";
  EXPECT_EQ(end, paused + static_cast<int64_t>(runs[1].size() / 2));
}

TEST_F(DiskAudioTest, SeekWorksWhilePausedAndAfterTheStreamHasEnded) {
  const std::vector<int16_t> song = decodeAll(smallMp3());
  const int64_t length = static_cast<int64_t>(song.size() / 2);
  ASSERT_GT(length, kRate);
  const std::string file = dir.file("tone.mp3");
  writeFile(file, smallMp3());
  const uint32_t stream = audio().streamCreateFile(0, file.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  // A tenth of a second before the end: it plays out and stops there.
  audio().channelSetPosition(stream, static_cast<uint64_t>(length - kRate / 10));
  audio().streamPlay(stream, 0, 0);
  play(stream, kRate / 10);
  record(4);
  EXPECT_EQ(audio().channelGetPosition(stream), length) << "the position runs on past the song's end";
  // Ended: a seek plays it again.
  ASSERT_NE(audio().channelSetPosition(stream, 5000), 0);
  play(stream, kRate / 4);
  audio().channelPause(stream);
  // Paused: a seek moves it without a sound.
  ASSERT_NE(audio().channelSetPosition(stream, 30000), 0);
  EXPECT_EQ(audio().channelGetPosition(stream), 30000);
  record(4);
  EXPECT_EQ(audio().channelGetPosition(stream), 30000);
  audio().channelResume(stream);
  play(stream, kRate / 4);
  audio().channelPause(stream);

  const auto runs = soundRuns(recording());
  ASSERT_EQ(runs.size(), 3u) << "expected the end, the song again, and again after the paused seek";
  EXPECT_TRUE(isSongFrom(runs[0], song, length - kRate / 10));
  EXPECT_TRUE(isSongFrom(runs[1], song, 5000));
  EXPECT_TRUE(isSongFrom(runs[2], song, 30000));
}

// What the device gets from a file of another rate: the decoded samples
// from `fileFrame` on, through a fresh SDL conversion to 44.1 kHz stereo fed
// as the device's callback feeds it.
std::vector<int16_t> convertedFrom(const std::vector<uint8_t>& mp3, int64_t fileFrame) {
  Mp3Decoder d;
  if (!d.open(mp3) || !d.seek(fileFrame)) return {};
  SDL_AudioStream* convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(d.channels()), d.rate(),
                                                AUDIO_S16SYS, 2, static_cast<int>(kRate));
  if (!convert) return {};
  uint8_t buf[8192];
  for (size_t n; (n = d.read(buf, sizeof buf)) > 0;) SDL_AudioStreamPut(convert, buf, static_cast<int>(n));
  SDL_AudioStreamFlush(convert);
  std::vector<int16_t> out(static_cast<size_t>(SDL_AudioStreamAvailable(convert)) / 2);
  SDL_AudioStreamGet(convert, out.data(), static_cast<int>(out.size() * 2));
  SDL_FreeAudioStream(convert);
  return out;
}

TEST_F(DiskAudioTest, SeekInAFileOfAnotherRateConvertsThePositionAndStartsAFreshConversion) {
  const std::vector<uint8_t> mp3 = encodeTestMp3(sweep(8, 48000, 2), 48000, 2, true);
  ASSERT_FALSE(mp3.empty());
  const std::string file = dir.file("sweep48.mp3");
  writeFile(file, mp3);
  const uint32_t stream = audio().streamCreateFile(0, file.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  audio().streamPlay(stream, 0, 0);
  play(stream, kRate / 3);
  audio().channelPause(stream);
  // 5 s at 44.1 kHz is 5 s of the file: sample frame 240000 at 48 kHz.
  ASSERT_NE(audio().channelSetPosition(stream, 5 * kRate), 0);
  record(2);
  audio().channelResume(stream);
  play(stream, kRate / 3);
  audio().channelPause(stream);
  const int64_t end = audio().channelGetPosition(stream);

  const auto runs = soundRuns(recording());
  ASSERT_EQ(runs.size(), 2u) << "expected sound, a silent pause, then sound again";
  const std::vector<int16_t> fromStart = convertedFrom(mp3, 0), fromFive = convertedFrom(mp3, 5 * 48000);
  ASSERT_GE(fromStart.size(), runs[0].size());
  ASSERT_GE(fromFive.size(), runs[1].size());
  EXPECT_TRUE(std::equal(runs[0].begin(), runs[0].end(), fromStart.begin()));
  // Nothing converted before the seek comes out after it.
  EXPECT_TRUE(std::equal(runs[1].begin(), runs[1].end(), fromFive.begin())) << "the seek did not land on 5 s";
  EXPECT_EQ(end, 5 * kRate + static_cast<int64_t>(runs[1].size() / 2));
}

TEST_F(DiskAudioTest, UnknownStreamsAreRefusedWithoutHarm) {
  for (uint32_t stream : {0u, 1u, 12345u}) {
    EXPECT_EQ(audio().channelPause(stream), 0) << stream;
    EXPECT_EQ(audio().channelResume(stream), 0) << stream;
    EXPECT_EQ(audio().channelSetPosition(stream, 44100), 0) << stream;
    EXPECT_EQ(audio().channelGetPosition(stream), -1) << stream;
  }
  // A freed stream is unknown too.
  const std::string file = dir.file("tone.mp3");
  writeFile(file, smallMp3());
  const uint32_t stream = audio().streamCreateFile(0, file.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(audio().channelGetPosition(stream), 0);
  audio().streamFree(stream);
  EXPECT_EQ(audio().channelGetPosition(stream), -1);
  EXPECT_EQ(audio().channelSetPosition(stream, 0), 0);
}

}  // namespace
