// The screen map on a real GL context (SDL's offscreen driver, Mesa): the
// program's 800 x 600 picture lands in the centred rectangle, the bars stay
// black whatever the clear colour, and the identity map changes nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/qgl.h"
#include "platform/screen_map.h"

namespace {

TEST(FitPictureTest, CentresTheLargestFourByThreeRectangle) {
  struct Case {
    int dw, dh;
    int x, y, w, h;
  };
  // Each expected rectangle follows from a 4:3 fit. 1920 x 1080 is limited by height: w = 1080 x
  // 4/3 = 1440 and x = (1920 - 1440) / 2 = 240. 1080 x 1920 is limited by width: h = 1080 x 3/4 =
  // 810 and y = (1920 - 810) / 2 = 555. 2560 x 1600 gives w = 2133, leaving 427 spare columns,
  // split 213 on the left and 214 on the right.
  const Case cases[] = {
      {800, 600, 0, 0, 800, 600},       // the picture's own size
      {1920, 1080, 240, 0, 1440, 1080},  // pillarbox
      {1080, 1920, 0, 555, 1080, 810},   // letterbox
      {1024, 768, 0, 0, 1024, 768},     // same aspect, larger
      {2560, 1600, 213, 0, 2133, 1600},  // odd bar: the extra pixel goes right
      {801, 600, 0, 0, 800, 600},       // one pixel too wide
      {1, 1, 0, 0, 1, 1},
      {0, 0, 0, 0, 0, 0},  // minimised
      {-5, 600, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ScreenMap m = fitPicture(c.dw, c.dh);
    // Comparing all six fields as one array reports every wrong field in a single failure. The
    // drawable size must come back as given, even a negative one.
    EXPECT_EQ((std::array<int, 6>{m.drawableW, m.drawableH, m.x, m.y, m.w, m.h}),
              (std::array<int, 6>{c.dw, c.dh, c.x, c.y, c.w, c.h}))
        << c.dw << "x" << c.dh;
  }
}

// The map is set globally. With 1920 x 1080 each picture pixel is 1440 / 800 = 1.8 drawable pixels
// wide, offset by 240.
TEST(FitPictureTest, PictureRectanglesKeepTheirEdgesUnderTheMap) {
  setScreenMap(fitPicture(1920, 1080));
  int whole[4], left[4], right[4];
  mapPictureRect(0, 0, 800, 600, whole);
  mapPictureRect(0, 0, 401, 600, left);
  mapPictureRect(401, 0, 399, 600, right);
  EXPECT_EQ((std::array<int, 4>{whole[0], whole[1], whole[2], whole[3]}), (std::array<int, 4>{240, 0, 1440, 1080}));
  // Picture column 401 lands at 240 + 401 x 1.8 = 961.8. Both rectangles must agree on the pixel
  // this becomes, so no gap or overlap opens between them.
  EXPECT_EQ(left[0] + left[2], right[0]);  // neighbours still meet
  EXPECT_EQ(right[0] + right[2], 1680);
  // The screen map is shared global state, so the identity map is restored for the tests that
  // follow.
  setScreenMap({800, 600, 0, 0, 800, 600});
}

// Each test gets a hidden window on the offscreen driver, with a double-buffered context and a
// 16-bit depth buffer. TearDown undoes the presentation mode and the screen map, so no test
// inherits another's global settings.
class ScreenMapGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  }
  void TearDown() override {
    // The presentation is released while the context still exists, before the context and the
    // window are destroyed.
    releasePresentation();
    setScaledPresentation(false, {800, 600, 0, 0, 800, 600});
    setScreenMap({800, 600, 0, 0, 800, 600});
    if (ctx_) SDL_GL_DeleteContext(ctx_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void open(int w, int h) {
    window_ = SDL_CreateWindow("map", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ctx_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(ctx_, nullptr) << SDL_GetError();
    // The drawable must match the requested size so that pixel coordinates in the tests address
    // the window directly.
    SDL_GL_GetDrawableSize(window_, &w_, &h_);
    ASSERT_EQ(w_, w);
    ASSERT_EQ(h_, h);
  }
  // The whole drawable, bottom row first, RGB.
  std::vector<unsigned char> grab() {
    // Three bytes per pixel with a pack alignment of 1 keeps the rows unpadded, so at() can index
    // with (y x w + x) x 3.
    std::vector<unsigned char> px(static_cast<size_t>(w_) * h_ * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  // Rows come back bottom first, so (0, 0) is the bottom-left pixel and y grows upward.
  std::array<int, 3> at(const std::vector<unsigned char>& px, int x, int y) const {
    size_t i = (static_cast<size_t>(y) * w_ + x) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
  static std::array<int, 4> viewport() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
  }
  // A scene's frame: its viewport, a coloured clear, and a quad over the
  // left half of its picture.
  static void drawFrame() {
    // The viewport and clear go through qgl, so the screen map can move them. The program always
    // asks for the full 800 x 600 picture.
    qgl.glViewport(0, 0, 800, 600);
    qgl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qgl.glMatrixMode(GL_PROJECTION);
    qgl.glLoadIdentity();
    qgl.glMatrixMode(GL_MODELVIEW);
    qgl.glLoadIdentity();
    qgl.glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    // With both matrices identity, the quad covers clip x from -1 to 0. That is picture columns 0
    // to 399 in green, while the rest keeps the red clear.
    qgl.glBegin(GL_QUADS);
    qgl.glVertex3f(-1, -1, 0);
    qgl.glVertex3f(0, -1, 0);
    qgl.glVertex3f(0, 1, 0);
    qgl.glVertex3f(-1, 1, 0);
    qgl.glEnd();
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext ctx_ = nullptr;
  int w_ = 0, h_ = 0;
};

const std::array<int, 3> kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0};

TEST_F(ScreenMapGlTest, IdentityHandsEveryCallItsArguments) {
  open(1024, 768);
  // No map has been set, so odd viewport values pass through untouched.
  qgl.glViewport(3, 5, 17, 19);
  EXPECT_EQ(viewport(), (std::array<int, 4>{3, 5, 17, 19}));
  qgl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  qgl.glClear(GL_COLOR_BUFFER_BIT);  // the whole drawable, as GL does
  presentPicture();
  auto px = grab();
  // The top-right corner lies outside any 800 x 600 area. It is red, so under the identity map the
  // clear is not confined to a picture rectangle.
  EXPECT_EQ(at(px, 1023, 767), kRed);
  unsigned char one[4] = {};
  // Raw gl calls bypass qgl. A scissored clear puts green at exactly (10, 20), and the qgl
  // read-back must address that same pixel.
  glClearColor(0, 1, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(10, 20, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  qgl.glReadPixels(10, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, one);
  EXPECT_EQ(one[1], 255);
}

TEST_F(ScreenMapGlTest, WideScreenGetsThePictureBetweenBlackColumns) {
  open(1920, 1080);
  setScreenMap(fitPicture(1920, 1080));
  drawFrame();
  // The program's viewport of 0, 0, 800, 600 becomes the fitted rectangle.
  EXPECT_EQ(viewport(), (std::array<int, 4>{240, 0, 1440, 1080}));
  presentPicture();
  auto px = grab();
  // Pixels are checked in pairs on either side of each edge. The bar ends at 239 and the picture
  // starts at 240. The green half spans 720 columns and ends at 959. The picture ends at 1679.
  for (int y : {0, 540, 1079}) {
    EXPECT_EQ(at(px, 0, y), kBlack);
    EXPECT_EQ(at(px, 239, y), kBlack) << "the red clear must not reach the bars";
    EXPECT_EQ(at(px, 240, y), kGreen);
    EXPECT_EQ(at(px, 959, y), kGreen);
    EXPECT_EQ(at(px, 960, y), kRed);
    EXPECT_EQ(at(px, 1679, y), kRed);
    EXPECT_EQ(at(px, 1680, y), kBlack);
    EXPECT_EQ(at(px, 1919, y), kBlack);
  }
  // A new map (a resized window) moves the program's last viewport with it.
  setScreenMap(fitPicture(1000, 500));
  reapplyViewport();
  // The 1000 x 500 map is height-limited, so the picture spans columns 166.67 to 833.33. The
  // viewport comes out as 166, 0, 667, 500.
  EXPECT_EQ(viewport(), (std::array<int, 4>{166, 0, 667, 500}));
  setScreenMap(fitPicture(1920, 1080));
  // The 1920 x 1080 map is restored, so the read-backs below address the frame that was drawn.
  reapplyViewport();
  // A read-back's origin is in the picture; its size is the caller's.
  unsigned char one[4] = {};
  // Picture pixel (0, 0) lies in the green half, and (799, 599) lies in the red half at the
  // picture's top right.
  qgl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, one);
  EXPECT_EQ(one[1], 255);
  qgl.glReadPixels(799, 599, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, one);
  EXPECT_EQ(one[0], 255);
  EXPECT_EQ(one[1], 0);
}

TEST_F(ScreenMapGlTest, TallScreenGetsBlackBandsAboveAndBelow) {
  open(1080, 1920);
  setScreenMap(fitPicture(1080, 1920));
  drawFrame();
  presentPicture();
  auto px = grab();
  // The picture occupies drawable rows 555 to 1364, which is 810 rows. Rows 554 and 1365 belong to
  // the black bands.
  EXPECT_EQ(at(px, 540, 554), kBlack);
  EXPECT_EQ(at(px, 540, 555), kRed);
  // Column 10 lies in the left half of the 1080-wide picture, so it is green.
  EXPECT_EQ(at(px, 10, 555), kGreen);
  EXPECT_EQ(at(px, 540, 1364), kRed);
  EXPECT_EQ(at(px, 540, 1365), kBlack);
  EXPECT_EQ(at(px, 540, 0), kBlack);
}

TEST_F(ScreenMapGlTest, ScaledPresentationFillsTheSameRectangleAndKeepsTheProgramsState) {
  open(1920, 1080);
  // Drawn at 800 x 600 in the corner, then scaled up at present.
  setScreenMap({1920, 1080, 0, 0, 800, 600});
  // The picture is drawn at 800 x 600 in the corner and copied into the fitted rectangle when
  // presented. The same columns as in the wide test should therefore show the same colours.
  setScaledPresentation(true, fitPicture(1920, 1080));
  drawFrame();
  presentPicture();
  drawFrame();  // the second frame reuses the texture
  // The program changes state between frames: depth test on, projection selected and translated.
  // Presenting must leave all of it as the program set it.
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glTranslatef(1, 2, 3);
  presentPicture();
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // In column-major order, m[12] is the x translation, which the glTranslatef above set to 1.
  EXPECT_EQ(m[12], 1.0f);
  // The viewport is still the program's 800 x 600 at the origin, not the rectangle used for the
  // scaled copy.
  EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 800, 600}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  auto px = grab();
  // Rows and columns are taken a few pixels inside each edge, where the scaled copy's colours are
  // not mixed across a border.
  for (int y : {2, 540, 1077}) {
    EXPECT_EQ(at(px, 239, y), kBlack);
    EXPECT_EQ(at(px, 245, y), kGreen);
    EXPECT_EQ(at(px, 950, y), kGreen);
    EXPECT_EQ(at(px, 970, y), kRed);
    EXPECT_EQ(at(px, 1675, y), kRed);
    EXPECT_EQ(at(px, 1680, y), kBlack);
  }
}

}  // namespace
