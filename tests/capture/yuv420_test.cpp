// The encoder's colour conversion: the right matrix and range, the picture
// the right way up, chroma from its own 2 x 2 pixels, and the vector path
// equal to the plain one at every size.
#include "capture/yuv420.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

struct Yuv {
  int y, u, v;
};

// A width x height picture, given top row first, as GL hands it over.
std::vector<uint8_t> bottomUp(const std::vector<std::vector<uint32_t>>& rowsTopFirst) {
  std::vector<uint8_t> out;
  for (auto row = rowsTopFirst.rbegin(); row != rowsTopFirst.rend(); ++row)
    for (uint32_t rgb : *row)
      for (int shift : {16, 8, 0, 24}) out.push_back(shift == 24 ? 0x5a : static_cast<uint8_t>(rgb >> shift));
  return out;
}

Yuv sampleAt(const std::vector<uint8_t>& yuv, int width, int height, int x, int y) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  const size_t chroma = static_cast<size_t>(width) * height + static_cast<size_t>(y / 2) * cw + x / 2;
  return {yuv[static_cast<size_t>(y) * width + x], yuv[chroma], yuv[chroma + static_cast<size_t>(cw) * ch]};
}

// Studio-range BT.601 values of the primaries and greys, as the standard's
// tables give them.
TEST(Yuv420Test, PrimariesAndGreysLandOnTheStandardsValues) {
  struct Case {
    uint32_t rgb;
    Yuv want;
  } cases[] = {
      {0x000000, {16, 128, 128}},  {0xffffff, {235, 128, 128}}, {0x808080, {126, 128, 128}},
      {0xff0000, {81, 90, 240}},   {0x00ff00, {145, 54, 34}},   {0x0000ff, {41, 240, 110}},
      {0xffff00, {210, 16, 146}},  {0x00ffff, {170, 166, 16}},  {0xff00ff, {106, 202, 222}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgba = bottomUp({{c.rgb, c.rgb}, {c.rgb, c.rgb}});
    for (auto convert : {rgbaBottomUpToYuv420, rgbaBottomUpToYuv420Reference}) {
      std::vector<uint8_t> yuv;
      convert(rgba.data(), 2, 2, yuv);
      ASSERT_EQ(yuv.size(), 6u);
      const Yuv got = sampleAt(yuv, 2, 2, 0, 0);
      EXPECT_LE(std::abs(got.y - c.want.y), 1) << std::hex << c.rgb;
      EXPECT_LE(std::abs(got.u - c.want.u), 1) << std::hex << c.rgb;
      EXPECT_LE(std::abs(got.v - c.want.v), 1) << std::hex << c.rgb;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(yuv[i], got.y) << "every pixel of a flat colour";
    }
  }
}

// Sixteen columns so that the vector path runs too; the top half red, the
// bottom half blue, and one white pixel in the top-left 2 x 2 block.
TEST(Yuv420Test, TheFirstRowGivenIsTheBottomOfThePicture) {
  std::vector<std::vector<uint32_t>> rows(4, std::vector<uint32_t>(16));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) rows[y][x] = y < 2 ? 0xff0000 : 0x0000ff;
  rows[0][0] = 0xffffff;
  const std::vector<uint8_t> rgba = bottomUp(rows);
  for (auto convert : {rgbaBottomUpToYuv420, rgbaBottomUpToYuv420Reference}) {
    std::vector<uint8_t> yuv;
    convert(rgba.data(), 16, 4, yuv);
    EXPECT_EQ(sampleAt(yuv, 16, 4, 0, 0).y, 235);
    EXPECT_EQ(sampleAt(yuv, 16, 4, 1, 0).y, 81);    // red, on top
    EXPECT_EQ(sampleAt(yuv, 16, 4, 15, 3).y, 41);   // blue, below
    EXPECT_EQ(sampleAt(yuv, 16, 4, 15, 3).u, 240);
    // The white pixel's block: a quarter white, the rest red.
    const Yuv block = sampleAt(yuv, 16, 4, 0, 0);
    EXPECT_NEAR(block.u, (128 + 3 * 90) / 4.0, 1);
    EXPECT_NEAR(block.v, (128 + 3 * 240) / 4.0, 1);
    EXPECT_EQ(sampleAt(yuv, 16, 4, 2, 0).v, 240);  // the next block is all red
  }
}

// Widths around the vector step, odd sides (chroma from the pixels there
// are), and the capture sizes.
TEST(Yuv420Test, VectorPathEqualsThePlainOneAtEverySize) {
  std::mt19937 random(17);
  const int sizes[][2] = {{1, 1}, {2, 2}, {7, 3}, {8, 2}, {9, 5}, {15, 4}, {16, 16}, {17, 9},
                          {24, 2}, {33, 2}, {800, 600}, {1920, 1080}, {801, 601}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : rgba) b = static_cast<uint8_t>(random());
    // Extremes where rounding and saturation matter.
    for (size_t i = 0; i + 4 <= rgba.size() && i < 64; i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = (i / 4) % 2 ? 255 : 0;
    std::vector<uint8_t> plain;
    rgbaBottomUpToYuv420Reference(rgba.data(), w, h, plain);
    ASSERT_EQ(plain.size(), yuv420Bytes(w, h)) << w << "x" << h;
    for (Yuv420Code code : {Yuv420Code::Best, Yuv420Code::Sse2, Yuv420Code::Avx2}) {
      std::vector<uint8_t> fast;
      if (!rgbaBottomUpToYuv420Using(code, rgba.data(), w, h, fast)) continue;  // not on this machine
      EXPECT_TRUE(fast == plain) << w << "x" << h << " path " << static_cast<int>(code);
    }
    std::vector<uint8_t> chosen;
    rgbaBottomUpToYuv420(rgba.data(), w, h, chosen);
    EXPECT_TRUE(chosen == plain) << w << "x" << h;
  }
}

TEST(Yuv420Test, OddSidesGetChromaFromThePixelsThereAre) {
  // 3 x 3, all green but the last column and the last row, which are blue:
  // the lone corner sample is pure blue, not mixed with anything beyond it.
  std::vector<std::vector<uint32_t>> rows = {{0x00ff00, 0x00ff00, 0x0000ff},
                                             {0x00ff00, 0x00ff00, 0x0000ff},
                                             {0x0000ff, 0x0000ff, 0x0000ff}};
  const std::vector<uint8_t> rgba = bottomUp(rows);
  for (auto convert : {rgbaBottomUpToYuv420, rgbaBottomUpToYuv420Reference}) {
    std::vector<uint8_t> yuv;
    convert(rgba.data(), 3, 3, yuv);
    ASSERT_EQ(yuv.size(), 9u + 2 * 4);
    EXPECT_EQ(sampleAt(yuv, 3, 3, 0, 0).u, 54);   // green block
    EXPECT_EQ(sampleAt(yuv, 3, 3, 2, 0).u, 240);  // right column: blue only
    EXPECT_EQ(sampleAt(yuv, 3, 3, 0, 2).u, 240);  // bottom row: blue only
    EXPECT_EQ(sampleAt(yuv, 3, 3, 2, 2).v, 110);  // the corner
  }
}

}  // namespace
