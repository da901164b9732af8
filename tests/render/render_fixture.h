// Helpers for the toolkit's tests: images made in memory (no decoder
// involved) and the recorded calls as trace lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"

namespace rendertest {

struct Rgb {
  uint8_t r, g, b;
};

// A record in the image table of the given size, as a decoder leaves it,
// then re-parametrised with `flags`. `paint` gives the colour of (x, y),
// with y = 0 the first stored row.
inline int makeImage(int width, int height, int flags = 0,
                     const std::function<Rgb(int, int)>& paint = [](int, int) { return Rgb{255, 255, 255}; }) {
  const int id = newImage();
  EXPECT_GE(id, 0);
  if (id < 0) return id;
  ImageRecord* r = imageTable[id];
  const std::string name = "test/" + std::to_string(width) + "x" + std::to_string(height) + "-" + std::to_string(id);
  r->name = strdup(name.c_str());
  r->width = width;
  r->height = height;
  r->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 3));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = paint(x, y);
      uint8_t* p = &r->pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  r->internalFormat = r->pixelFormat = GL_RGB;
  setTextureParams(id, flags);
  return id;
}

inline std::vector<std::string> lines(const GlRecorder& rec) {
  std::vector<std::string> out;
  for (const auto& c : rec.calls()) out.push_back(c.text);
  return out;
}

// Every toolkit test starts with an empty bind cache, as the demo does.
class RecordedTest : public ::testing::Test {
 protected:
  void SetUp() override { lastBoundTexture = -1; }
  GlRecorder rec;
};

}  // namespace rendertest
