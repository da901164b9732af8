// The TGA decoder on small byte fixtures: row order, channel order, packets,
// header checks in their order, and damaged data.
#include <gtest/gtest.h>

#include "assets/tga.h"
#include "tests/assets/image_fixture.h"
#include "art/image_writers.h"

namespace {

using imagetest::ImageTableTest;
using imagetest::put16le;

// Defaults describe a 1 x 1 raw 24-bit true-colour file (type 2, as the raw cases use it) with no
// colour map, descriptor 0 and no image ID. The tests brace-initialise it by position, so the
// constructor's parameter order is part of how every case reads.
struct TgaHeader {
  TgaHeader(int type = 2, int depth = 24, int width = 1, int height = 1, int colourMapType = 0, int descriptor = 0,
            std::vector<uint8_t> id = {})
      : type(type), depth(depth), width(width), height(height), colourMapType(colourMapType),
        descriptor(descriptor), id(std::move(id)) {}
  int type, depth, width, height, colourMapType, descriptor;
  std::vector<uint8_t> id;
};

// Lays out the 18-byte header: byte 0 is the ID length, 1 the colour-map type, 2 the image type,
// 12 and 14 the little-endian width and height, 16 the depth and 17 the descriptor. Bytes 3 to 11
// stay zero. The ID bytes follow, then the data exactly as given, so a case controls every packet
// byte.
std::vector<uint8_t> tgaFile(const TgaHeader& h, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(18, 0);
  b[0] = static_cast<uint8_t>(h.id.size());
  b[1] = static_cast<uint8_t>(h.colourMapType);
  b[2] = static_cast<uint8_t>(h.type);
  put16le(b, 12, static_cast<uint32_t>(h.width));
  put16le(b, 14, static_cast<uint32_t>(h.height));
  b[16] = static_cast<uint8_t>(h.depth);
  b[17] = static_cast<uint8_t>(h.descriptor);
  imagetest::append(b, h.id);
  imagetest::append(b, data);
  return b;
}

// Stored pixels are B, G, R (, A); these name them by their stored bytes.
const std::vector<uint8_t> kB1 = {1, 2, 3}, kB2 = {4, 5, 6}, kB3 = {7, 8, 9}, kB4 = {10, 11, 12};
// Joins fragments in order, so a packet stream reads as written, e.g. cat({{0x80}, kB1}) gives
// 0x80, 1, 2, 3.
std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) imagetest::append(out, p);
  return out;
}
// Builds the expected output of a long run, e.g. repeat({3, 2, 1}, 128) for a 0xFF run header over
// kB1.
std::vector<uint8_t> repeat(const std::vector<uint8_t>& px, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) imagetest::append(out, px);
  return out;
}

