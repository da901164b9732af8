// The art generator: deterministic output, one file per required path, and
// the drawing conventions the scenes rely on, read back through the demo's
// own decoders.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "assets/archive.h"
#include "assets/images.h"
#include "tests/support/test_support.h"
#include "art/art.h"
#include "art/encode.h"
#include "art/text.h"
#include "scenes/required_paths.h"

namespace {

// A power of two has exactly one bit set, so clearing its lowest set bit with v & (v - 1) leaves
// zero. For example, 256 & 255 is 0, but 200 & 199 is 192. The v > 0 test rejects 0 and negatives,
// which would otherwise pass the bit test.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A copy of one decoded picture (size, channel count and pixel bytes) that stays valid after the
// table slot it came from is freed.
struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  // The stride is fixed at 4 bytes, so this is only meaningful for RGBA images; callers assert
  // channels == 4 first. For example, (x 3, y 2) in a 64-wide image reads byte (2 * 64 + 3) * 4 +
  // 3 = 527.
  uint8_t alpha(int x, int y) const { return pixels[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
  // Unlike alpha(), this uses the image's own channel count as the stride, so it works for both
  // RGB and RGBA pictures. The row index is widened to size_t before the multiply.
  const uint8_t* rgb(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

// The generated art, written once per test program into an archive and
// decoded with the demo's loaders.
class GeneratedArt : public ::testing::Test {
 protected:
  // Runs once for the whole suite. It generates the art, packs it into a temporary archive, opens
  // that archive as the demo's own, and decodes every entry with loadImage. It then copies each
  // result into decoded_ and frees the slot again, so the image table never fills up however many
  // pictures there are. The statics are heap pointers created here and released in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    files_ = new std::vector<PackFile>(generateArt());
    dir_ = new TempDir;
    path_ = new std::string(dir_->file("art.dat"));
    std::string error;
    ASSERT_TRUE(writePack(*files_, *path_, &error)) << error;
    // archiveFileName keeps only this c_str pointer, so path_ must stay alive for every later
    // load; it is deleted only at suite teardown.
    archiveFileName = path_->c_str();
    ASSERT_EQ(openArchive(), 0);
    decoded_ = new std::map<std::string, Decoded>;
    for (const PackFile& f : *files_) {
      int id = loadImage(f.name.c_str(), kFromArchive);
      ASSERT_GE(id, 0) << f.name << ": " << imageErrorText(id);
      const ImageRecord* r = imageTable[id];
      Decoded d;
      // Any pixel format other than GL_RGBA is counted as 3 channels.
      d.width = r->width, d.height = r->height, d.channels = r->pixelFormat == GL_RGBA ? 4 : 3;
      // The byte count width * height * channels is computed in size_t, so large pictures do not
      // overflow int.
      d.pixels.assign(r->pixels, r->pixels + static_cast<size_t>(d.width) * d.height * d.channels);
      (*decoded_)[f.name] = std::move(d);
      // Freed only after the copy, because the record's pixels belong to the table entry.
      freeImage(id);
    }
  }
  static void TearDownTestSuite() {
    delete decoded_;
    delete path_;
    delete dir_;
    delete files_;
  }
  // map::at throws for a path that was never generated, so a misspelt path fails the test instead
  // of silently inserting an empty image.
  static const Decoded& image(const std::string& path) { return decoded_->at(path); }

  static std::vector<PackFile>* files_;
  static TempDir* dir_;
  static std::string* path_;
  static std::map<std::string, Decoded>* decoded_;
};
std::vector<PackFile>* GeneratedArt::files_ = nullptr;
TempDir* GeneratedArt::dir_ = nullptr;
std::string* GeneratedArt::path_ = nullptr;
std::map<std::string, Decoded>* GeneratedArt::decoded_ = nullptr;

// A fresh generateArt() must match the suite's copy name by name and byte for byte, in the same
// order, so the art is deterministic.
TEST_F(GeneratedArt, SecondRunGivesTheSameBytes) {
  std::vector<PackFile> again = generateArt();
  ASSERT_EQ(again.size(), files_->size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, (*files_)[i].name);
    EXPECT_TRUE(again[i].bytes == (*files_)[i].bytes) << again[i].name << " differs between runs";
  }
}

TEST_F(GeneratedArt, OneFilePerRequiredPathInLoadOrder) {
  const auto& required = requiredImages();
  // The count is pinned, so adding or dropping a required path must also update this number.
  ASSERT_EQ(required.size(), 113u);
  ASSERT_EQ(files_->size(), required.size());
  for (size_t i = 0; i < required.size(); ++i) EXPECT_EQ((*files_)[i].name, required[i].path);
}

TEST_F(GeneratedArt, EveryPictureFollowsTheDrawingConventions) {
  int rawTga = 0, rleTga = 0, rgbTga = 0, rgbaTga = 0;
  for (const RequiredImage& r : requiredImages()) {
    SCOPED_TRACE(r.path);
    const Decoded& d = image(r.path);
    if (r.linearFiltered) {
      EXPECT_TRUE(powerOfTwo(d.width) && powerOfTwo(d.height)) << d.width << " x " << d.height;
    }
    // Rows of a multiple of 4 bytes upload right whatever the unpack alignment.
    if (d.channels == 3) {
      // For example, width 256 gives 768-byte rows, which pass; width 5 would give 15-byte rows,
      // which fail.
      EXPECT_EQ(d.width * 3 % 4, 0) << d.width;
    }
    if (r.alphaTested) {
      // The alpha test passes alpha below 0.35: the figure has alpha 0,
      // its surroundings 255.
      ASSERT_EQ(d.channels, 4);
      int figure = 0, around = 0;
      for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) figure += d.alpha(x, y) == 0, around += d.alpha(x, y) == 255;
      EXPECT_GT(figure, 0);
      EXPECT_GT(around, 0);
    }
    // The packed bytes are found by a linear search over the files. If two files shared a name,
    // the last one would win.
    const std::vector<uint8_t>* bytes = nullptr;
    for (const PackFile& f : *files_)
      if (f.name == r.path) bytes = &f.bytes;
    ASSERT_NE(bytes, nullptr);
    // Any path containing ".pcx" gets the PCX header checks; every other path is counted as a TGA.
    if (r.path.find(".pcx") != std::string::npos) {
      const std::vector<uint8_t>& b = *bytes;
      EXPECT_EQ(b[3], 8);   // bits per pixel
      EXPECT_EQ(b[65], 1);  // planes
      EXPECT_EQ(b[2], 1);   // run-length encoded
      // A little-endian 16-bit field. With 8 bits and one plane, a line holds one byte per pixel,
      // so width 256 is stored as b[66] = 0 and b[67] = 1.
      EXPECT_EQ(b[66] | b[67] << 8, d.width);  // bytes per line
      // The 256-colour palette takes the last 768 bytes (256 × 3), and the 0x0C marker byte sits
      // just before it.
      EXPECT_EQ(b[b.size() - 769], 0x0C);
    } else {
      ((*bytes)[2] == 2 ? rawTga : rleTga)++;
      ((*bytes)[16] == 24 ? rgbTga : rgbaTga)++;
    }
  }
  // Both TGA paths of the decoder see real data, with and without alpha.
  EXPECT_GT(rawTga, 0);
  EXPECT_GT(rleTga, 0);
  EXPECT_GT(rgbTga, 0);
  EXPECT_GT(rgbaTga, 0);
}

// A height of 0 in the table means only the width is fixed for that picture.
TEST_F(GeneratedArt, PicturesFitTheScenesLayouts) {
  struct Case {
    const char* path;
    int width, height;
  };
  // The title halves are drawn at +128 and -128 and meet at the centre;
  // the billboards and flares fill their squares; the cards fit the screen.
  const Case cases[] = {
      {"textures/intro/velfront1.pcx", 256, 0},     {"textures/intro/velfront2.pcx", 256, 0},
      {"textures/intro/velback1.pcx", 256, 0},      {"textures/intro/velback2.pcx", 256, 0},
      {"textures/intro/velmoblur1.pcx", 256, 0},    {"textures/intro/velmoblur2.pcx", 256, 0},
      {"textures/intro/subnormal1.pcx", 256, 0},    {"textures/intro/subnormal2.pcx", 256, 0},
      {"textures/intro/subblur1.pcx", 256, 0},      {"textures/intro/subblur2.pcx", 256, 0},
      {"textures/greets/greet01.pcx", 512, 256},    {"textures/greets/special/greetings.pcx", 512, 256},
      {"textures/ending/kelvraweb.pcx", 256, 256},  {"textures/ending/1.pcx", 512, 512},
      {"textures/plova/plantasmedio.tga", 512, 256}, {"textures/tembrik/ciudad.tga", 512, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(image(c.path).width, c.width);
    if (c.height) {
      EXPECT_EQ(image(c.path).height, c.height);
    }
  }
  // The halves of each title layer have equal heights.
  EXPECT_EQ(image("textures/intro/velfront1.pcx").height, image("textures/intro/velfront2.pcx").height);
  EXPECT_EQ(image("textures/intro/subnormal1.pcx").height, image("textures/intro/subnormal2.pcx").height);
}

// Each path checks its top and bottom rows and then its left and right columns. Every border pixel
// must have R + G + B equal to 0. ASSERT ends the whole test at the first lit pixel, so the paths
// after it go unchecked.
TEST_F(GeneratedArt, AdditiveFlaresFadeToBlackAtTheirEdges) {
  // Drawn additively on billboards and sprites: any colour at the border
  // would show as a square. The star image's corner texel also colours the
  // flare scene's untextured square, which should stay invisible.
  for (const char* path : {"textures/foldarez/MicroFlare.pcx", "textures/foldarez/HazeHorizQuad.pcx",
                           "textures/foldarez/circleflare.pcx", "textures/foldarez/orangeflare.pcx",
                           "textures/foldarez/halo.pcx", "textures/foldarez/hombre.pcx",
                           "textures/foldarez/mano1.pcx", "textures/foldarez/mano2.pcx",
                           "textures/tembrik/aura.pcx", "skybox/stars/stars.pcx"}) {
    SCOPED_TRACE(path);
    const Decoded& d = image(path);
    for (int x = 0; x < d.width; ++x)
      for (int y : {0, d.height - 1}) {
        const uint8_t* p = d.rgb(x, y);
        ASSERT_EQ(p[0] + p[1] + p[2], 0) << "at " << x << ", " << y;
      }
    for (int y = 0; y < d.height; ++y)
      for (int x : {0, d.width - 1}) {
        const uint8_t* p = d.rgb(x, y);
        ASSERT_EQ(p[0] + p[1] + p[2], 0) << "at " << x << ", " << y;
      }
  }
}

// Row 0 is pure black. The other seven rows carry the same gradient: red rises from 0 to 1, green
// runs at half of red, and blue falls from 1 to 0. At x = 63 the ideal is red 255 and blue 0, each
// within 4 levels.
TEST(ArtEncodeTest, QuantizerKeepsBlackExactAndGradientsClose) {
  art::Canvas c(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) c.at(x, y) = y == 0 ? art::Rgb{} : art::Rgb{x / 63.f, 0.5f * x / 63.f, 1 - x / 63.f};
  std::vector<uint8_t> indices, palette;
  art::quantize(c, &indices, &palette);
  // 768 bytes is 256 RGB triples, the full palette.
  ASSERT_EQ(palette.size(), 768u);
  for (int x = 0; x < 64; ++x) {
    const uint8_t* black = &palette[3 * indices[x]];
    EXPECT_EQ(black[0] + black[1] + black[2], 0);
    // The indices hold one byte per pixel in row-major order, so 64 * 3 + x is row 3, column x.
    const uint8_t* p = &palette[3 * indices[64 * 3 + x]];
    EXPECT_NEAR(p[0], x / 63.f * 255, 4);
    EXPECT_NEAR(p[2], (1 - x / 63.f) * 255, 4);
  }
}

// 65536 random colours from seed 1. The mean absolute error per channel, on the 0 to 255 scale,
// must stay under 16.
TEST(ArtEncodeTest, QuantizerFitsManyColoursIntoOnePalette) {
  art::Canvas c(256, 256);
  art::Rng rng(1);
  for (auto& p : c.px) p = {rng.uniform(), rng.uniform(), rng.uniform()};
  std::vector<uint8_t> indices, palette;
  art::quantize(c, &indices, &palette);
  ASSERT_EQ(indices.size(), c.px.size());
  double error = 0;
  for (size_t i = 0; i < c.px.size(); ++i) {
    const uint8_t* q = &palette[3 * indices[i]];
    error += std::abs(q[0] - c.px[i].r * 255) + std::abs(q[1] - c.px[i].g * 255) + std::abs(q[2] - c.px[i].b * 255);
  }
  // 256 colours over the whole cube: about 40 levels apart on each axis.
  EXPECT_LT(error / (3 * c.px.size()), 16);
}

// Full coverage (the figure) gets alpha 0 and no coverage gets 255. Half coverage lands on the
// alpha-test threshold: 0.35 × 255 ≈ 89. Three-quarter coverage falls well inside the figure, at
// about 6.
TEST(ArtEncodeTest, CutoutAlphaPutsTheShapeEdgeOnTheAlphaTestThreshold) {
  struct Case {
    float coverage;
    int alpha;
  };
  const Case cases[] = {{1.0f, 0}, {0.0f, 255}, {0.5f, 89}, {0.75f, 6}};
  art::Canvas c(4, 1, art::Rgb{1, 0, 0});
  art::Mask shape(4, 1);
  for (int i = 0; i < 4; ++i) shape.at(i, 0) = cases[i].coverage;
  PackFile f = art::tgaCutoutFile("x.tga", c, shape, art::TgaKind::Raw);
  // A raw TGA has an 18-byte header followed by four 4-byte pixels, with no run-length packets or
  // trailing bytes.
  ASSERT_EQ(f.bytes.size(), 18u + 16u);
  for (int i = 0; i < 4; ++i) {
    // Pixel i starts at byte 18 + 4i. TGA stores each pixel as blue, green, red, alpha, so byte 3
    // is alpha and byte 2 is red.
    EXPECT_NEAR(f.bytes[18 + 4 * i + 3], cases[i].alpha, 1) << "coverage " << cases[i].coverage;
    EXPECT_EQ(f.bytes[18 + 4 * i + 2], 255);  // red, spread to the uncovered pixel too
  }
}

// Two checks. A six-letter word must render wider than it is tall, with more than 50 units of
// total coverage. A missing font must throw a std::runtime_error whose message names the font.
TEST(ArtTextTest, LettersHaveInkAndAMissingFontIsAClearError) {
  art::TextStyle style;
  art::Mask ink = art::renderText("Kelvra", style);
  float total = 0;
  for (float v : ink.v) total += v;
  EXPECT_GT(ink.w, ink.h);
  EXPECT_GT(total, 50);
  style.font = "NoSuchFont-Bold";
  try {
    art::renderText("x", style);
    // Reached only if nothing was thrown. An exception of any other type escapes the catch and
    // also fails the test.
    FAIL() << "no error for a missing font";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchFont-Bold"), std::string::npos) << e.what();
  }
}

}  // namespace
