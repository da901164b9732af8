// Files that none of us wrote: well-formed pictures that must decode to their
// references, hostile files that once broke other decoders, and damaged
// copies of the good ones. None may crash; the damaged ones must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <functional>

#include "assets/pcx.h"
#include "assets/sgi.h"
#include "assets/tga.h"
#include "tests/assets/image_fixture.h"
#include "tools/lib/png.h"

namespace {

using imagetest::ImageTableTest;

std::string peerDir() {
  const std::string shared = sharedDir();
  return shared.empty() ? "" : shared + "/fixtures/peer-images";
}

#define REQUIRE_PEER_IMAGES()                                                  \
  if (peerDir().empty()) GTEST_SKIP() << "shared fixtures are not available"; \
  static_assert(true, "")

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

Png readReference(const std::string& name) {
  Png p;
  std::string error;
  EXPECT_TRUE(readPngRgba(peerDir() + "/valid/" + name, &p.width, &p.height, &p.rgba, &error)) << error;
  return p;
}

// Compares a decoded image with a reference, channel by channel; `flip` for
// pictures stored bottom row first.
void expectMatches(int id, const Png& ref, bool flip, int channels) {
  ASSERT_GE(id, 0);
  const ImageRecord& r = *imageTable[id];
  ASSERT_EQ(r.width, ref.width);
  ASSERT_EQ(r.height, ref.height);
  const int bpp = r.pixelFormat == GL_RGBA ? 4 : 3;
  int mismatches = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const int refY = flip ? r.height - 1 - y : y;
      const uint8_t* got = r.pixels + (static_cast<size_t>(y) * r.width + x) * bpp;
      const uint8_t* want = ref.rgba.data() + (static_cast<size_t>(refY) * ref.width + x) * 4;
      for (int k = 0; k < channels; ++k)
        if (got[k] != want[k] && mismatches++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(got[k]) << " != "
                        << int(want[k]);
    }
  EXPECT_EQ(mismatches, 0);
}

// Mean absolute difference of the RGB channels of an RGBA image and a
// reference of the same size.
double meanDifference(int id, const Png& ref, bool flip) {
  const ImageRecord& r = *imageTable[id];
  EXPECT_EQ(r.width, ref.width);
  EXPECT_EQ(r.height, ref.height);
  if (r.width != ref.width || r.height != ref.height) return 1e9;
  double sum = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      for (int k = 0; k < 3; ++k) {
        const int refY = flip ? r.height - 1 - y : y;
        sum += std::abs(r.pixels[(static_cast<size_t>(y) * r.width + x) * 4 + k] -
                        ref.rgba[(static_cast<size_t>(refY) * ref.width + x) * 4 + k]);
      }
  return sum / (3.0 * r.width * r.height);
}

std::string valid(const std::string& name) { return peerDir() + "/valid/" + name; }

TEST_F(ImageTableTest, PeerTgaFilesMatchTheirReferences) {
  REQUIRE_PEER_IMAGES();
  struct Case {
    const char* file;
    const char* reference;
    int channels;
  } cases[] = {
      {"200x32_rgb_bl_raw.tga", "200x32_rgb.png", 3},
      {"200x32_rgb_bl_rle.tga", "200x32_rgb.png", 3},
      {"200x32_rgba_bl_raw.tga", "200x32_rgba.png", 4},
      {"200x32_rgba_bl_rle.tga", "200x32_rgba.png", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const int id = loadTga(valid(c.file).c_str(), 0);
    expectMatches(id, readReference(c.reference), false, c.channels);
    EXPECT_EQ(imageTable[id]->pixelFormat, static_cast<GLenum>(c.channels == 4 ? GL_RGBA : GL_RGB));
  }
  struct Other {
    const char* file;
    int width, height;
    GLenum format;
  } others[] = {{"rgb32rle.tga", 199, 199, GL_RGBA}, {"tga_id_field.tga", 100, 100, GL_RGB}};
  for (const auto& o : others) {
    SCOPED_TRACE(o.file);
    const int id = loadTga(valid(o.file).c_str(), 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(imageTable[id]->width, o.width);
    EXPECT_EQ(imageTable[id]->height, o.height);
    EXPECT_EQ(imageTable[id]->pixelFormat, o.format);
  }
}

TEST_F(ImageTableTest, PeerSgiFilesMatchEachOtherAndTheirReferences) {
  REQUIRE_PEER_IMAGES();
  const int verbatim = loadSgi(valid("hopper.rgb").c_str(), 0);
  const int runLength = loadSgi(valid("hopper.sgi").c_str(), 0);
  EXPECT_EQ(imagetest::pixelsOf(verbatim), imagetest::pixelsOf(runLength));
  // hopper.png is the same picture, though not to the last bit: close to it
  // read bottom row first, far from it read top first.
  const Png hopper = readReference("hopper.png");
  EXPECT_LT(meanDifference(runLength, hopper, true), 2.0);
  EXPECT_GT(meanDifference(runLength, hopper, false), 20.0);

  // The alpha channel is read but not kept: alpha is 255 everywhere.
  const int transparent = loadSgi(valid("transparent.sgi").c_str(), 0);
  expectMatches(transparent, readReference("transparent.png"), true, 3);
  const auto px = imagetest::pixelsOf(transparent);
  for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << "pixel " << i / 4;

  const int grey = loadSgi(valid("hopper.bw").c_str(), 0);
  const auto g = imagetest::pixelsOf(grey);
  ASSERT_EQ(g.size(), 128u * 128 * 4);
  for (size_t i = 0; i < g.size(); i += 4) ASSERT_TRUE(g[i] == g[i + 1] && g[i] == g[i + 2] && g[i + 3] == 255);
}

// odd_stride.pcx: an odd bytes-per-line equal to its width, on a white page.
// A decoder that assumes another line length shears the picture, which then
// reaches into the blank margins.
TEST_F(ImageTableTest, OddStridePcxDecodesWithoutSkew) {
  REQUIRE_PEER_IMAGES();
  const int id = loadPcx(valid("odd_stride.pcx").c_str(), 0);
  ASSERT_GE(id, 0);
  const ImageRecord& r = *imageTable[id];
  ASSERT_EQ(r.width, 371);
  ASSERT_EQ(r.height, 150);
  const uint8_t* white = r.pixels;
  size_t ink = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* p = r.pixels + (static_cast<size_t>(y) * r.width + x) * 3;
      const bool blank = std::equal(p, p + 3, white);
      if (x < 8 || x >= r.width - 8 || y < 2) {
        ASSERT_TRUE(blank) << "ink in the margin at " << x << "," << y;
      }
      ink += !blank;
    }
  EXPECT_GT(ink, 5000u);
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class HostileImageTest : public ImageTableTest {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  // A PCX or TGA must give a negative result and take no id; an SGI file
  // must end the process with status 1.
  void expectRefused(const std::string& path) {
    SCOPED_TRACE(path);
    if (endsWith(path, ".sgi") || endsWith(path, ".rgb")) {
      EXPECT_EXIT(loadSgi(path.c_str(), 0), ::testing::ExitedWithCode(1), ".");
      return;
    }
    const int r = endsWith(path, ".pcx") ? loadPcx(path.c_str(), 0) : loadTga(path.c_str(), 0);
    EXPECT_LT(r, 0);
    EXPECT_EQ(imageCount, first);
  }
};

TEST_F(HostileImageTest, EveryHostileFileIsRefused) {
  REQUIRE_PEER_IMAGES();
  const auto names = filesIn(peerDir() + "/hostile");
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    const std::string path = peerDir() + "/hostile/" + name;
    expectRefused(path);
    // Several SGI files are refused for their two-byte channels alone; as
    // one-byte files their row tables must be refused too.
    auto bytes = readFile(path);
    if (endsWith(name, ".sgi") && bytes.size() > 3 && bytes[3] != 1) {
      bytes[3] = 1;
      writeFile(dir.file("one-byte.sgi"), bytes);
      expectRefused(dir.file("one-byte.sgi"));
    }
  }
}

// A run-length header inside a stream, and how many pixels (or indices)
// were still to come when it was read.
struct Packet {
  size_t at;
  uint64_t left;
};

// The packets of a run-length TGA's pixel data; `end` is where that data
// ends (a footer may follow).
std::vector<Packet> tgaPackets(const std::vector<uint8_t>& b, size_t* end) {
  const size_t bpp = b[16] / 8;
  size_t pos = 18 + b[0];
  uint64_t left = static_cast<uint64_t>(b[12] | b[13] << 8) * (b[14] | b[15] << 8);
  std::vector<Packet> packets;
  while (left > 0) {
    packets.push_back({pos, left});
    const size_t count = (b[pos] & 0x7F) + 1;
    pos += 1 + ((b[pos] & 0x80) ? 1 : count) * bpp;
    left -= count;
  }
  *end = pos;
  return packets;
}

// The run headers of a PCX stream of `total` indices.
std::vector<Packet> pcxRuns(const std::vector<uint8_t>& b, uint64_t total) {
  std::vector<Packet> runs;
  size_t pos = 128;
  for (uint64_t written = 0; written < total;) {
    if (b[pos] > 0xC0) {
      runs.push_back({pos, total - written});
      written += b[pos] & 0x3F;
      pos += 2;
    } else {
      ++written;
      ++pos;
    }
  }
  return runs;
}

void set16le(std::vector<uint8_t>& b, size_t at, uint32_t v) { imagetest::put16le(b, at, v); }
void set16be(std::vector<uint8_t>& b, size_t at, uint32_t v) { imagetest::put16be(b, at, v); }
void set32be(std::vector<uint8_t>& b, size_t at, uint32_t v) { imagetest::put32be(b, at, v); }

struct Mutation {
  std::string name;
  std::vector<uint8_t> bytes;
  // A last packet that reaches past the picture is cut at its end: the
  // picture is the original one.
  bool decodesAsTheOriginal = false;
};

std::vector<Mutation> mutationsOf(const std::string& file) {
  const std::vector<uint8_t> b = readFile(valid(file));
  std::vector<Mutation> out;
  auto cut = [&](const std::string& what, size_t n) {
    out.push_back({file + " cut " + what, std::vector<uint8_t>(b.begin(), b.begin() + n)});
  };
  auto edit = [&](const std::string& what, const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> m = b;
    change(m);
    out.push_back({file + " " + what, m});
  };
  if (endsWith(file, ".tga")) {
    const size_t w = b[12] | b[13] << 8, h = b[14] | b[15] << 8, bpp = b[16] / 8, data = 18 + b[0];
    size_t end = data + w * h * bpp;
    std::vector<Packet> packets;
    if (b[2] == 10) packets = tgaPackets(b, &end);
    cut("in the header", 9);
    cut("after the header", data);
    cut("in the middle of the pixels", (data + end) / 2);
    cut("one byte before the pixels end", end - 1);
    edit("with enlarged dimensions", [](auto& m) { set16le(m, 12, 0x7FFF), set16le(m, 14, 0x7FFF); });
    // A run-length file with a footer may find its extra row there: its
    // packets are read as the decoder meets them, up to the last pixel.
    if (packets.empty() || end == b.size())
      edit("one row taller", [&](auto& m) { set16le(m, 14, static_cast<uint32_t>(h + 1)); });
    if (!packets.empty()) {
      // The longest packet, 128, must reach past the last pixel.
      EXPECT_LT(packets.back().left, 128u) << file;
      edit("with the last packet's count past the end",
           [&](auto& m) { m[packets.back().at] = static_cast<uint8_t>(m[packets.back().at] | 0x7F); });
      out.back().decodesAsTheOriginal = true;
    }
  } else if (endsWith(file, ".pcx")) {
    const size_t w = (b[8] | b[9] << 8) + 1u, h = (b[10] | b[11] << 8) + 1u;
    const std::vector<Packet> runs = pcxRuns(b, w * h);
    EXPECT_LT(runs.back().left, 63u) << file;  // a run of 63 reaches past the end
    cut("in the header", 64);
    cut("after the header", 128);
    cut("before the palette", b.size() - 769);
    cut("in the middle of the stream", (128 + b.size() - 769) / 2);
    edit("with enlarged dimensions", [](auto& m) { set16le(m, 8, 0xFFFF), set16le(m, 10, 0xFFFF); });
    edit("one row taller", [&](auto& m) { set16le(m, 10, static_cast<uint32_t>(h)); });
    edit("with the last run's count past the end", [&](auto& m) { m[runs.back().at] = 0xFF; });
    out.back().decodesAsTheOriginal = true;
  } else {  // SGI
    const bool rle = b[2] == 1;
    const size_t x = b[6] << 8 | b[7], y = b[8] << 8 | b[9], z = b[10] << 8 | b[11];
    cut("in the header", 200);
    cut("after the header", 512);
    if (rle) {
      cut("in the row tables", 512 + 4 * y * z);
      edit("with a row offset past the end", [&](auto& m) { set32be(m, 512 + 4 * (y * z - 1), 0xFFFFFF00u); });
      edit("with a row length past the end", [&](auto& m) { set32be(m, 512 + 4 * y * z, 0x7FFFFFFFu); });
      edit("with a row length past its buffer", [&](auto& m) {
        set32be(m, 512, 0);
        set32be(m, 512 + 4 * y * z, static_cast<uint32_t>(x * 256 + 1));
      });
      edit("with a run count past the width", [&](auto& m) {
        const size_t row = m[512] << 24 | m[513] << 16 | m[514] << 8 | m[515];
        m[row] = 0xFF;
        m[row + 1 + 127] = 0x7F;  // past any row of 128
      });
    }
    cut("in the middle of the data", b.size() / 2);
    edit("with enlarged dimensions", [](auto& m) { set16be(m, 6, 0x2000), set16be(m, 8, 0x2000); });
    edit("one column wider", [&](auto& m) { set16be(m, 6, static_cast<uint32_t>(x + 1)); });
  }
  return out;
}

TEST_F(HostileImageTest, DamagedCopiesOfValidFilesAreRefused) {
  REQUIRE_PEER_IMAGES();
  for (const char* file : {"200x32_rgb_bl_raw.tga", "200x32_rgba_bl_rle.tga", "rgb32rle.tga", "tga_id_field.tga",
                           "odd_stride.pcx", "hopper.sgi", "hopper.rgb", "transparent.sgi"}) {
    for (const auto& m : mutationsOf(file)) {
      SCOPED_TRACE(m.name);
      const std::string ext = std::string(file).substr(std::string(file).rfind('.'));
      const std::string path = dir.file("mutant" + ext);
      writeFile(path, m.bytes);
      if (!m.decodesAsTheOriginal) {
        expectRefused(path);
        continue;
      }
      const int original = loadImage(valid(file).c_str(), kFromFile);
      const int mutant = loadImage(path.c_str(), kFromFile);
      ASSERT_GE(original, 0);
      ASSERT_GE(mutant, 0);
      EXPECT_EQ(imagetest::pixelsOf(mutant), imagetest::pixelsOf(original));
      freeImage(mutant);
      freeImage(original);
      imageCount = first;
    }
  }
}

}  // namespace
