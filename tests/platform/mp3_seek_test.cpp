// Seeking in the MP3 decoder: after a seek, the samples must be the ones a
// read from the start gives at that place, to the sample (the whole-file
// decode is the reference), on the demo's own song and on files of other
// rates, channel counts and bit-rate modes.
#include <gtest/gtest.h>

#include <cstdlib>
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
  struct File {
    const char* what;
    std::vector<uint8_t> bytes;
    int rate, channels;
    int tolerance;  // largest difference allowed in a sample value
  } files[] = {
      {"the demo's song", demoMusicBytes(), 44100, 2, 0},
      {"variable bit rate with a LAME tag", encodeTestMp3(sweep(12, 44100, 2), 44100, 2, true), 44100, 2, 0},
      {"48 kHz, variable bit rate", encodeTestMp3(sweep(12, 48000, 2), 48000, 2, true), 48000, 2, 0},
      // libmpg123 is not bit-exact after a seek on these: a few values in
      // a second (up to eight of 44100 measured) differ by one. Never
      // shifted, never more.
      {"44.1 kHz mono", encodeTestMp3(sweep(12, 44100, 1), 44100, 1, false), 44100, 1, 1},
      {"22.05 kHz stereo", encodeTestMp3(sweep(12, 22050, 2), 22050, 2, false), 22050, 2, 1},
      {"22.05 kHz mono", encodeTestMp3(sweep(12, 22050, 1), 22050, 1, false), 22050, 1, 1},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.what);
    ASSERT_FALSE(f.bytes.empty()) << "no MP3 to read";
    Mp3Decoder whole;
    ASSERT_TRUE(whole.open(f.bytes)) << whole.error();
    ASSERT_EQ(whole.rate(), f.rate);
    ASSERT_EQ(whole.channels(), f.channels);
    const size_t ch = static_cast<size_t>(f.channels);
    const std::vector<int16_t> song = readAll(whole);
    const int64_t frames = static_cast<int64_t>(song.size() / ch);
    ASSERT_GT(frames, 10 * f.rate);
    EXPECT_EQ(whole.length(), frames);

    // One second after each seek is compared (less near the end).
    const int64_t compared = f.rate;
    struct Case {
      const char* what;
      int64_t frame;
    } cases[] = {
        {"the start", 0},
        {"inside the first MPEG frame", 100},
        {"an MPEG frame boundary", 1152},
        {"one past a frame boundary", 3 * 1152 + 1},
        {"mid-song", frames / 2},
        {"mid-song, odd sample", frames / 3 + 12345},
        {"back towards the start", 2 * f.rate + 7},
        {"inside the last MPEG frame", frames - 300},
        {"the very last sample", frames - 1},
        {"the end", frames},
        {"past the end", frames + f.rate},
        {"before the start", -5},
    };
    Mp3Decoder mp3;
    ASSERT_TRUE(mp3.open(f.bytes)) << mp3.error();
    // All on one decoder, in this order: each seek starts from wherever the
    // last one (and its reads, some to the end) left the stream.
    for (const auto& c : cases) {
      ASSERT_TRUE(mp3.seek(c.frame)) << c.what << ": " << mp3.error();
      const int64_t from = std::min(std::max<int64_t>(c.frame, 0), frames);
      const int64_t expected = std::min(compared, frames - from);
      const std::vector<int16_t> got = readAll(mp3, static_cast<size_t>(compared) * ch);
      ASSERT_EQ(static_cast<int64_t>(got.size()), expected * f.channels) << c.what;
      size_t firstDifference = got.size();
      for (size_t i = 0; i < got.size() && firstDifference == got.size(); ++i)
        if (std::abs(got[i] - song[static_cast<size_t>(from) * ch + i]) > f.tolerance) firstDifference = i;
      EXPECT_EQ(firstDifference, got.size()) << c.what << ": differs from sample frame " << firstDifference / ch;
    }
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
