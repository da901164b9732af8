// The music module over a scripted audio library, and the real decoder on a
// real MP3 stored inside an archive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "assets/archive.h"
#include "audio/music.h"
#include "platform/audio.h"
#include "platform/fake_platform.h"
#include "platform/mp3.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

// Each test gets a fresh pack holding a 3-byte "intro" entry and the MP3 under kMusicPath, opened
// as the archive, with the fake platform and fake audio library installed. musicStream is reset so
// no stream carries over from an earlier test. TearDown uninstalls the fakes and points
// archiveFileName back at "data.dat".
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("data.dat");
    std::string error;
    ASSERT_TRUE(writePack({{"intro", {9, 9, 9}}, {kMusicPath, smallMp3()}}, path, &error));
    // archiveFileName points into path's buffer. path is a fixture member, so the pointer stays
    // valid until TearDown replaces it.
    archiveFileName = path.c_str();
    ASSERT_EQ(openArchive(), 0);
    setPlatform(&platform);
    setAudioLibrary(&audio);
    musicStream = 0;
  }
  void TearDown() override {
    setPlatform(nullptr);
    setAudioLibrary(nullptr);
    archiveFileName = "data.dat";
  }
  TempDir dir;
  std::string path;
  FakePlatform platform;
  FakeAudio audio;
};

TEST_F(MusicTest, StartsTheArchiveEntryAndPlaysIt) {
  musicStart(kMusicPath, 1);
  musicPlay();
  musicStop();
  EXPECT_EQ(audio.file, path);
  // 15 is the 12 bytes that precede the first entry's data in the pack, plus the 3 bytes of
  // "intro".
  EXPECT_EQ(audio.offset, 15u);
  EXPECT_EQ(audio.length, smallMp3().size());
  // Expected order: version check, init with device -1 at 44100, start, free of the
  // not-yet-created stream 0, then create and play. The fake hands out stream 7. musicStop frees
  // stream 7 and then the library.
  EXPECT_EQ(audio.log, (std::vector<std::string>{"getVersion", "init -1 44100 16", "start", "streamFree 0",
                                                 "streamCreateFile 0 0", "streamPlay 7 0 0", "streamFree 7",
                                                 "free"}));
}

// With 0 the name is a plain path, and an offset and length of 0 ask for the whole file.
TEST_F(MusicTest, PlainFileIsPlayedWhole) {
  musicStart("some/file.mp3", 0);
  EXPECT_EQ(audio.file, "some/file.mp3");
  EXPECT_EQ(audio.offset, 0u);
  EXPECT_EQ(audio.length, 0u);
}

