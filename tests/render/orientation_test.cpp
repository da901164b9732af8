// The orientation rules on real pixels: Mesa draws through SDL's offscreen
// driver, the frame is read back, and the marked corner of a texture must
// land where each rule says.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/archive.h"
#include "platform/win.h"
#include "render/billboard.h"
#include "render/camera.h"
#include "render/skybox.h"
#include "shell/window.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_support.h"
#include "art/image_writers.h"
#include "tools/lib/pack.h"

namespace {

using rendertest::makeImage;
using rendertest::Rgb;

enum class Mark { kRed, kBlue, kGreen, kBlack };

class OrientationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setPlatform(nullptr);
    ok_ = createDemoWindow(kDemoWindowed, "Kelvra") == 0;
  }
  static void TearDownTestSuite() { destroyDemoWindow(); }

  void SetUp() override {
    if (!ok_) {
      // CI machines always have Mesa's software GL: there a missing context
      // is a fault to report, not a reason to skip.
      const char* ci = std::getenv("CI");
      if (ci && *ci) FAIL() << "no offscreen GL context (CI is set, where one is always expected)";
      GTEST_SKIP() << "no offscreen GL context";
    }
    lastBoundTexture = -1;
    qgl.glClearColor(0, 0, 0, 1);
    qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qgl.glDisable(GL_BLEND);
    qgl.glDisable(GL_DEPTH_TEST);
    qgl.glDepthMask(GL_TRUE);
    qgl.glEnable(GL_TEXTURE_2D);
  }

  // 64x64, blue with a red top-left quadrant (top = first stored row).
  static int markedImage() {
    const int id = makeImage(64, 64, 1, [](int x, int y) {
      return x < 32 && y < 32 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
    });
    uploadImage(id);
    return id;
  }

  static CameraContext* camera(float targetZ, float roll = 0) {
    CameraContext* c = cameraNew(kCameraLookAt);
    cameraSetPerspective(c, 90.0f, 1.3333334f);
    cameraSetRoll(c, roll);
    cameraSetPosition(c, 0, 0, 0);
    cameraSetTarget(c, 0, 0, targetZ);
    applyProjection(c);
    applyView(c);
    return c;
  }

  // Pixel at (x, y) counted from the top-left of the window.
  static Rgb pixel(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    qgl.glReadPixels(x, static_cast<int>(demoHeight) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
  }
  static Mark mark(Rgb c) {
    if (c.r > 200 && c.g < 60 && c.b < 60) return Mark::kRed;
    if (c.b > 200 && c.r < 60 && c.g < 60) return Mark::kBlue;
    if (c.g > 200 && c.r < 60 && c.b < 60) return Mark::kGreen;
    return Mark::kBlack;
  }
  // Which quadrants show red, for a square picture centred on the window
  // and `across` pixels wide; each is sampled at its middle.
  static std::string redQuadrant(int across) {
    const int cx = static_cast<int>(demoWidth) / 2, cy = static_cast<int>(demoHeight) / 2, d = across / 4;
    std::string found;
    const struct {
      const char* name;
      int x, y;
    } quads[] = {{"top-left", cx - d, cy - d}, {"top-right", cx + d, cy - d},
                 {"bottom-left", cx - d, cy + d}, {"bottom-right", cx + d, cy + d}};
    for (const auto& q : quads) {
      Mark m = mark(pixel(q.x, q.y));
      if (m == Mark::kRed) found += (found.empty() ? "" : " ") + std::string(q.name);
      else if (m != Mark::kBlue) return std::string("nothing drawn at ") + q.name;
    }
    return found;
  }

  static bool ok_;
};

bool OrientationTest::ok_ = false;

TEST_F(OrientationTest, CameraTowardPlusZShowsWorldPlusXOnTheLeft) {
  CameraContext* cam = camera(250);
  // A green block at world x = +30..+40, 50 units ahead: 6 pixels a unit.
  qgl.glDisable(GL_TEXTURE_2D);
  qgl.glColor4f(0, 1, 0, 1);
  qgl.glBegin(GL_QUADS);
  qgl.glVertex3f(30, -5, 50);
  qgl.glVertex3f(40, -5, 50);
  qgl.glVertex3f(40, 5, 50);
  qgl.glVertex3f(30, 5, 50);
  qgl.glEnd();
  EXPECT_EQ(mark(pixel(400 - 35 * 6, 300)), Mark::kGreen);
  EXPECT_EQ(mark(pixel(400 + 35 * 6, 300)), Mark::kBlack);
  // And +y is up: the same block raised is found above the centre.
  qgl.glClear(GL_COLOR_BUFFER_BIT);
  qgl.glBegin(GL_QUADS);
  qgl.glVertex3f(-5, 30, 50);
  qgl.glVertex3f(5, 30, 50);
  qgl.glVertex3f(5, 40, 50);
  qgl.glVertex3f(-5, 40, 50);
  qgl.glEnd();
  EXPECT_EQ(mark(pixel(400, 300 - 35 * 6)), Mark::kGreen);
  cameraFree(cam);
}

