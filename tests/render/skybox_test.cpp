// The skybox on the recorded calls: face names, one image or six, what a
// face that failed to load is spared, and depth writes on after the draw.
#include <gtest/gtest.h>

#include <array>

#include "assets/archive.h"
#include "render/skybox.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"
#include "art/image_writers.h"
#include "tools/lib/pack.h"

namespace {

using rendertest::lines;
using rendertest::RecordedTest;
using Lines = std::vector<std::string>;

// Face order used by every test: index f names sky->faces[f], so "up" is index 4, and facePaths
// lists the paths in this same order.
const char* const kSuffixes[6] = {"rt", "lf", "bk", "ft", "up", "dn"};

// Builds a 2x2 image file: TGA when the path contains ".tga", PCX for any other path, so
// "stars.pcx" and "other.pcx" both come out as PCX.
std::vector<uint8_t> tinyImage(const std::string& path) {
  // Four pixels of three bytes each: red, green, blue, white.
  const uint8_t rgb[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  if (path.find(".tga") != std::string::npos) return encodeTga(2, 2, 3, rgb, false);
  // PCX stores palette indices, and pixel i uses entry i, so the 768-byte palette (256 entries of
  // three bytes) gets the four colours in its first 12 bytes and zeros after them.
  const uint8_t indices[4] = {0, 1, 2, 3};
  std::vector<uint8_t> palette(768, 0);
  for (int i = 0; i < 12; ++i) palette[i] = rgb[i];
  return encodePcx(2, 2, indices, palette.data());
}

// Each test gets its own temporary directory, which outlives every archive and face file written
// into it during the test.
class SkyboxTest : public RecordedTest {
 protected:
  // An archive holding a 2x2 picture for each path, opened as the demo's.
  void useArchive(const std::vector<std::string>& paths) {
    std::vector<PackFile> files;
    for (const auto& p : paths) files.push_back({p, tinyImage(p)});
    std::string error;
    // Every call writes the same "data.dat", so a second call in one test replaces the first
    // archive.
    archiveName_ = dir_.file("data.dat");
    ASSERT_TRUE(writePack(files, archiveName_, &error)) << error;
    // archiveFileName keeps the pointer from c_str(), so archiveName_ must stay unchanged while
    // the archive is in use; as a member it lives as long as the test.
    archiveFileName = archiveName_.c_str();
    ASSERT_EQ(openArchive(), 0);
  }
  // Suffixes are appended with no separator: "sky/night" and ".tga" give "sky/nightrt.tga",
  // "sky/nightlf.tga" and so on.
  static std::vector<std::string> facePaths(const std::string& base, const std::string& ext) {
    std::vector<std::string> out;
    for (const char* s : kSuffixes) out.push_back(base + s + ext);
    return out;
  }
  TempDir dir_;
  std::string archiveName_;
};

// A null base path gives no skybox in either mode and takes no image slot, and upload, draw and
// free all take a null skybox without issuing a GL call.
TEST_F(SkyboxTest, NullBasePathMakesNothingAndLoadsNothing) {
  const int before = imageCount;
  EXPECT_EQ(createSkybox(nullptr, kSkyboxPcx, kSkyboxSixImages, kFromArchive), nullptr);
  EXPECT_EQ(createSkybox(nullptr, kSkyboxPcx, kSkyboxOneImage, kFromArchive), nullptr);
  EXPECT_EQ(imageCount, before);
  uploadSkybox(nullptr);
  CameraContext* cam = cameraNew(kCameraLookAt);
  drawSkybox(nullptr, cam);
  freeSkybox(nullptr);
  EXPECT_TRUE(rec.calls().empty());
  cameraFree(cam);
}

TEST_F(SkyboxTest, SeparateFacesAreNamedFromTheBaseAndTheFormatCode) {
  struct Case {
    int formatCode;
    const char* ext;
    int fromArchive;
  };
  // Both format codes are read from the archive, and TGA is also read once from plain files, so
  // the fromArchive flag is seen to change where the faces come from.
  const Case cases[] = {{kSkyboxPcx, ".pcx", kFromArchive}, {kSkyboxTga, ".tga", kFromArchive}, {kSkyboxTga, ".tga", kFromFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext + std::string(c.fromArchive ? " from the archive" : " from files"));
    // Reset on each pass; for plain files it becomes a path inside the temporary directory, and
    // the image names are then expected to be that full path.
    std::string base = "sky/night";
    if (c.fromArchive) {
      useArchive(facePaths(base, c.ext));
    } else {
      // fromArchive 0 reaches loadImage unchanged: the faces are plain files.
      base = dir_.file("night");
      for (const auto& p : facePaths(base, c.ext)) writeFile(p, tinyImage(p));
    }
    // kSkyboxSixImages loads one image per suffix, named from base, suffix and the extension that
    // the format code selects.
    Skybox* sky = createSkybox(base.c_str(), c.formatCode, kSkyboxSixImages, c.fromArchive);
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(sky->separateFaces, 0);
    const auto expected = facePaths(base, c.ext);
    for (int f = 0; f < 6; ++f) {
      const int id = sky->faces[f].image;
      ASSERT_GE(id, 0) << expected[f];
      // Each image's name must be its own face path, so a face given the wrong suffix fails here.
      EXPECT_EQ(std::string(imageTable[id]->name), expected[f]);
      if (f > 0) {
        EXPECT_EQ(id, sky->faces[f - 1].image + 1);  // loaded in face order
      }
      // Flags 1: linear without mipmaps, repeating, replacing.
      EXPECT_EQ(imageTable[id]->filter, static_cast<GLenum>(GL_LINEAR));
      EXPECT_EQ(imageTable[id]->wrap, static_cast<GLenum>(GL_REPEAT));
      EXPECT_EQ(imageTable[id]->envMode, static_cast<GLenum>(GL_REPLACE));
    }
    freeSkybox(sky);
  }
}

// Codes outside the known ones still give a skybox, but no image is loaded; the draw then issues
// no quad, yet still brackets itself with the two depth-mask calls.
TEST_F(SkyboxTest, UnknownFormatCodeLoadsNothingAndStillLeavesDepthWritesOn) {
  const int before = imageCount;
  CameraContext* cam = cameraNew(kCameraLookAt);
  for (int code : {0, 24, 64, -8}) {
    SCOPED_TRACE(code);
    Skybox* sky = createSkybox("sky/night", code, kSkyboxSixImages, kFromArchive);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(imageCount, before);
    uploadSkybox(sky);
    // Cleared after the upload, so only the draw's calls are checked.
    rec.clear();
    drawSkybox(sky, cam);
    EXPECT_EQ(rec.count("glBegin"), 0u);
    // Guards the front() and back() calls below, which need a non-empty recording.
    ASSERT_FALSE(rec.calls().empty());
    EXPECT_EQ(lines(rec).front(), "glDepthMask(GL_FALSE)");
    EXPECT_EQ(lines(rec).back(), "glDepthMask(GL_TRUE)");
    freeSkybox(sky);
  }
  cameraFree(cam);
}

// Checks each face's four corner indices into sky->vertices, and that after the (x, y, z) -> (x,
// z, -y) turn made by drawSkybox's glRotatef(270, 1, 0, 0) the face centre lies on one axis at
// ±10. Face 0 uses corners 2, 1, 0, 3, all with y = -10; once turned they all have z = +10 while x
// and y average 0, which gives axis 2, sign +1.
TEST_F(SkyboxTest, FaceTableAndTheDrawTimeRotation) {
  useArchive({"stars.pcx"});
  Skybox* sky = createSkybox("stars.pcx", kSkyboxPcx, kSkyboxOneImage, kFromArchive);
  ASSERT_NE(sky, nullptr);
  struct Face {
    std::array<int32_t, 4> corners;
    int axis;    // 0 x, 1 y, 2 z: the side the face ends up on
    float sign;  // after (x, y, z) -> (x, z, -y)
  };
  const Face faces[6] = {{{2, 1, 0, 3}, 2, +1}, {{5, 6, 7, 4}, 2, -1}, {{6, 2, 3, 7}, 0, -1},
                         {{1, 5, 4, 0}, 0, +1}, {{0, 4, 7, 3}, 1, +1}, {{2, 6, 5, 1}, 1, -1}};
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(kSuffixes[f]);
    const SkyboxFace& face = sky->faces[f];
    float centre[3] = {0, 0, 0};
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(face.corners[c], faces[f].corners[c]);
      const float* v = sky->vertices[face.corners[c]];
      const float turned[3] = {v[0], v[2], -v[1]};
      for (int k = 0; k < 3; ++k) centre[k] += turned[k] / 4;
    }
    // Exact equality holds because every coordinate is ±10 and the quarter sums are exact in
    // float.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(centre[k], k == faces[f].axis ? 10 * faces[f].sign : 0.0f) << k;
    // Every face maps its corners to s = 1, 0, 0, 1 and t = 1, 1, 0, 0, the same order as the
    // glTexCoord2f calls expected in the draw test.
    EXPECT_EQ((std::array<float, 4>{face.s[0], face.s[1], face.s[2], face.s[3]}), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ((std::array<float, 4>{face.t[0], face.t[1], face.t[2], face.t[3]}), (std::array<float, 4>{1, 1, 0, 0}));
  }
  freeSkybox(sky);
}

TEST_F(SkyboxTest, SingleImageIsLoadedUploadedBoundAndFreedOnce) {
  useArchive({"skybox/stars/stars.pcx"});
  const int before = imageCount;
  Skybox* sky = createSkybox("skybox/stars/stars.pcx", kSkyboxTga, kSkyboxOneImage, kFromArchive);  // the code is not used
  ASSERT_NE(sky, nullptr);
  // Only one image is loaded, and all six faces share it.
  EXPECT_EQ(imageCount, before + 1);
  const int id = sky->faces[0].image;
  for (const auto& face : sky->faces) EXPECT_EQ(face.image, id);
  EXPECT_EQ(imageTable[id]->filter, static_cast<GLenum>(GL_LINEAR));

  uploadSkybox(sky);
  // One glGenTextures call: the shared image is uploaded once, not once per face.
  EXPECT_EQ(rec.count("glGenTextures"), 1u);
  const GLuint texture = imageTable[id]->textureName;

  CameraContext* cam = cameraNew(kCameraLookAt);
  cameraSetPosition(cam, 1, 2, 3);
  cam->offset[0] = 100;  // the cube follows the eye that was set, not the offset
  rec.clear();
  drawSkybox(sky, cam);
  // The whole draw sequence: depth writes off, the cube moved to the eye and turned, a single
  // texture-mode call and bind for all faces, six quads, the pop, then depth writes on.
  Lines expected = {"glDepthMask(GL_FALSE)",
                    "glMatrixMode(GL_MODELVIEW)",
                    "glPushMatrix()",
                    "glTranslatef(1, 2, 3)",
                    "glRotatef(270, 1, 0, 0)",
                    "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE)",
                    "glBindTexture(GL_TEXTURE_2D, " + std::to_string(texture) + ")"};
  // The eight cube corners as the recorder prints them, indexed by the face table's corner
  // numbers.
  const char* vertices[8] = {"{10, -10, 10}", "{10, -10, -10}", "{-10, -10, -10}", "{-10, -10, 10}",
                             "{10, 10, 10}",  "{10, 10, -10}",  "{-10, 10, -10}",  "{-10, 10, 10}"};
  const char* tex[4] = {"glTexCoord2f(1, 1)", "glTexCoord2f(0, 1)", "glTexCoord2f(0, 0)", "glTexCoord2f(1, 0)"};
  for (const auto& face : sky->faces) {
    expected.push_back("glBegin(GL_QUADS)");
    for (int c = 0; c < 4; ++c) {
      expected.push_back(tex[c]);
      expected.push_back(std::string("glVertex3fv(") + vertices[face.corners[c]] + ")");
    }
    expected.push_back("glEnd()");
  }
  expected.push_back("glPopMatrix()");
  expected.push_back("glDepthMask(GL_TRUE)");
  EXPECT_EQ(lines(rec), expected);

  freeSkybox(sky);
  // After freeSkybox the shared image's table slot is empty.
  EXPECT_EQ(imageTable[id], nullptr);
  cameraFree(cam);
}

// Six images give six uploads and six binds per draw; the draw always ends with depth writes on,
// whether the mask was on or off beforehand.
TEST_F(SkyboxTest, SeparateFacesBindEachFaceAndLeaveDepthWritesOn) {
  useArchive(facePaths("sky/night", ".tga"));
  Skybox* sky = createSkybox("sky/night", kSkyboxTga, kSkyboxSixImages, kFromArchive);
  ASSERT_NE(sky, nullptr);
  uploadSkybox(sky);
  EXPECT_EQ(rec.count("glGenTextures"), 6u);
  CameraContext* cam = cameraNew(kCameraLookAt);
  for (GLboolean before : {GL_TRUE, GL_FALSE}) {
    // Set before the clear, so this call is not part of the checked recording.
    qgl.glDepthMask(before);
    rec.clear();
    drawSkybox(sky, cam);
    EXPECT_EQ(rec.count("glBindTexture"), 6u);  // six textures, none cached twice
    EXPECT_EQ(rec.count("glBegin"), 6u);
    EXPECT_EQ(rec.calls().front().text, "glDepthMask(GL_FALSE)");
    EXPECT_EQ(rec.calls().back().text, "glDepthMask(GL_TRUE)");
  }
  freeSkybox(sky);
  cameraFree(cam);
}

TEST_F(SkyboxTest, AFaceThatFailedToLoadIsLeftOutEverywhere) {
  auto paths = facePaths("sky/night", ".tga");
  paths.erase(paths.begin() + 4);  // no "up" face in the archive
  useArchive(paths);
  Skybox* sky = createSkybox("sky/night", kSkyboxTga, kSkyboxSixImages, kFromArchive);
  ASSERT_NE(sky, nullptr);
  // A face whose file is missing keeps a negative image id, and upload, draw and free skip it,
  // which leaves five textures, five binds and five quads.
  EXPECT_LT(sky->faces[4].image, 0);
  uploadSkybox(sky);
  EXPECT_EQ(rec.count("glGenTextures"), 5u);
  CameraContext* cam = cameraNew(kCameraLookAt);
  rec.clear();
  drawSkybox(sky, cam);
  EXPECT_EQ(rec.count("glBindTexture"), 5u);
  EXPECT_EQ(rec.count("glBegin"), 5u);
  EXPECT_EQ(rec.calls().back().text, "glDepthMask(GL_TRUE)");
  // The ids are copied before freeSkybox, so sky is not read after it is freed.
  std::vector<int> loaded;
  for (int f : {0, 1, 2, 3, 5}) loaded.push_back(sky->faces[f].image);
  freeSkybox(sky);
  for (int id : loaded) EXPECT_EQ(imageTable[id], nullptr);
  cameraFree(cam);
}

// The archive lacks the requested path, so the single image fails to load: nothing is uploaded,
// bound or drawn, but the depth-mask bracket still closes with writes on.
TEST_F(SkyboxTest, AFailedSingleImageDrawsNoFaces) {
  useArchive({"other.pcx"});
  Skybox* sky = createSkybox("skybox/stars/stars.pcx", kSkyboxPcx, kSkyboxOneImage, kFromArchive);
  ASSERT_NE(sky, nullptr);
  EXPECT_LT(sky->faces[0].image, 0);
  uploadSkybox(sky);
  CameraContext* cam = cameraNew(kCameraLookAt);
  drawSkybox(sky, cam);
  EXPECT_EQ(rec.count("glGenTextures"), 0u);
  EXPECT_EQ(rec.count("glBindTexture"), 0u);
  EXPECT_EQ(rec.count("glBegin"), 0u);
  EXPECT_EQ(rec.calls().back().text, "glDepthMask(GL_TRUE)");
  freeSkybox(sky);
  cameraFree(cam);
}

}  // namespace
