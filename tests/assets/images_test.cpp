// The image table: dispatch by extension, ids, texture parameters, freeing,
// and the upload as recorded calls and as real texels on Mesa.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <cstring>

#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "platform/win.h"
#include "shell/window.h"
#include "tests/assets/image_fixture.h"
#include "art/image_writers.h"

namespace {

using imagetest::ImageTableTest;

std::vector<uint8_t> smallPcx() {
  const uint8_t indices[2] = {1, 2};
  std::vector<uint8_t> palette(768, 0);
  palette[3] = 10, palette[6] = 20;
  return encodePcx(2, 1, indices, palette.data());
}

// A record as a decoder leaves it, with every byte of its pixels set.
int makeRecord(int width, int height, GLenum format, int flags) {
  const int id = newImage();
  if (id < 0) return id;
  ImageRecord* r = imageTable[id];
  const size_t n = static_cast<size_t>(width) * height * (format == GL_RGBA ? 4 : 3);
  r->name = strdup("made");
  r->width = width;
  r->height = height;
  r->pixels = static_cast<uint8_t*>(std::malloc(n));
  for (size_t i = 0; i < n; ++i) r->pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  r->internalFormat = r->pixelFormat = format;
  setTextureParams(id, flags);
  return id;
}

TEST_F(ImageTableTest, TheExtensionPicksTheDecoderBySubstringInOrderPcxTgaSgi) {
  struct Case {
    const char* name;
    int expected;  // >= 0: decoded as PCX (the bytes are a PCX file)
  } cases[] = {
      {"pic.pcx", 0},
      {"pic.tga.pcx", 0},
      {"pic.pcx.tga", 0},               // ".pcx" is looked for first, wherever it is
      {"pic.pcx.sgi", 0},
      {"pic.tga", kImageBadType},       // the TGA decoder reads the PCX bytes: type 1
      {"pic.PCX", kImageUnknownType},   // case-sensitive
      {"picture", kImageUnknownType},   // none of the three: an error, not fromArchive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = loadBytes(c.name, smallPcx());
    if (c.expected >= 0) {
      ASSERT_GE(id, 0);
      EXPECT_EQ(imageTable[id]->width, 2);
      EXPECT_EQ(imageTable[id]->pixelFormat, static_cast<GLenum>(GL_RGB));
    } else {
      EXPECT_EQ(id, c.expected);
    }
  }
  EXPECT_EQ(loadImage("nothing-here", kFromArchive), kImageUnknownType);
}

TEST_F(ImageTableTest, IdsAreConsecutiveAndAFailedDecodeTakesNone) {
  const int a = loadBytes("a.pcx", smallPcx());
  EXPECT_EQ(a, first);
  EXPECT_EQ(loadImage(dir.file("missing.pcx").c_str(), kFromFile), kImageCannotOpen);
  EXPECT_EQ(loadBytes("bad.tga", std::vector<uint8_t>(40, 0)), kImageBadType);
  EXPECT_EQ(loadBytes("short.pcx", std::vector<uint8_t>(100, 0)), kImageDamaged);
  EXPECT_EQ(loadBytes("b.pcx", smallPcx()), first + 1);
  EXPECT_STREQ(imageTable[a]->name, dir.file("a.pcx").c_str());
  EXPECT_EQ(imageCount, first + 2);
}

// The line the demo prints under a texture message: the picture and why.
TEST_F(ImageTableTest, AFailedLoadNamesThePictureAndTheCause) {
  std::filesystem::create_directories(dir.file("folder.pcx"));
  openArchiveOf({{"in.pcx", smallPcx()}});
  struct Case {
    std::string path;
    int fromArchive;
    std::string failure;
  } cases[] = {
      {dir.file("missing.pcx"), 0, dir.file("missing.pcx") + ": No such file or directory"},
      {dir.file("folder.pcx"), 0, dir.file("folder.pcx") + ": is a directory"},
      {"textures/absent.pcx", 1, "textures/absent.pcx: not found in " + archivePath},
      {dir.file("short.pcx"), 0, dir.file("short.pcx") + ": truncated or damaged image data"},
  };
  writeFile(dir.file("short.pcx"), std::vector<uint8_t>(100, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    clearAssetFailure();
    EXPECT_LT(loadImage(c.path.c_str(), c.fromArchive), 0);
    EXPECT_EQ(std::string(assetFailure()), c.failure);
  }
}

TEST_F(ImageTableTest, AFullTableGivesANegativeResult) {
  while (imageCount < kImageTableSize) ASSERT_GE(newImage(), 0);
  EXPECT_EQ(newImage(), kImageTableFull);
  // The decoder frees what it decoded (the sanitizer build checks for leaks).
  EXPECT_EQ(loadBytes("late.pcx", smallPcx()), kImageTableFull);
  EXPECT_EQ(imageCount, kImageTableSize);
}

TEST_F(ImageTableTest, TextureParameterFlags) {
  struct Case {
    int flags;
    GLenum filter, wrap, envMode;
  } cases[] = {
      {0, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT, GL_REPLACE},
      {kTextureLinear, GL_LINEAR, GL_REPEAT, GL_REPLACE},
      {kTextureClamp, GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP, GL_REPLACE},
      {kTextureModulate, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT, GL_MODULATE},
      {kTextureLinear | kTextureModulate, GL_LINEAR, GL_REPEAT, GL_MODULATE},
      {kTextureLinear | kTextureClamp | kTextureModulate, GL_LINEAR, GL_CLAMP, GL_MODULATE},
  };
  const int id = makeRecord(1, 1, GL_RGB, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    setTextureParams(id, c.flags);
    EXPECT_EQ(imageTable[id]->filter, c.filter);
    EXPECT_EQ(imageTable[id]->wrap, c.wrap);
    EXPECT_EQ(imageTable[id]->envMode, c.envMode);
  }
}

TEST_F(ImageTableTest, FreeingClearsTheSlotAndTextureLookupsSkipIt) {
  GlRecorder rec;
  const int a = makeRecord(2, 2, GL_RGBA, 0);
  const int b = makeRecord(2, 2, GL_RGBA, 0);
  const int neverUploaded = makeRecord(2, 2, GL_RGBA, 0);
  uploadImage(a);
  uploadImage(b);
  const GLuint nameB = imageTable[b]->textureName;
  EXPECT_NE(nameB, imageTable[a]->textureName);
  EXPECT_EQ(imageForTexture(nameB), imageTable[b]);
  EXPECT_EQ(imageForTexture(0), nullptr);  // not the record that was never uploaded
  EXPECT_EQ(imageForTexture(nameB + 100), nullptr);

  freeImage(b);
  EXPECT_EQ(imageTable[b], nullptr);
  EXPECT_EQ(imageForTexture(nameB), nullptr);
  EXPECT_EQ(imageCount, neverUploaded + 1);  // ids are not handed out again
  // Ids that name nothing are ignored rather than followed.
  freeImage(b);
  freeImage(-1);
  freeImage(imageCount + 3);
  uploadImage(b);
  setTextureParams(b, kTextureLinear);
  EXPECT_EQ(newImage(), neverUploaded + 1);
}

// The recorded upload: the same calls for every well-aligned image, and the
// unpack alignment switched to 1 and back only around rows that are not a
// multiple of 4 bytes.
TEST_F(ImageTableTest, UploadCalls) {
  struct Case {
    GLenum format;
    int width, height, flags;
    bool realigned;
  } cases[] = {
      {GL_RGB, 4, 2, 0, false},  {GL_RGB, 8, 8, 1, false},  {GL_RGBA, 3, 5, 0, false}, {GL_RGBA, 1, 1, 1, false},
      {GL_RGB, 3, 2, 0, true},   {GL_RGB, 5, 3, 1, true},   {GL_RGB, 2, 2, 0, true},   {GL_RGB, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " flags " + std::to_string(c.flags));
    const int id = makeRecord(c.width, c.height, c.format, c.flags | 2 | 4);
    GlRecorder rec;
    uploadImage(id);
    const ImageRecord& r = *imageTable[id];
    const bool mip = (c.flags & 1) == 0;
    std::vector<std::string> expected = {"glGenTextures",   "glBindTexture",   "glTexParameteri",
                                         "glTexParameteri", "glTexParameteri", "glTexParameteri",
                                         "glTexEnvi"};
    if (c.realigned) expected.push_back("glPixelStorei");
    expected.push_back(mip ? "gluBuild2DMipmaps" : "glTexImage2D");
    if (c.realigned) expected.push_back("glPixelStorei");
    ASSERT_EQ(rec.names(), expected);

    const auto& calls = rec.calls();
    EXPECT_EQ(calls[1].args, (std::vector<double>{GL_TEXTURE_2D, static_cast<double>(r.textureName)}));
    EXPECT_NE(r.textureName, 0u);
    EXPECT_EQ(calls[2].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP}));
    EXPECT_EQ(calls[3].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP}));
    EXPECT_EQ(calls[4].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}));
    EXPECT_EQ(calls[5].args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                                  static_cast<double>(mip ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)}));
    EXPECT_EQ(calls[6].args, (std::vector<double>{GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}));
    const GlCall& upload = calls[c.realigned ? 8 : 7];
    const double f = c.format;
    if (mip) {
      EXPECT_EQ(upload.args, (std::vector<double>{GL_TEXTURE_2D, f, static_cast<double>(c.width),
                                                  static_cast<double>(c.height), f, GL_UNSIGNED_BYTE}));
    } else {
      EXPECT_EQ(upload.args, (std::vector<double>{GL_TEXTURE_2D, 0, f, static_cast<double>(c.width),
                                                  static_cast<double>(c.height), 0, f, GL_UNSIGNED_BYTE}));
    }
    if (c.realigned) {
      EXPECT_EQ(calls[7].args, (std::vector<double>{GL_UNPACK_ALIGNMENT, 1}));
      EXPECT_EQ(calls.back().args, (std::vector<double>{GL_UNPACK_ALIGNMENT, 4}));
    }
  }
}