TEST_F(OrientationTest, SpritesReadUnmirroredTowardPlusZAndTurnedTowardMinusZ) {
  struct Case {
    const char* what;
    float targetZ;
    bool turn;
    const char* red;
  };
  const Case cases[] = {
      {"toward +z, unturned", 250, false, "top-left"},
      {"toward -z, turned 180 degrees about y", -250, true, "top-left"},
      {"toward -z, unturned: mirrored", -250, false, "top-right"},
  };
  const int id = markedImage();
  Sprite s;
  initSprite(&s, id);
  for (const Case& c : cases) {
    qgl.glClear(GL_COLOR_BUFFER_BIT);
    CameraContext* cam = camera(c.targetZ);
    qgl.glPushMatrix();
    qgl.glTranslatef(0, 0, c.targetZ > 0 ? 50 : -50);
    if (c.turn) qgl.glRotatef(180, 0, 1, 0);
    drawSprite(&s, 1, 0, 0, 0, 0, 0, 1, 1, 0);
    qgl.glPopMatrix();
    // 64 units at distance 50: 384 pixels across.
    EXPECT_EQ(redQuadrant(384), c.red) << c.what;
    cameraFree(cam);
  }
}

TEST_F(OrientationTest, BillboardsShowTheirTextureUprightAndUnmirrored) {
  struct Case {
    const char* what;
    float targetZ, roll;
  };
  const Case cases[] = {{"toward +z", 250, 0}, {"toward -z", -250, 0}, {"rolled camera", 250, 90}};
  const int id = markedImage();
  std::vector<int32_t> images = {id};
  BillboardSet* set = createBillboardSet(1, 32);
  ASSERT_NE(set, nullptr);
  set->images = images.data();
  set->imageCount = 1;
  set->items[0].active = 1;
  setBillboardColour(set, 0, 1, 1, 1, 1);
  for (const Case& c : cases) {
    qgl.glClear(GL_COLOR_BUFFER_BIT);
    CameraContext* cam = camera(c.targetZ, c.roll);
    setBillboardPosition(set, 0, 0, 0, c.targetZ > 0 ? 50 : -50);
    drawBillboards(set);
    EXPECT_EQ(redQuadrant(384), "top-left") << c.what;
    cameraFree(cam);
  }
  qgl.glDepthMask(GL_TRUE);
}

TEST_F(OrientationTest, SkyboxAtHalfAlphaAddsHalfItsColour) {
  TempDir dir;
  std::vector<uint8_t> grey(16 * 16 * 3, 200);
  std::string error;
  const std::string file = dir.file("data.dat");
  ASSERT_TRUE(writePack({{"sky.tga", encodeTga(16, 16, 3, grey.data(), false)}}, file, &error)) << error;
  archiveFileName = file.c_str();
  ASSERT_EQ(openArchive(), 0);
  Skybox* sky = createSkybox("sky.tga", kSkyboxPcx, kSkyboxOneImage, kFromArchive);
  ASSERT_NE(sky, nullptr);
  ASSERT_GE(sky->faces[0].image, 0);
  uploadSkybox(sky);
  CameraContext* cam = camera(250);
  qgl.glEnable(GL_BLEND);
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  qgl.glColor4f(1, 1, 1, 0.5f);
  // Every direction shows a face; each pass adds half of 200.
  const int expected[] = {100, 200};
  for (int pass : expected) {
    drawSkybox(sky, cam);
    for (auto [x, y] : {std::pair{400, 300}, std::pair{10, 10}, std::pair{790, 590}}) {
      Rgb c = pixel(x, y);
      EXPECT_NEAR(c.r, pass, 10) << x << "," << y;
      EXPECT_NEAR(c.g, pass, 10) << x << "," << y;
    }
  }
  freeSkybox(sky);
  cameraFree(cam);
}

}  // namespace