// Each case is decoded and compared with R, G, B (, A) top row first. Stored pixels are B, G, R
// bottom row first, so in raw2x2 kB3 {7, 8, 9} comes out first as {9, 8, 7}. A run-length packet
// byte with the high bit set repeats one pixel (low 7 bits + 1) times, e.g. 0x82 gives 3. Without
// it, that many raw pixels follow, e.g. 0x03 gives 4.
TEST_F(ImageTableTest, TgaDecoding) {
  TgaHeader raw2x2{2, 24, 2, 2};
  TgaHeader rle2x2{10, 24, 2, 2};
  TgaHeader raw32{2, 32, 2, 1};
  TgaHeader rle32{10, 32, 2, 1};
  TgaHeader rle128{10, 24, 128, 1};
  TgaHeader withId{2, 24, 1, 1, 0, 0, {0xAA, 0xBB, 0xCC}};
  // Descriptor 0x20 sets the top-left origin bit. The expected output still treats the first
  // stored row as the bottom one: kB1 then kB2 come out as {6, 5, 4} above {3, 2, 1}.
  TgaHeader topLeft{2, 24, 1, 2, 0, 0x20};
  struct Case {
    const char* what;
    TgaHeader header;
    std::vector<uint8_t> data;
    std::vector<uint8_t> pixels;  // expected R, G, B (, A), top row first
  } cases[] = {
      {"24-bit raw, stored bottom row first", raw2x2, cat({kB1, kB2, kB3, kB4}),
       {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
      {"32-bit raw keeps alpha", raw32, {1, 2, 3, 200, 4, 5, 6, 0}, {3, 2, 1, 200, 6, 5, 4, 0}},
      {"32-bit run-length keeps alpha", rle32, {0x81, 1, 2, 3, 77}, {3, 2, 1, 77, 3, 2, 1, 77}},
      {"run header 0x80 repeats once", rle2x2, cat({{0x80}, kB1, {0x80}, kB2, {0x01}, kB3, kB4}),
       {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
      {"run header 0xFF repeats 128 times", rle128, cat({{0xFF}, kB1}), repeat({3, 2, 1}, 128)},
      {"a run crosses into the row above", rle2x2, cat({{0x82}, kB1, {0x00}, kB2}),
       {3, 2, 1, 6, 5, 4, 3, 2, 1, 3, 2, 1}},
      {"a raw packet crosses rows", rle2x2, cat({{0x03}, kB1, kB2, kB3, kB4}),
       {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
      {"the image ID is skipped", withId, kB1, {3, 2, 1}},
      {"the top-left origin bit has no effect", topLeft, cat({kB1, kB2}), {6, 5, 4, 3, 2, 1}},
      // The picture ends with its last pixel; the rest of the packet is
      // neither needed nor read.
      {"a run past the last pixel", {10, 24, 1, 1}, cat({{0x81}, kB1}), {3, 2, 1}},
      {"a raw packet past the last pixel", {10, 24, 2, 1}, cat({{0x02}, kB1, kB2}), {3, 2, 1, 6, 5, 4}},
      {"a run past the last pixel after full rows", rle2x2, cat({{0x84}, kB1}), repeat({3, 2, 1}, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reloads the same name. expectDecoded checks the size, and GL_RGBA is expected only
    // for 32-bit depth.
    const int id = loadBytes("t.tga", tgaFile(c.header, c.data));
    imagetest::expectDecoded(id, c.header.width, c.header.height, c.header.depth == 32 ? GL_RGBA : GL_RGB);
    // A refused load gives a negative id, so the pixel comparison is skipped rather than run on an
    // id that holds nothing.
    if (id < 0) continue;
    EXPECT_EQ(imagetest::pixelsOf(id), c.pixels);
  }
}

// Covers both pixel sizes, raw and run-length, and widths up to 130. At 130 a row is wider than
// the 128 pixels one packet can hold. Decoded pixels must equal the encoder's input, so encodeTga
// takes pixels in the same order and layout the decoder returns.
TEST_F(ImageTableTest, TgaRoundTripsThroughTheEncoder) {
  for (int bpp : {3, 4})
    for (bool rle : {false, true})
      for (int width : {1, 5, 130}) {
        SCOPED_TRACE(std::to_string(bpp) + (rle ? " rle " : " raw ") + std::to_string(width));
        const int height = 7;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bpp);
        // Stretches of equal pixels, so run-length files use both packet kinds.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / (bpp * 9)) * 29 + i % bpp);
        const int id = loadBytes("r.tga", encodeTga(width, height, bpp, pixels.data(), rle));
        ASSERT_GE(id, 0);
        EXPECT_EQ(imagetest::pixelsOf(id), pixels);
      }
}

// The case {1, 16} has both a refused type and a refused depth, and it yields kImageBadType, which
// shows the type is checked first. True-colour types 2 and 10 with depth 8 or 16, or with a colour
// map, give kImageBadFormat.
TEST_F(ImageTableTest, TgaHeaderChecksInOrder) {
  struct Case {
    const char* what;
    TgaHeader header;
    int result;
  } cases[] = {
      {"colour-mapped (type 1)", {1, 8, 1, 1, 1}, kImageBadType},
      {"grey (type 3)", {3, 8}, kImageBadType},
      {"run-length colour-mapped (type 9)", {9, 24}, kImageBadType},
      {"type before depth", {1, 16}, kImageBadType},
      {"16-bit true colour", {2, 16}, kImageBadFormat},
      {"8-bit true colour", {10, 8}, kImageBadFormat},
      {"true colour with a colour map", {2, 24, 1, 1, 1}, kImageBadFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 64 zero bytes of data make sure the refusal comes from the header, not from a short file.
    EXPECT_EQ(loadBytes("h.tga", tgaFile(c.header, std::vector<uint8_t>(64, 0))), c.result);
    // imageCount equal to first shows that no refused header took an image id.
    EXPECT_EQ(imageCount, first);
  }
}

// Byte offsets in rle: the header is bytes 0 to 17, the run packet header is at 18 and its pixel
// at 19 to 21, the raw packet header at 22, and kB2 and kB3 at 23 to 28. 18 + 1 + 2 cuts inside
// the run's pixel, and 18 + 4 cuts just before the raw packet.
TEST_F(ImageTableTest, DamagedTgaFilesAreRefusedWithoutTakingAnId) {
  const auto raw = tgaFile({2, 24, 2, 2}, cat({kB1, kB2, kB3, kB4}));
  const auto rle = tgaFile({10, 24, 2, 2}, cat({{0x81}, kB1, {0x01}, kB2, kB3}));
  using imagetest::prefix;
  auto resized = [](std::vector<uint8_t> b, int w, int h) {
    put16le(b, 12, static_cast<uint32_t>(w));
    put16le(b, 14, static_cast<uint32_t>(h));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Most cases are damaged files, so only the too-large ones name a result.
    int result = kImageDamaged;
  } cases[] = {
      {"empty file", {}},
      {"header cut short", prefix(raw, 17)},
      {"raw pixels cut short", prefix(raw, raw.size() - 1)},
      {"run-length cut inside a pixel", prefix(rle, 18 + 1 + 2)},
      {"run-length cut before a packet", prefix(rle, 18 + 4)},
      {"run-length cut inside a raw packet", prefix(rle, rle.size() - 1)},
      {"image ID longer than the file", tgaFile({2, 24, 1, 1, 0, 0, std::vector<uint8_t>(2, 0)}, {})},
      {"zero width", resized(raw, 0, 2)},
      {"negative height", resized(raw, 2, -2)},
      {"raw at the pixel limit, the pixels missing", resized(raw, 8192, 8192)},
      {"run-length at the pixel limit, the stream too short", resized(rle, 8192, 8192)},
      {"raw one row over the pixel limit", resized(raw, 8192, 8193), kImageTooLarge},
      {"raw with the largest dimensions", resized(raw, 32767, 32767), kImageTooLarge},
      {"run-length with the largest dimensions", resized(rle, 32767, 32767), kImageTooLarge},
      {"run-length one row taller", resized(rle, 2, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadBytes("bad.tga", c.bytes), c.result);
    EXPECT_EQ(imageCount, first);
  }
  // After all the refusals, the next two loads receive first and first + 1. Ids are handed out in
  // sequence and none was spent on a failed load.
  EXPECT_EQ(loadBytes("good.tga", raw), first);
  EXPECT_EQ(loadBytes("good.tga", rle), first + 1);
}

// The TGA entry sits between two other entries, so it must be found by name at its own offset.
// With 1 the name is looked up in the archive: an absent name gives kImageNotInArchive. With 0 a
// file path is opened, and a missing one gives kImageCannotOpen.
TEST_F(ImageTableTest, TgaFromTheArchive) {
  const std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
  openArchiveOf({{"a.bin", std::vector<uint8_t>(33, 1)},
                 {"sprites/x.tga", encodeTga(1, 2, 4, rgba.data(), true)},
                 {"z.bin", std::vector<uint8_t>(10, 2)}});
  const int id = loadTga("sprites/x.tga", 1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(imagetest::pixelsOf(id), rgba);
  EXPECT_EQ(loadTga("sprites/y.tga", 1), kImageNotInArchive);
  EXPECT_EQ(loadTga("z.bin", 1), kImageDamaged);  // shorter than a header
  EXPECT_EQ(loadTga(dir.file("nope.tga").c_str(), 0), kImageCannotOpen);
}

// A stride of 4 swaps bytes 0 and 2 of each 4-byte pixel and leaves the fourth alone: {1, 2, 3, 4,
// 5, 6, 7, 8} becomes {3, 2, 1, 4, 7, 6, 5, 8}.
TEST(Tga, SwapRedBlueHonoursTheStride) {
  uint8_t px[] = {1, 2, 3, 4, 5, 6, 7, 8};
  ImageRecord r{};
  r.width = 2;
  r.height = 1;
  r.pixels = px;
  swapRedBlue(&r, 4);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

}  // namespace
