// Reading finished frames back from GL: a window system that grabs the
// picture at every buffer swap, just before the swap, for the render and
// capture tools.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/forwarding_platform.h"

// The current frame buffer as RGB rows, top row first (GL reads bottom
// first; the rows are flipped here).
std::vector<uint8_t> readFrameRgb(int width, int height);

class FrameGrabPlatform : public ForwardingPlatform {
 public:
  FrameGrabPlatform(Platform& inner, int width, int height)
      : ForwardingPlatform(inner), width_(width), height_(height) {}

  bool swapBuffers(HDC dc) override;
  // Reads the frame now, as a swap would.
  void grab();

  int swaps() const { return swaps_; }
  bool grabbed() const { return !frame_.empty(); }
  // The last frame grabbed, top row first.
  const std::vector<uint8_t>& frame() const { return frame_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  int swaps_ = 0;
  std::vector<uint8_t> frame_;
};