// Each case spoils one fake result. EXPECT_EXIT runs the body in a child process. The child must
// exit with status 1 and print the case's message on stderr. If nothing fails, the body exits with
// 0 and the case fails. A name missing from the archive ends in the same message as a refused
// stream.
TEST_F(MusicTest, EachFailureHasItsMessage) {
  struct Case {
    const char* what;
    uint32_t version;
    int init;
    uint32_t stream;
    int play;
    const char* path;
    const char* message;
  } cases[] = {
      {"wrong version", 0x00020000, 1, 7, 1, kMusicPath,
       "Error: BASS version 1.5 was not loaded, Incorrect BASS.DLL"},
      {"no output", kAudioLibraryVersion, 0, 7, 1, kMusicPath, "Error: Can't initialize digital sound system"},
      {"not in the archive", kAudioLibraryVersion, 1, 7, 1, "music/other.mp3", "Error: Can't create stream"},
      {"stream refused", kAudioLibraryVersion, 1, 0, 1, kMusicPath, "Error: Can't create stream"},
      {"playback refused", kAudioLibraryVersion, 1, 7, 0, kMusicPath, "Error: Can't play stream"},
  };
  for (const auto& c : cases) {
    audio.version = c.version;
    audio.initResult = c.init;
    audio.streamHandle = c.stream;
    audio.playResult = c.play;
    EXPECT_EXIT(
        {
          musicStart(c.path, 1);
          musicPlay();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.what;
  }
}

// Reporting prints a marker whenever init is reached. The anchored pattern allows nothing on
// stderr but the version error, so the version mismatch must end the run before any output is
// opened.
TEST_F(MusicTest, WrongVersionStopsBeforeAnyOutputIsOpened) {
  struct Reporting : FakeAudio {
    int init(int device, uint32_t frequency, uint32_t flags, HWND window) override {
      std::fprintf(stderr, "[output opened]\n");
      return FakeAudio::init(device, frequency, flags, window);
    }
  } reporting;
  reporting.version = 0x00050002;
  setAudioLibrary(&reporting);
  EXPECT_EXIT(
      {
        musicStart(kMusicPath, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^Error: BASS version 1.5 was not loaded, Incorrect BASS.DLL\n$");
}

// The frame is seconds × 44100, rounded: 1/60 s gives 735, 40 s gives 1764000 and 161.5 s gives
// 7122150. Negative values, -0, NaN and -infinity all seek to 0. 1e300 and infinity stop at
// 44100000000000, which is 10^9 seconds' worth.
TEST_F(MusicTest, SeekAsksForTheSampleFrameOfThatTimeAndNeverBeforeTheStart) {
  musicStart(kMusicPath, 1);
  struct Case {
    double seconds;
    uint64_t frame;
  } cases[] = {
      {0, 0},
      {1.0 / 60, 735},
      {40, 1764000},
      {12.3456, 544441},  // 544440.96, rounded
      {161.5, 7122150},
      {-3, 0},
      {-0.0, 0},
      {std::nan(""), 0},
      {-INFINITY, 0},
      {1e300, 44100000000000},  // far past the end, without overflowing
      {INFINITY, 44100000000000},
  };
  for (const auto& c : cases) {
    // The log is cleared before each seek, so exactly one "seek" on stream 7 must be issued per
    // call.
    audio.log.clear();
    musicSeek(c.seconds);
    EXPECT_EQ(audio.log, std::vector<std::string>{"seek 7 " + std::to_string(c.frame)}) << c.seconds;
    EXPECT_EQ(audio.position, static_cast<int64_t>(c.frame)) << c.seconds;
    // What the music then says is that time, within one 60 fps frame.
    if (c.seconds >= 0 && c.seconds < 1000) {
      EXPECT_NEAR(musicPosition(), c.seconds, 1.0 / 60) << c.seconds;
    }
  }
}

// advance(44100) plays one second of samples. While paused, advancing must not move the position.
// Seeking to 2.5 s asks for frame 110250, and 735 samples after resuming add 1/60 s.
TEST_F(MusicTest, PauseAndResumeReachTheStreamAndThePositionFollowsThePlayedSamples) {
  musicStart(kMusicPath, 1);
  musicPlay();
  audio.log.clear();
  audio.advance(44100);
  EXPECT_DOUBLE_EQ(musicPosition(), 1.0);
  musicPause();
  audio.advance(44100);
  EXPECT_DOUBLE_EQ(musicPosition(), 1.0);
  musicSeek(2.5);
  musicResume();
  audio.advance(735);
  EXPECT_DOUBLE_EQ(musicPosition(), 2.5 + 735 / 44100.0);
  EXPECT_EQ(audio.log, (std::vector<std::string>{"pause 7", "seek 7 110250", "resume 7"}));
}

// With no stream, pause and seek still go to the library with handle 0. 132300 is 3 × 44100, and
// the fake's position stays 0.
TEST_F(MusicTest, WithoutAStreamThePositionIsUnknown) {
  // Before musicStart, and with a library that cannot tell.
  EXPECT_LT(musicPosition(), 0);
  musicPause();
  musicSeek(3);
  EXPECT_EQ(audio.log, (std::vector<std::string>{"pause 0", "seek 0 132300"}));
  EXPECT_EQ(audio.position, 0);
  // Silent implements only these seven calls and hands out stream 3. With it, a started and seeked
  // stream still reports a negative position.
  struct Silent : AudioLibrary {
    uint32_t getVersion() override { return kAudioLibraryVersion; }
    int init(int, uint32_t, uint32_t, HWND) override { return 1; }
    int start() override { return 1; }
    int streamFree(uint32_t) override { return 1; }
    uint32_t streamCreateFile(int, const char*, uint32_t, uint32_t, uint32_t) override { return 3; }
    int streamPlay(uint32_t, int, uint32_t) override { return 1; }
    int free() override { return 1; }
  } silent;
  setAudioLibrary(&silent);
  musicStart(kMusicPath, 1);
  musicSeek(3);
  EXPECT_LT(musicPosition(), 0);
}

// The entry's data starts 12 + 1234 bytes into the pack: 12 bytes before the first entry, then the
// pad. Only the MP3's own bytes are read and handed to the decoder.
TEST(Mp3DecoderTest, DecodesAnMp3StoredAtAnOffsetInsideAnArchive) {
  TempDir dir;
  std::string path = dir.file("pack.dat");
  std::string error;
  ASSERT_TRUE(writePack({{"pad", std::vector<uint8_t>(1234, 0x55)}, {kMusicPath, smallMp3()}}, path,
                        &error));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(readFileRange(path.c_str(), 12 + 1234, smallMp3().size(), &bytes, &error)) << error;
  Mp3Decoder mp3;
  ASSERT_TRUE(mp3.open(bytes)) << mp3.error();
  EXPECT_EQ(mp3.rate(), 44100);
  EXPECT_EQ(mp3.channels(), 2);
  std::vector<int16_t> pcm(44100 * 2 * 4);
  // The buffer holds 4 seconds of stereo 16-bit samples. read takes and returns a byte count, and
  // dividing by 4 (2 channels × 2 bytes) gives sample frames.
  size_t got = mp3.read(reinterpret_cast<uint8_t*>(pcm.data()), pcm.size() * 2) / 4;
  // two seconds of tone, give or take the encoder's padding
  EXPECT_NEAR(static_cast<double>(got), 2 * 44100.0, 2000.0);
  int16_t peak = 0;
  for (size_t i = 0; i < got * 2; ++i) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(pcm[i])));
  // The peak must fall between 6000 and 10000, which bounds the tone's loudness, not just whether
  // there is sound.
  EXPECT_GT(peak, 6000);
  EXPECT_LT(peak, 10000);
}

TEST(Mp3DecoderTest, RefusesWhatIsNotAnMp3OrOutsideTheFile) {
  TempDir dir;
  std::string path = dir.file("f");
  writeFile(path, std::string(5000, 'x'));
  std::vector<uint8_t> bytes;
  std::string error;
  // The file has 5000 bytes. A range ending at 6000 fails, as does an offset of 6000 with length 0
  // and a missing file. Offset 0 with length 0 reads the whole file.
  EXPECT_FALSE(readFileRange(path.c_str(), 4000, 2000, &bytes, &error));
  EXPECT_FALSE(readFileRange(path.c_str(), 6000, 0, &bytes, &error));
  EXPECT_FALSE(readFileRange((path + "-missing").c_str(), 0, 0, &bytes, &error));
  ASSERT_TRUE(readFileRange(path.c_str(), 0, 0, &bytes, &error));
  EXPECT_EQ(bytes.size(), 5000u);
  Mp3Decoder text;
  EXPECT_FALSE(text.open(bytes));
  Mp3Decoder empty;
  EXPECT_FALSE(empty.open({}));
}

// The dummy driver lets the real library initialise without a sound device. Only the range that
// covers exactly the MP3 entry yields a stream. The text entry, and a length running far past the
// file, give handle 0, and playing an unknown handle fails.
TEST(SdlAudioTest, RealLibraryCreatesStreamsOnlyFromMp3Ranges) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  std::string path = dir.file("pack.dat");
  std::string error;
  ASSERT_TRUE(writePack({{"text", std::vector<uint8_t>(3000, 'x')}, {"music", smallMp3()}}, path, &error));
  AudioLibrary& audio = audioLibrary();
  EXPECT_EQ(audio.getVersion(), kAudioLibraryVersion);
  ASSERT_NE(audio.init(-1, 44100, 16, nullptr), 0);
  audio.start();
  uint32_t good = audio.streamCreateFile(0, path.c_str(), 12 + 3000, static_cast<uint32_t>(smallMp3().size()), 0);
  EXPECT_NE(good, 0u);
  EXPECT_EQ(audio.streamCreateFile(0, path.c_str(), 12, 3000, 0), 0u);
  EXPECT_EQ(audio.streamCreateFile(0, path.c_str(), 12, 0x7FFFFFFF, 0), 0u);
  EXPECT_NE(audio.streamPlay(good, 0, 0), 0);
  EXPECT_EQ(audio.streamPlay(good + 100, 0, 0), 0);
  audio.streamFree(good);
  audio.free();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
