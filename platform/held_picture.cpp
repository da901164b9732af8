// The held picture of a pause, the overlay line drawn over it, and reading
// the drawable for a screenshot.
#include "platform/held_picture.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/screen_map.h"
#include "platform/untraced_gl.h"

namespace {

// Zero means no held texture; g_textureSize and the picture size are reset with it.
GLuint g_texture = 0;
int g_textureSize = 0;           // a power of two, as GL 1.1 wants
int g_pictureW = 0, g_pictureH = 0;  // the copied picture's size in the texture

// Doubles from 1 until it reaches n, stopping at 16384. For example, 800 gives 1024, and n of 1 or
// less gives 1.
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 14)) p <<= 1;
  return p;
}

// Drawing in the drawable's pixels, with the program's state kept aside.
void beginPixelDrawing(int drawableW, int drawableH) {
  // After this, one unit is one drawable pixel, with the origin at the lower left.
  beginUntracedDrawing(0, 0, drawableW, drawableH);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, drawableW, 0, drawableH, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

// The four corners run counter-clockwise from the lower left, inside the caller's
// glBegin(GL_QUADS).
void rect(float x, float y, float w, float h) {
  glVertex2f(x, y);
  glVertex2f(x + w, y);
  glVertex2f(x + w, y + h);
  glVertex2f(x, y + h);
}

// 5 x 7 glyphs, top row first, bit 4 the leftmost pixel.
struct Glyph {
  char c;
  // Each row uses bits 4 to 0 for the columns from left to right; drawOverlayText tests them with
  // 16 >> col.
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {':', {0, 12, 12, 0, 12, 12, 0}},    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'/', {0, 1, 2, 4, 8, 16, 0}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},
};

const Glyph* glyphFor(char c) {
  // Lower case is folded to capitals. Any other character missing from the table yields null.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// A new texture is made only when there is none or the picture's larger side needs a bigger power
// of two; 1280 by 720 needs 2048. Otherwise the existing one is rebound and overwritten.
void holdShownPicture(bool fromFront) {
  const ScreenMap shown = shownPicture();
  if (shown.w <= 0 || shown.h <= 0) return;
  // Saves attribute state, including the read buffer chosen below, so the program's state comes
  // back after the copy.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  const int size = powerOfTwoAtLeast(shown.w > shown.h ? shown.w : shown.h);
  if (!g_texture || size > g_textureSize) {
    if (g_texture) glDeleteTextures(1, &g_texture);
    g_texture = makeCopyTexture(size);
    g_textureSize = size;
  } else {
    glBindTexture(GL_TEXTURE_2D, g_texture);
  }
  glReadBuffer(fromFront ? GL_FRONT : GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, shown.x, shown.y, shown.w, shown.h);
  glPopAttrib();
  // The copied size is recorded so drawHeldPicture can take just that corner of the texture.
  g_pictureW = shown.w, g_pictureH = shown.h;
}

// Both a texture and a copied width are needed; releaseHeldPicture clears both.
bool havePicture() { return g_texture != 0 && g_pictureW > 0; }

void drawHeldPicture() {
  const ScreenMap shown = shownPicture();
  beginPixelDrawing(shown.drawableW, shown.drawableH);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Clearing the whole drawable first leaves black outside the shown rectangle.
  glClear(GL_COLOR_BUFFER_BIT);
  if (havePicture()) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Texture coordinates cover only the copied corner: 800 pixels in a 1024 texture give s =
    // 0.78125.
    const float s = static_cast<float>(g_pictureW) / static_cast<float>(g_textureSize);
    const float t = static_cast<float>(g_pictureH) / static_cast<float>(g_textureSize);
    const float x0 = static_cast<float>(shown.x), y0 = static_cast<float>(shown.y);
    const float x1 = x0 + static_cast<float>(shown.w), y1 = y0 + static_cast<float>(shown.h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(x0, y0);
    glTexCoord2f(s, 0), glVertex2f(x1, y0);
    glTexCoord2f(s, t), glVertex2f(x1, y1);
    glTexCoord2f(0, t), glVertex2f(x0, y1);
    glEnd();
  }
  endUntracedDrawing();
}

void releaseHeldPicture(bool contextAlive) {
  // With the context gone, the name is only forgotten; zeroing the size makes the next hold
  // allocate afresh.
  if (g_texture && contextAlive) glDeleteTextures(1, &g_texture);
  g_texture = 0;
  g_textureSize = 0;
  g_pictureW = g_pictureH = 0;
}

bool readDrawable(int width, int height, std::vector<uint8_t>* rgb) {
  if (width <= 0 || height <= 0) return false;
  rgb->assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // An alignment of 1 packs each row as exactly width * 3 bytes, matching the buffer size assigned
  // above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
  glPopAttrib();
  glPopClientAttrib();
  // The result is whatever error flag glGetError returns at this point.
  return glGetError() == GL_NO_ERROR;
}

void drawOverlayText(const char* text) {
  const ScreenMap shown = shownPicture();
  if (!text || shown.w <= 0 || shown.h <= 0) return;
  // About 45 lines of text on the picture's height, never under one pixel.
  const float px = static_cast<float>(shown.h / 320 > 1 ? shown.h / 320 : 1);
  const float advance = 6 * px, margin = 4 * px;
  const float n = static_cast<float>(std::strlen(text));
  // For "ab" at height 720: px = 2, advance = 12, margin = 8, so boxW = 2 * 12 + 16 - 2 = 38 and
  // boxH = 30; the final - px drops the last glyph's trailing gap.
  const float boxW = n * advance + 2 * margin - px, boxH = 7 * px + 2 * margin;
  const float x0 = static_cast<float>(shown.x) + 3 * margin, y0 = static_cast<float>(shown.y) + 3 * margin;
  beginPixelDrawing(shown.drawableW, shown.drawableH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
  rect(x0, y0, boxW, boxH);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  float x = x0 + margin;
  // An unknown character still advances x, so it shows as a blank.
  for (const char* c = text; *c; ++c, x += advance) {
    const Glyph* g = glyphFor(*c);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row] & (16 >> col)) rect(x + col * px, y0 + margin + (6 - row) * px, px, px);
  }
  glEnd();
  endUntracedDrawing();
}
