// Frame read-back through the GL dispatch table.
#include "capture/frame_grab.h"

#include <cstring>

#include "platform/qgl.h"

std::vector<uint8_t> readFrameRgb(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // RGBA rows are always 4-byte aligned, whatever the pack alignment.
  std::vector<uint8_t> rgba(w * h * 4);
  // Waits for rendering to finish, so the read-back also includes the rasteriser's time.
  qgl.glFinish();
  qgl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // Flips the rows: with h = 600, output row 0 comes from GL row 599.
    const uint8_t* src = &rgba[(h - 1 - y) * w * 4];
    uint8_t* dst = &rgb[y * w * 3];
    // Copies R, G and B and drops each pixel's alpha byte.
    for (size_t x = 0; x < w; ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
  }
  return rgb;
}

bool FrameGrabPlatform::swapBuffers(HDC dc) {
  // Reads before the swap, because the back buffer's contents are undefined after it.
  grab();
  ++swaps_;
  return ForwardingPlatform::swapBuffers(dc);
}

void FrameGrabPlatform::grab() { frame_ = readFrameRgb(width_, height_); }
