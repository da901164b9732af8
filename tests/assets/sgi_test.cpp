// The SGI decoder on small byte fixtures: channel counts, row order, both
// storages, the border, and every refusal, which ends the process with
// status 1 and a message on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "assets/sgi.h"
#include "tests/assets/image_fixture.h"

namespace {

using imagetest::ImageTableTest;
using imagetest::put16be;
using imagetest::put32be;

// Builds a zeroed 512-byte big-endian SGI header with the format's magic number 474; `storage`
// fills bytes 2 and 3, so 0x0001 is verbatim with one byte per channel, 0x0101 is run-length and
// 0x0002 claims two bytes per channel.
std::vector<uint8_t> sgiHeader(int xsize, int ysize, int zsize, uint16_t storage) {
  std::vector<uint8_t> b(512, 0);
  put16be(b, 0, 474);
  put16be(b, 2, storage);
  // The dimension field is 3 for a multi-channel image and 2 otherwise.
  put16be(b, 4, zsize > 1 ? 3 : 2);
  put16be(b, 6, static_cast<uint32_t>(xsize));
  put16be(b, 8, static_cast<uint32_t>(ysize));
  put16be(b, 10, static_cast<uint32_t>(zsize));
  return b;
}

// planes: zsize x ysize rows of xsize bytes, channel after channel.
std::vector<uint8_t> sgiVerbatim(int xsize, int ysize, int zsize, const std::vector<uint8_t>& planes) {
  // Verbatim data follows the header directly, one plane per channel.
  auto b = sgiHeader(xsize, ysize, zsize, 0x0001);
  imagetest::append(b, planes);
  return b;
}

// A compressed row: literal packets of up to 127 bytes, then the 0 count.
std::vector<uint8_t> packRow(const std::vector<uint8_t>& row) {
  // A 300-byte row becomes packets of 127, 127 and 46 bytes with headers 0xFF, 0xFF and 0xAE,
  // followed by the ending 0.
  std::vector<uint8_t> out;
  for (size_t i = 0; i < row.size(); i += 127) {
    const size_t n = std::min<size_t>(127, row.size() - i);
    out.push_back(static_cast<uint8_t>(0x80 | n));
    out.insert(out.end(), row.begin() + i, row.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

// Row k (= y + z * ysize) is rows[k], stored one after another after the
// tables; `shareFirst` points every entry at the first row's data.
std::vector<uint8_t> sgiRle(int xsize, int ysize, int zsize, const std::vector<std::vector<uint8_t>>& rows,
                            bool shareFirst = false) {
  // The layout is the header, a table of n 32-bit row offsets, a table of n 32-bit row lengths,
  // then the row data; with n = 3 the offsets sit at 512 to 523, the lengths at 524 to 535 and the
  // data starts at 536.
  auto b = sgiHeader(xsize, ysize, zsize, 0x0101);
  const size_t n = rows.size();
  const size_t tables = b.size();
  // Both tables are reserved first, so every offset written below points past them.
  b.resize(tables + 8 * n);
  for (size_t k = 0; k < n; ++k) {
    const auto& row = shareFirst ? rows[0] : rows[k];
    if (!shareFirst || k == 0) {
      // The row is appended where the file currently ends, so its offset is the size before the
      // append.
      put32be(b, tables + 4 * k, static_cast<uint32_t>(b.size()));
      imagetest::append(b, row);
    } else {
      // Row 0's data always starts right after the tables, so the shared rows point there.
      put32be(b, tables + 4 * k, static_cast<uint32_t>(tables + 8 * n));
    }
    // A shared row also takes row 0's length.
    put32be(b, tables + 4 * (n + k), static_cast<uint32_t>(row.size()));
  }
  return b;
}

std::vector<uint8_t> rgba(std::initializer_list<std::vector<uint8_t>> pixels) {
  std::vector<uint8_t> out;
  for (const auto& p : pixels) imagetest::append(out, p);
  return out;
}

TEST_F(ImageTableTest, SgiDecoding) {
  // The rows of a run-length case are ordered by channel, then by row: in the packet case the red
  // row is a literal 7, 8 plus a run of one 9, green is a run of three 5s, and blue is a literal
  // 1, 2, 3.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
    std::vector<uint8_t> pixels;  // RGBA, the file's row 0 first
  } cases[] = {
      {"one channel is grey", sgiVerbatim(2, 2, 1, {10, 20, 30, 40}), 2, 2,
       rgba({{10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}})},
      {"two channels are read as one", sgiVerbatim(1, 2, 2, {10, 20, 99, 98}), 1, 2,
       rgba({{10, 10, 10, 255}, {20, 20, 20, 255}})},
      {"three channels, alpha 255", sgiVerbatim(2, 1, 3, {1, 2, 3, 4, 5, 6}), 2, 1,
       rgba({{1, 3, 5, 255}, {2, 4, 6, 255}})},
      {"four channels: the alpha channel is not kept", sgiVerbatim(1, 1, 4, {1, 2, 3, 4}), 1, 1,
       rgba({{1, 2, 3, 255}})},
      {"five channels: the first four are read", sgiVerbatim(1, 1, 5, {1, 2, 3, 4, 5}), 1, 1,
       rgba({{1, 2, 3, 255}})},
      {"run-length literal and run packets", sgiRle(3, 1, 3, {{0x82, 7, 8, 0x01, 9, 0}, {0x03, 5, 0}, {0x83, 1, 2, 3, 0}}),
       3, 1, rgba({{7, 5, 1, 255}, {8, 5, 2, 255}, {9, 5, 3, 255}})},
      {"run-length rows sharing their data", sgiRle(2, 2, 1, {{0x02, 6, 0}, {}}, true), 2, 2,
       rgba({{6, 6, 6, 255}, {6, 6, 6, 255}, {6, 6, 6, 255}, {6, 6, 6, 255}})},
      {"a row whose data ends without the 0 count", sgiRle(2, 1, 1, {{0x82, 4, 5}}), 2, 1,
       rgba({{4, 4, 4, 255}, {5, 5, 5, 255}})},
      {"long rows in several packets", sgiRle(300, 1, 1, {packRow(std::vector<uint8_t>(300, 77))}), 300, 1,
       std::vector<uint8_t>(1200, 77)},
      // The bytes-per-channel value is not looked at: one byte is read.
      {"two bytes per channel claimed", [] {
         auto b = sgiVerbatim(1, 1, 1, {42});
         put16be(b, 2, 0x0002);
         return b;
       }(), 1, 1, rgba({{42, 42, 42, 255}})},
      {"no columns decodes to nothing", sgiVerbatim(0, 3, 1, {}), 0, 3, {}},
      {"no rows decodes to nothing", sgiVerbatim(4, 0, 3, {}), 4, 0, {}},
      {"no channels reads channel 0", sgiVerbatim(1, 1, 0, {8}), 1, 1, rgba({{8, 8, 8, 255}})},
  };
  // The long row's alpha.
  for (size_t i = 3; i < cases[8].pixels.size(); i += 4) cases[8].pixels[i] = 255;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same file before it is loaded.
    writeFile(dir.file("t.sgi"), c.bytes);
    const int id = loadImage(dir.file("t.sgi").c_str(), kFromArchive);  // fromArchive is ignored
    imagetest::expectDecoded(id, c.width, c.height, GL_RGBA);
    if (id < 0) continue;
    EXPECT_STREQ(imageTable[id]->name, dir.file("t.sgi").c_str());
    EXPECT_EQ(imagetest::pixelsOf(id), c.pixels);
  }
}

// Unlike the image table path, readSgi returns the raw channels with alpha intact in a buffer the
// caller releases with std::free.
TEST(Sgi, ReadSgiKeepsAlphaAndReportsChannels) {
  TempDir dir;
  writeFile(dir.file("a.sgi"), sgiVerbatim(1, 1, 4, {1, 2, 3, 4}));
  int w = 0, h = 0, channels = 0;
  uint8_t* px = readSgi(dir.file("a.sgi").c_str(), &w, &h, &channels);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(channels, 4);
  std::free(px);
}

// A border of 1 around a 2 x 1 picture gives 4 x 3 pixels, or 48 bytes: the top row and the left
// edge make five border pixels before the picture, and the right edge and the bottom row make five
// after it.
TEST(Sgi, BorderedCopySurroundsThePicture) {
  TempDir dir;
  writeFile(dir.file("b.sgi"), sgiVerbatim(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
  const float colour[4] = {0.5f, 1.0f, 0.0f, 0.25f};
  int w = 0, h = 0;
  uint8_t* px = nullptr;
  readSgiBordered(dir.file("b.sgi").c_str(), 1, colour, &w, &h, &px);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  const std::vector<uint8_t> border = {127, 255, 0, 63};  // colour x 255, truncated
  std::vector<uint8_t> expected;
  for (int i = 0; i < 5; ++i) imagetest::append(expected, border);
  // The planes are 1 2 for red, 3 4 for green, 5 6 for blue and 7 8 for alpha, so the first pixel
  // is 1, 3, 5; the alpha plane is replaced by 255 here too.
  imagetest::append(expected, {1, 3, 5, 255});
  imagetest::append(expected, {2, 4, 6, 255});
  for (int i = 0; i < 5; ++i) imagetest::append(expected, border);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 48), expected);
  std::free(px);
}

class SgiFailureTest : public ImageTableTest {
 protected:
  // The threadsafe style runs each EXPECT_EXIT child as a fresh run of the test binary instead of
  // forking the current process.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each damaged file ends the process with status 1 and a reason.
TEST_F(SgiFailureTest, DamagedFilesEndTheProcessWithAReason) {
  // A 2 x 1 single-channel run-length file: the row offset sits at 512, its length at 516 and its
  // data at 520, and patched() overwrites one of those 32-bit fields.
  const auto good = sgiRle(2, 1, 1, {{0x82, 4, 5, 0}});
  auto patched = [&](size_t at, uint32_t v) {
    auto b = good;
    put32be(b, at, v);
    return b;
  };
  auto verbatim = sgiVerbatim(2, 2, 3, std::vector<uint8_t>(12, 9));
  // Two rows of 2 pixels in 3 channels need 12 bytes; dropping one leaves the last plane one byte
  // short.
  verbatim.pop_back();
  auto header = [](int x, int y, int z, uint16_t storage) {
    auto b = sgiHeader(x, y, z, storage);
    // The padding to 4096 bytes keeps the header and row tables from running past the end, so only
    // the channel count can be what is refused.
    b.resize(4096, 0);
    return b;
  };
  auto hugeRle = sgiHeader(65535, 65535, 1, 0x0101);
  // The tables for 65535 rows are present, so the refusal comes from the size: 65535 x 65535 is
  // far more than 8192 x 8192 = 67108864, as is 8192 x 8193 = 67117056.
  hugeRle.resize(512 + 8 * 65535, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"shorter than the header", std::vector<uint8_t>(100, 0), "shorter than its 512-byte header"},
      {"run-length without channels", header(1, 1, 0, 0x0101), "no channels"},
      {"verbatim without channels, channel 0 missing", sgiHeader(2, 2, 0, 0x0001), "runs past the end"},
      {"verbatim data cut short", verbatim, "pixel data runs past the end"},
      {"row tables cut short", imagetest::prefix(good, 515), "row tables run past"},
      {"row offset past the end", patched(512, 5000), "points outside the file"},
      {"row length past the end", patched(516, 3000), "points outside the file"},
      {"row longer than its buffer", sgiRle(1, 1, 1, {std::vector<uint8_t>(257, 0x01)}), "longer than its buffer"},
      {"run past the width", sgiRle(2, 1, 1, {{0x03, 4, 0}}), "more bytes than the image is wide"},
      {"literal past the width", sgiRle(2, 1, 1, {{0x81, 4, 0x81, 5, 0x81, 6, 0}}), "more bytes than"},
      {"literal cut by the row length", sgiRle(2, 1, 1, {{0x82, 4}}), "ends inside a packet"},
      {"run without its value", sgiRle(2, 1, 1, {{0x02}}), "ends inside a packet"},
      {"row ends short", sgiRle(2, 1, 1, {{0x81, 4, 0}}), "fewer bytes than"},
      {"empty row", sgiRle(2, 1, 1, {{}}), "fewer bytes than"},
      {"enormous dimensions", hugeRle, "more than 67108864 pixels"},
      {"one row over the pixel limit", sgiHeader(8192, 8193, 1, 0x0001), "more than 67108864 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("bad.sgi");
    writeFile(path, c.bytes);
    // Each refusal must exit with status 1, and its standard error must match the case's message.
    EXPECT_EXIT(loadSgi(path.c_str(), 0), ::testing::ExitedWithCode(1), c.message);
  }
}

TEST_F(SgiFailureTest, AnUnopenableFileIsReportedLikePerror) {
  const std::string path = dir.file("missing.sgi");
  // The expected text is the path, a colon and the system's error text, in the form perror prints.
  EXPECT_EXIT(loadImage(path.c_str(), kFromFile), ::testing::ExitedWithCode(1), "missing.sgi: No such file or directory\n");
  // A path that only the archive holds is still opened as a plain file.
  writeFile(dir.file("x.sgi"), sgiVerbatim(1, 1, 1, {5}));
  openArchiveOf({{"pics/x.sgi", readFile(dir.file("x.sgi"))}});
  // kFromArchive does not make the SGI loader look inside the archive, so a name only the archive
  // holds is not found.
  EXPECT_EXIT(loadImage("pics/x.sgi", kFromArchive), ::testing::ExitedWithCode(1), "pics/x.sgi: No such file or directory");
}

// A harness may replace the exit with a throw; nothing is left behind.
TEST_F(SgiFailureTest, TheExitCanBeReplaced) {
  // The handler is global, so it is saved here and restored at the end for later tests.
  const SgiExitHandler saved = sgiExitHandler;
  sgiExitHandler = [](int status) { throw std::runtime_error("sgi exit " + std::to_string(status)); };
  // The second row packs one byte for a 2-pixel width, so decoding stops partway and the handler
  // throws.
  writeFile(dir.file("short.sgi"), sgiRle(2, 2, 1, {{0x82, 4, 5, 0}, {0x81, 4, 0}}));
  EXPECT_THROW(loadSgi(dir.file("short.sgi").c_str(), 0), std::runtime_error);
  EXPECT_THROW(loadSgi(dir.file("absent.sgi").c_str(), 0), std::runtime_error);
  // Neither the throw after a partial decode nor the missing file may leave an id taken.
  EXPECT_EQ(imageCount, first);
  sgiExitHandler = saved;
}

}  // namespace
