// The PCX decoder on small byte fixtures: run rules, palette lookup, padded
// lines, archive entries, resampling, and damaged streams.
#include <gtest/gtest.h>

#include "assets/pcx.h"
#include "tests/assets/image_fixture.h"
#include "art/image_writers.h"

namespace {

using imagetest::ImageTableTest;
using imagetest::put16le;

// Entry i is (i, 255 - i, i ^ 0x5A): every index gives a different colour.
std::vector<uint8_t> testPalette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i);
    p[3 * i + 1] = static_cast<uint8_t>(255 - i);
    p[3 * i + 2] = static_cast<uint8_t>(i ^ 0x5A);
  }
  return p;
}

// Header, the given stream, the 0x0C marker and the palette.
std::vector<uint8_t> pcxFile(int width, int height, const std::vector<uint8_t>& stream, int bytesPerLine = -1,
                             bool marker = true) {
  // The header starts zeroed; the set bytes are the PCX manufacturer byte, version 5, run-length
  // encoding, 8 bits per pixel and one colour plane, so every fixture is a single-plane 256-colour
  // picture.
  std::vector<uint8_t> b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = 1;
  // The header holds the last column and row rather than the size, so a width of 2 is stored as 1
  // and 65536 still fits as 65535.
  put16le(b, 8, static_cast<uint32_t>(width - 1));
  put16le(b, 10, static_cast<uint32_t>(height - 1));
  // A negative bytesPerLine means "as wide as the picture"; any other value, even 0 or 0xFFFF, is
  // written unchanged so the padding rules can be tested.
  put16le(b, 66, static_cast<uint32_t>(bytesPerLine < 0 ? width : bytesPerLine));
  imagetest::append(b, stream);
  // Leaving the marker out puts the palette straight after the stream.
  if (marker) b.push_back(0x0C);
  imagetest::append(b, testPalette());
  return b;
}

// Turns expected indices into the RGB bytes the decoder should produce, e.g. index 5 becomes (5,
// 250, 95).
std::vector<uint8_t> rgbOf(const std::vector<uint8_t>& indices) {
  const auto palette = testPalette();
  std::vector<uint8_t> out;
  for (uint8_t i : indices) out.insert(out.end(), palette.begin() + 3 * i, palette.begin() + 3 * i + 3);
  return out;
}