// On real Mesa: each uploaded image, drawn texel for pixel, reads back as its
// own rows, also when its rows are not a multiple of 4 bytes long.
class UploadOnMesaTest : public ImageTableTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setPlatform(nullptr);
  }
  void TearDown() override {
    destroyDemoWindow();
    ImageTableTest::TearDown();
  }
};

TEST_F(UploadOnMesaTest, TexelsMatchThePixelsForEveryRowLength) {
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  struct Case {
    GLenum format;
    int width, height, flags;
  } cases[] = {
      {GL_RGB, 2, 2, 0},   // mipmapped through GLU, 6-byte rows
      {GL_RGB, 1, 4, 0},   // 3-byte rows
      {GL_RGB, 3, 2, 1},   // glTexImage2D, 9-byte rows
      {GL_RGB, 5, 3, 1},
      {GL_RGB, 4, 2, 1},   // already aligned
      {GL_RGBA, 3, 2, 1},
  };
  GlRecorder rec(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " flags " + std::to_string(c.flags));
    const int id = makeRecord(c.width, c.height, c.format, c.flags);
    uploadImage(id);
    // One texel per pixel: texel centres fall on pixel centres, so the
    // linear filter returns each texel exactly.
    qgl.glViewport(0, 0, c.width, c.height);
    qgl.glMatrixMode(GL_PROJECTION);
    qgl.glLoadIdentity();
    qgl.glMatrixMode(GL_MODELVIEW);
    qgl.glLoadIdentity();
    qgl.glDisable(GL_BLEND);
    qgl.glEnable(GL_TEXTURE_2D);
    qgl.glBegin(GL_QUADS);
    qgl.glTexCoord2f(0, 0);
    qgl.glVertex3f(-1, -1, 0);
    qgl.glTexCoord2f(1, 0);
    qgl.glVertex3f(1, -1, 0);
    qgl.glTexCoord2f(1, 1);
    qgl.glVertex3f(1, 1, 0);
    qgl.glTexCoord2f(0, 1);
    qgl.glVertex3f(-1, 1, 0);
    qgl.glEnd();
    std::vector<uint8_t> read(static_cast<size_t>(c.width) * c.height * 4);
    qgl.glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    const ImageRecord& r = *imageTable[id];
    const int bpp = c.format == GL_RGBA ? 4 : 3;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(read[(y * c.width + x) * 4 + k], r.pixels[(y * c.width + x) * bpp + k])
              << "x " << x << " y " << y << " channel " << k;
  }
}

}  // namespace
