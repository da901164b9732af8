// Seeking in the MP3 decoder: after a seek, the samples must be the ones a
// read from the start gives at that place, to the sample, on the demo's own
// song (the whole-file decode is the reference).
#include <gtest/gtest.h>

#include <string>

#include "audio/music.h"
#include "platform/mp3.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

std::vector<uint8_t> demoMusicBytes() {
  std::vector<PackEntryInfo> entries;
  std::string error;
  if (!readPackDirectory(demoArchive(), &entries, &error)) return {};
  for (const auto& e : entries) {
    std::vector<uint8_t> bytes;
    if (e.name == kMusicPath && readFileRange(demoArchive().c_str(), e.offset, e.size, &bytes, &error)) return bytes;
  }
  return {};
}

std::vector<int16_t> readAll(Mp3Decoder& mp3, size_t maxValues = SIZE_MAX) {
  std::vector<int16_t> pcm;
  int16_t buf[4096];
  while (pcm.size() < maxValues) {
    size_t n = mp3.read(reinterpret_cast<uint8_t*>(buf), sizeof buf) / sizeof(int16_t);
    if (n == 0) break;
    pcm.insert(pcm.end(), buf, buf + n);
  }
  if (pcm.size() > maxValues) pcm.resize(maxValues);
  return pcm;
}

TEST(Mp3SeekTest, ReadsAfterASeekEqualTheWholeDecodeFromThatSample) {
  const std::vector<uint8_t> bytes = demoMusicBytes();
  ASSERT_FALSE(bytes.empty()) << "the test archive has no music";
  Mp3Decoder whole;
  ASSERT_TRUE(whole.open(bytes)) << whole.error();
  ASSERT_EQ(whole.channels(), 2);
  const std::vector<int16_t> song = readAll(whole);
  const int64_t frames = static_cast<int64_t>(song.size() / 2);
  ASSERT_GT(frames, 150 * 44100) << "the song is shorter than the demo";
  EXPECT_EQ(whole.length(), frames);

  // One second after each seek is compared (less near the end).
  const int64_t kCompared = 44100;
  struct Case {
    const char* what;
    int64_t frame;
  } cases[] = {
      {"the start", 0},
      {"inside the first MPEG frame", 100},
      {"an MPEG frame boundary", 1152},
      {"one past a frame boundary", 3 * 1152 + 1},
      {"mid-song, 40 s", 40 * 44100},
      {"mid-song, odd sample", 93 * 44100 + 12345},
      {"back towards the start", 2 * 44100 + 7},
      {"inside the last MPEG frame", frames - 300},
      {"the very last sample", frames - 1},
      {"the end", frames},
      {"past the end", frames + 44100},
      {"before the start", -5},
  };
  Mp3Decoder mp3;
  ASSERT_TRUE(mp3.open(bytes)) << mp3.error();
  // All on one decoder, in this order: each seek starts from wherever the
  // last one (and its reads, some to the end) left the stream.
  for (const auto& c : cases) {
    ASSERT_TRUE(mp3.seek(c.frame)) << c.what << ": " << mp3.error();
    const int64_t from = std::min(std::max<int64_t>(c.frame, 0), frames);
    const int64_t expected = std::min(kCompared, frames - from);
    const std::vector<int16_t> got = readAll(mp3, static_cast<size_t>(2 * kCompared));
    ASSERT_EQ(static_cast<int64_t>(got.size()), 2 * expected) << c.what;
    size_t firstDifference = got.size();
    for (size_t i = 0; i < got.size() && firstDifference == got.size(); ++i)
      if (got[i] != song[static_cast<size_t>(2 * from) + i]) firstDifference = i;
    EXPECT_EQ(firstDifference, got.size()) << c.what << ": differs from sample frame " << firstDifference / 2;
  }
}

TEST(Mp3SeekTest, ShortSongReadsToItsEndAfterEachSeekAndAgainAfterTheEnd) {
  Mp3Decoder whole;
  ASSERT_TRUE(whole.open(smallMp3())) << whole.error();
  const std::vector<int16_t> song = readAll(whole);
  Mp3Decoder mp3;
  ASSERT_TRUE(mp3.open(smallMp3())) << mp3.error();
  // Ended, then moved back: the stream plays again from there.
  EXPECT_EQ(readAll(mp3), song);
  ASSERT_TRUE(mp3.seek(0));
  EXPECT_EQ(readAll(mp3), song);
  ASSERT_TRUE(mp3.seek(20000));
  EXPECT_EQ(readAll(mp3), std::vector<int16_t>(song.begin() + 40000, song.end()));
}

TEST(Mp3SeekTest, ADecoderWithoutAStreamRefusesToSeek) {
  Mp3Decoder none;
  EXPECT_FALSE(none.seek(0));
  Mp3Decoder text;
  ASSERT_FALSE(text.open(std::vector<uint8_t>(5000, 'x')));
  EXPECT_FALSE(text.seek(0));
  EXPECT_EQ(text.read(nullptr, 100), 0u);
}

}  // namespace