// Each case gives a raw run-length stream and the indices it must decode to; for "runs cross row
// ends", 0xC3 1 fills the 2-wide top row and the first pixel of the second.
TEST_F(ImageTableTest, PcxStreams) {
  struct Case {
    const char* what;
    int width, height, bytesPerLine;
    std::vector<uint8_t> stream, indices;
  } cases[] = {
      {"0xC0 is a literal index 192", 2, 1, -1, {0xC0, 5}, {192, 5}},
      {"0xC1 is a run of one", 2, 1, -1, {0xC1, 7, 8}, {7, 8}},
      {"0xFF is a run of 63", 63, 1, -1, {0xFF, 9}, std::vector<uint8_t>(63, 9)},
      {"a literal below 0xC0", 3, 1, -1, {0, 0xBF, 1}, {0, 0xBF, 1}},
      {"1 x 1", 1, 1, -1, {4}, {4}},
      {"runs cross row ends", 2, 3, -1, {0xC3, 1, 0xC2, 2, 3}, {1, 1, 1, 2, 2, 3}},
      {"top row first, no flip", 1, 2, -1, {10, 20}, {10, 20}},
      {"padded lines are skipped", 3, 2, 4, {1, 2, 3, 0, 0xC2, 4, 5, 0}, {1, 2, 3, 4, 4, 5}},
      {"a run over the padding", 2, 2, 4, {0xC4, 6, 7, 8, 0xC2, 9}, {6, 6, 7, 8}},
      {"bytes per line below the width means none", 3, 1, 1, {1, 2, 3}, {1, 2, 3}},
      {"bytes per line 0", 2, 1, 0, {1, 2}, {1, 2}},
      {"a run past the last index is cut there", 4, 1, -1, {1, 2, 0xC3, 3}, {1, 2, 3, 3}},
      {"a run past the last index of a padded image", 2, 1, 4, {0xC5, 3}, {3, 3}},
      {"lines too wide for the stream are read unpadded", 2, 2, 0xFFFF, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = loadBytes("t.pcx", pcxFile(c.width, c.height, c.stream, c.bytesPerLine));
    imagetest::expectDecoded(id, c.width, c.height, GL_RGB);
    // A failed load has no pixels to compare, so the loop moves on and the remaining cases still
    // run.
    if (id < 0) continue;
    EXPECT_EQ(imagetest::pixelsOf(id), rgbOf(c.indices));
  }
}

TEST_F(ImageTableTest, DamagedPcxFilesAreRefusedWithoutTakingAnId) {
  // 128 header bytes, a 4-byte stream, the marker and 768 palette bytes make 901 bytes; the cuts
  // below fall inside that layout.
  const auto valid = pcxFile(4, 2, {0xC4, 1, 0xC4, 2});
  auto cut = [&](size_t n) { return imagetest::prefix(valid, n); };
  // Only the size fields change and the stream stays 4 bytes, so any larger picture runs out of
  // data; 8192 x 8192 is exactly 67108864 pixels and is damaged, while 8192 x 8193 goes past that
  // limit and is too large.
  auto withSize = [&](int w, int h) {
    auto b = valid;
    put16le(b, 8, static_cast<uint32_t>(w - 1));
    put16le(b, 10, static_cast<uint32_t>(h - 1));
    put16le(b, 66, static_cast<uint32_t>(w));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result = kImageDamaged;
  } cases[] = {
      {"empty file", {}},
      {"header only", cut(128)},
      {"too short for its palette", cut(128 + 767)},
      {"truncated stream", pcxFile(4, 2, {0xC4, 1, 2})},
      {"run header at the stream's end", pcxFile(4, 1, {1, 2, 3, 0xC1}, -1, false)},
      {"the marker completes no image", pcxFile(5, 1, {1, 2, 3}, -1, true)},
      {"stream cut before the palette", cut(valid.size() - 2)},
      {"taller than the stream", withSize(4, 3)},
      {"at the pixel limit, the stream too short", withSize(8192, 8192)},
      {"one line over the pixel limit", withSize(8192, 8193), kImageTooLarge},
      {"16384 x 16384 claimed by the header", withSize(16384, 16384), kImageTooLarge},
      {"largest dimensions", withSize(65536, 65536), kImageTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadBytes("bad.pcx", c.bytes), c.result);
    // A refusal must leave the id counter where it was.
    EXPECT_EQ(imageCount, first);
  }
  // After all the refusals the valid file still gets the first id.
  EXPECT_EQ(loadBytes("good.pcx", valid), first);
}

TEST_F(ImageTableTest, PcxFromTheArchiveTakesThePaletteAtTheEntrysEnd) {
  const uint8_t indices[4] = {1, 2, 3, 250};
  const auto palette = testPalette();
  auto pcx = encodePcx(2, 2, indices, palette.data());
  // Another entry after it, so the archive's last bytes are not its palette.
  openArchiveOf({{"textures/a.pcx", pcx}, {"textures/zz.bin", std::vector<uint8_t>(2000, 0x77)}});
  const int id = loadPcx("textures/a.pcx", 1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(imagetest::pixelsOf(id), rgbOf({1, 2, 3, 250}));
  EXPECT_STREQ(imageTable[id]->name, "textures/a.pcx");

  EXPECT_EQ(loadPcx("textures/missing.pcx", 1), kImageNotInArchive);
  // Not a PCX: its header asks for a 30584 x 30584 picture.
  EXPECT_EQ(loadPcx("textures/zz.bin", 1), kImageTooLarge);
  archiveFileName = "/nonexistent/data.dat";  // the directory is loaded, the file is gone
  EXPECT_EQ(loadPcx("textures/a.pcx", 1), kImageNotInArchive);
  EXPECT_EQ(loadPcx(dir.file("missing.pcx").c_str(), 0), kImageCannotOpen);
  // Of all the loads in this test, only the first succeeded and took an id.
  EXPECT_EQ(imageCount, first + 1);
}

TEST(Pcx, ResampleIndexedSamplesRowTopsAndColumnCentres) {
  const auto palette = testPalette();
  // Source 4 x 2, indices 0..7 in row order.
  const uint8_t source[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // The steps are the source size times 65536 divided by the destination size: for 3 columns, 4 x
  // 65536 / 3 = 87381, and the centres shifted right by 16 give columns 0, 1 and 3; for 3 rows the
  // step is 43690 and the row tops 0, 43690 and 87380 give rows 0, 0 and 1.
  struct Case {
    int dw, dh;
    std::vector<uint8_t> indices;
  } cases[] = {
      {4, 2, {0, 1, 2, 3, 4, 5, 6, 7}},                         // same size: a plain lookup
      {2, 1, {1, 3}},                                           // step 2: centres at 1 and 3
      {8, 3, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3,  // rows 0, 0, 1
              4, 4, 5, 5, 6, 6, 7, 7}},
      {3, 1, {0, 1, 3}},                                        // step 87381: 43690, 131071, 218452
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh));
    // Three bytes for each destination pixel, matching the RGB that rgbOf builds.
    std::vector<uint8_t> out(static_cast<size_t>(c.dw) * c.dh * 3);
    resampleIndexed(source, palette.data(), 4, 2, c.dw, c.dh, out.data());
    EXPECT_EQ(out, rgbOf(c.indices));
  }
}

}  // namespace
