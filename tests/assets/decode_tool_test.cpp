// kelvra-tool decode: every valid peer file becomes an upright PNG equal to
// its reference; an archive entry decodes like a file; failures are one line
// with the reason and status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/assets/image_fixture.h"
#include "art/image_writers.h"
#include "tools/lib/png.h"

namespace {

// Returns a path inside the shared fixture tree. When sharedDir() is empty the upright test skips,
// and these paths are never used.
std::string peer(const std::string& path) { return sharedDir() + "/fixtures/peer-images/" + path; }

struct Decoded {
  RunResult run;
  int width = 0, height = 0, colourType = -1;  // PNG colour type: 2 RGB, 6 RGBA
  std::vector<uint8_t> rgba;
};

// Runs the tool and reads back its PNG. Any previous out.png is removed first, so a run that
// writes nothing cannot be judged by an older picture. Both paths are wrapped in single quotes for
// the shell. On a non-zero status the caller gets width 0, height 0 and colour type -1.
Decoded decode(const std::string& source, const TempDir& dir) {
  Decoded d;
  const std::string out = dir.file("out.png");
  std::remove(out.c_str());
  d.run = runCommand(std::string(KELVRA_TOOL) + " decode '" + source + "' -o '" + out + "'");
  if (d.run.status != 0) return d;
  const auto bytes = readFile(out);
  // Byte 25 of a PNG is the IHDR colour type. The offset comes from the 8-byte signature, the
  // chunk length and type, then width, height and bit depth.
  if (bytes.size() > 25) d.colourType = bytes[25];
  std::string error;
  EXPECT_TRUE(readPngRgba(out, &d.width, &d.height, &d.rgba, &error)) << error;
  return d;
}

// The expected picture. Its dimensions are returned through w and h, and read failures are
// reported as non-fatal.
std::vector<uint8_t> reference(const std::string& name, int* w, int* h) {
  std::vector<uint8_t> rgba;
  std::string error;
  EXPECT_TRUE(readPngRgba(peer("valid/" + name), w, h, &rgba, &error)) << error;
  return rgba;
}

TEST(DecodeTool, ValidPeerFilesComeOutUpright) {
  if (sharedDir().empty()) GTEST_SKIP() << "shared fixtures are not available";
  TempDir dir;
  struct Case {
    const char* file;
    const char* reference;  // nullptr: no reference picture
    int colourType;
    bool rgbOnly;  // compare R, G, B only; alpha must be 255
    double tolerance;  // mean absolute difference allowed
  } cases[] = {
      {"200x32_rgb_bl_raw.tga", "200x32_rgb.png", 2, false, 0},
      {"200x32_rgb_bl_rle.tga", "200x32_rgb.png", 2, false, 0},
      {"200x32_rgba_bl_raw.tga", "200x32_rgba.png", 6, false, 0},
      {"200x32_rgba_bl_rle.tga", "200x32_rgba.png", 6, false, 0},
      {"rgb32rle.tga", nullptr, 6, false, 0},
      {"tga_id_field.tga", nullptr, 2, false, 0},
      {"odd_stride.pcx", nullptr, 2, false, 0},
      {"transparent.sgi", "transparent.png", 6, true, 0},
      {"hopper.sgi", "hopper.png", 6, true, 2.0},  // the PNG is close, not exact
      {"hopper.rgb", "hopper.png", 6, true, 2.0},
      {"hopper.bw", nullptr, 6, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = decode(peer(std::string("valid/") + c.file), dir);
    ASSERT_EQ(d.run.status, 0) << d.run.err;
    EXPECT_EQ(d.colourType, c.colourType);
    if (c.rgbOnly) {
      // Alpha is every fourth byte from index 3. For greyscale or RGB-only sources it must be
      // fully opaque.
      for (size_t i = 3; i < d.rgba.size(); i += 4) ASSERT_EQ(d.rgba[i], 255);
    }
    if (!c.reference) continue;
    int w = 0, h = 0;
    const auto want = reference(c.reference, &w, &h);
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    double difference = 0;
    for (size_t i = 0; i < want.size(); ++i)
      if (!c.rgbOnly || i % 4 != 3) difference += std::abs(d.rgba[i] - want[i]);
    difference /= static_cast<double>(want.size());
    EXPECT_LE(difference, c.tolerance);
  }
}

TEST(DecodeTool, ArchiveEntries) {
  TempDir dir;
  // A 1 × 2 picture with 3 channels per pixel. An upright PNG must show red in its first row and
  // green in its second, each with alpha 255.
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0};  // red above green
  std::string error;
  ASSERT_TRUE(writePack({{"textures/intro/x.tga", encodeTga(1, 2, 3, rgb.data(), true)}}, dir.file("pics.dat"), &error))
      << error;
  const Decoded d = decode(dir.file("pics.dat") + ":textures/intro/x.tga", dir);
  ASSERT_EQ(d.run.status, 0) << d.run.err;
  EXPECT_EQ(d.colourType, 2);
  EXPECT_EQ(d.rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST(DecodeTool, FailuresAreOneLineWithTheReason) {
  TempDir dir;
  writeFile(dir.file("short.pcx"), std::vector<uint8_t>(300, 0));
  // A 19-byte TGA header. Image type 3 (greyscale) sits at byte 2, the width and height of 1 at
  // bytes 12 and 14, and 8 bits per pixel at byte 16.
  writeFile(dir.file("grey.tga"), std::vector<uint8_t>{0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 0});
  writeFile(dir.file("picture.gif"), std::vector<uint8_t>(10, 0));
  writeFile(dir.file("tiny.sgi"), std::vector<uint8_t>(10, 0));
  std::filesystem::create_directories(dir.file("folder.pcx"));
  std::filesystem::create_directories(dir.file("folder.sgi"));
  // A header that claims 16384 x 16384: refused for its size before the
  // stream is looked at.
  std::vector<uint8_t> bomb(128 + 100 + 768, 0);
  // The PCX maximum x and y are little-endian 0x3FFF = 16383. With minimums of 0 that gives 16384
  // × 16384 = 268435456 pixels, over the 67108864 limit.
  bomb[8] = bomb[10] = 0xFF, bomb[9] = bomb[11] = 0x3F;
  writeFile(dir.file("bomb.pcx"), bomb);
  std::string error;
  // A packed .sgi entry must be refused with "plain files only" rather than decoded from the
  // archive.
  ASSERT_TRUE(writePack({{"a.sgi", std::vector<uint8_t>(600, 0)}}, dir.file("pics.dat"), &error)) << error;
  struct Case {
    std::string source, reason;
  } cases[] = {
      {dir.file("missing.tga"), "missing.tga: No such file or directory"},
      {dir.file("folder.pcx"), "folder.pcx: is a directory"},
      {dir.file("folder.sgi"), "folder.sgi: is a directory"},
      {dir.file("bomb.pcx"), "more than 67108864 pixels (8192 x 8192)"},
      {dir.file("short.pcx"), "truncated or damaged"},
      {dir.file("grey.tga"), "unsupported TGA image type"},
      {dir.file("picture.gif"), "unknown image type"},
      {dir.file("tiny.sgi"), "shorter than its 512-byte header"},
      {dir.file("pics.dat") + ":nothing.pcx", "no such entry"},
      {dir.file("pics.dat") + ":a.sgi", "plain files only"},
      {dir.file("short.pcx") + ":x.pcx", "short.pcx: not an archive: magic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Decoded d = decode(c.source, dir);
    EXPECT_EQ(d.run.status, 1);
    EXPECT_NE(d.run.err.find(c.reason), std::string::npos) << d.run.err;
    // Exactly one newline on stderr: the whole failure is a single line.
    EXPECT_EQ(std::count(d.run.err.begin(), d.run.err.end(), '\n'), 1) << d.run.err;
  }
  // Running with no arguments is a usage error, status 2, unlike the failures above, which give 1.
  EXPECT_EQ(runCommand(std::string(KELVRA_TOOL) + " decode").status, 2);  // a usage error
}

}  // namespace
