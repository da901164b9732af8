// The screen map and the finishing of each frame: the GL binding's mapped
// entries, the black bars and the scaled-up presentation. Everything here
// talks to the real GL, never through the dispatch table.
#include "platform/screen_map.h"

#include "platform/untraced_gl.h"

#include <cstdint>

namespace {

ScreenMap g_map{kPictureWidth, kPictureHeight, 0, 0, kPictureWidth, kPictureHeight};
bool g_scaled = false;
bool g_held = false;
ScreenMap g_shown = g_map;
GLuint g_texture = 0;
// The program's last viewport, in picture pixels.
GLint g_viewport[4] = {0, 0, kPictureWidth, kPictureHeight};

// The scaled-up picture's texture: GL 1.1 wants powers of two.
constexpr int kTextureSize = 1024;

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// An edge at picture coordinate a, on an axis the map makes `size` long from
// `picture` long; rounded to the nearest pixel.
int64_t edge(int64_t a, int64_t size, int64_t picture) { return floorDiv(2 * a * size + picture, 2 * picture); }

int clampInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// Clears the parts of the drawable outside `shown` to black.
void paintBars(const ScreenMap& shown) {
  const int dw = shown.drawableW, dh = shown.drawableH;
  if (shown.x <= 0 && shown.y <= 0 && shown.x + shown.w >= dw && shown.y + shown.h >= dh) return;
  const int bars[4][4] = {
      {0, 0, shown.x, dh},                                         // left
      {shown.x + shown.w, 0, dw - (shown.x + shown.w), dh},        // right
      {shown.x, 0, shown.w, shown.y},                              // bottom
      {shown.x, shown.y + shown.h, shown.w, dh - (shown.y + shown.h)}  // top
  };
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  glEnable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (const auto& b : bars) {
    if (b[2] <= 0 || b[3] <= 0) continue;
    glScissor(b[0], b[1], b[2], b[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glPopAttrib();
}

// Copies the 800 x 600 picture from the drawable's lower-left corner into a
// texture and draws it over `shown` with one quad.
void drawScaledUp(const ScreenMap& shown) {
  beginUntracedDrawing(shown.x, shown.y, shown.w, shown.h);
  if (!g_texture) {
    g_texture = makeCopyTexture(kTextureSize);
  } else {
    glBindTexture(GL_TEXTURE_2D, g_texture);
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kPictureWidth, kPictureHeight);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const float s = static_cast<float>(kPictureWidth) / kTextureSize;
  const float t = static_cast<float>(kPictureHeight) / kTextureSize;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(-1, -1);
  glTexCoord2f(s, 0), glVertex2f(1, -1);
  glTexCoord2f(s, t), glVertex2f(1, 1);
  glTexCoord2f(0, t), glVertex2f(-1, 1);
  glEnd();
  endUntracedDrawing();
}

}  // namespace

ScreenMap fitPicture(int drawableW, int drawableH, int pictureW, int pictureH) {
  ScreenMap m{drawableW, drawableH, 0, 0, 0, 0};
  if (drawableW <= 0 || drawableH <= 0 || pictureW <= 0 || pictureH <= 0) return m;
  const int64_t dw = drawableW, dh = drawableH, pw = pictureW, ph = pictureH;
  if (dw * ph >= dh * pw) {  // wider than the picture: bars left and right
    m.h = drawableH;
    m.w = static_cast<int>((2 * dh * pw + ph) / (2 * ph));
    if (m.w > drawableW) m.w = drawableW;
  } else {  // taller: bars above and below
    m.w = drawableW;
    m.h = static_cast<int>((2 * dw * ph + pw) / (2 * pw));
    if (m.h > drawableH) m.h = drawableH;
  }
  m.x = (drawableW - m.w) / 2;
  m.y = (drawableH - m.h) / 2;
  return m;
}

void setScreenMap(const ScreenMap& map) { g_map = map; }
const ScreenMap& screenMap() { return g_map; }

bool screenMapIsIdentity() {
  return g_map.x == 0 && g_map.y == 0 && g_map.w == kPictureWidth && g_map.h == kPictureHeight;
}

void mapPictureRect(int x, int y, int w, int h, int out[4]) {
  const int64_t x0 = edge(x, g_map.w, kPictureWidth), y0 = edge(y, g_map.h, kPictureHeight);
  const int64_t x1 = edge(static_cast<int64_t>(x) + w, g_map.w, kPictureWidth);
  const int64_t y1 = edge(static_cast<int64_t>(y) + h, g_map.h, kPictureHeight);
  out[0] = clampInt(g_map.x + x0);
  out[1] = clampInt(g_map.y + y0);
  out[2] = clampInt(x1 - x0);
  out[3] = clampInt(y1 - y0);
}

void setScaledPresentation(bool scaled, const ScreenMap& shown) {
  g_scaled = scaled;
  g_shown = shown;
}
bool scaledPresentation() { return g_scaled; }
ScreenMap shownPicture() { return g_scaled ? g_shown : g_map; }

void holdPresentation(bool held) { g_held = held; }

void presentPicture() {
  if (g_held) return;
  if (g_scaled) {
    drawScaledUp(g_shown);
    paintBars(g_shown);
  } else {
    paintBars(g_map);
  }
}

void reapplyViewport() { screen_gl::viewport(g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]); }

void releasePresentation() {
  if (g_texture) glDeleteTextures(1, &g_texture);
  g_texture = 0;
}

namespace screen_gl {

void viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  g_viewport[0] = x, g_viewport[1] = y, g_viewport[2] = w, g_viewport[3] = h;
  if (screenMapIsIdentity()) return glViewport(x, y, w, h);
  int r[4];
  mapPictureRect(x, y, w, h, r);
  glViewport(r[0], r[1], r[2] < 0 ? 0 : r[2], r[3] < 0 ? 0 : r[3]);
}

void clear(GLbitfield mask) {
  if (screenMapIsIdentity()) return glClear(mask);
  glPushAttrib(GL_SCISSOR_BIT);
  glScissor(g_map.x, g_map.y, g_map.w, g_map.h);
  glEnable(GL_SCISSOR_TEST);
  glClear(mask);
  glPopAttrib();
}

void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
  if (screenMapIsIdentity()) return glReadPixels(x, y, w, h, format, type, pixels);
  int r[4];
  mapPictureRect(x, y, 0, 0, r);
  glReadPixels(r[0], r[1], w, h, format, type, pixels);
}

}  // namespace screen_gl
