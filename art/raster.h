// A small software drawing kit for the art generator: float colour canvases,
// coverage masks with anti-aliased shapes, blurs, distance fields, noise and
// a private random generator. Everything is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb hex(uint32_t rrggbb);
Rgb mix(Rgb a, Rgb b, float t);
Rgb operator*(Rgb c, float k);
Rgb operator+(Rgb a, Rgb b);
float clamp01(float v);
float smoothstep(float e0, float e1, float v);

struct Pt {
  float x = 0, y = 0;
};

// Coverage in [0, 1] per pixel; shapes combine by maximum.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> v;
  Mask() = default;
  Mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0.f) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  float get(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0.f : v[static_cast<size_t>(y) * w + x]; }
  float sample(float x, float y) const;  // bilinear, pixel centres at +0.5
};

struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Canvas() = default;
  Canvas(int width, int height, Rgb fill = {}) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  Rgb get(int x, int y) const;
};

// A private generator (SplitMix64), so the art never depends on the C
// library or on the demo's own rand().
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint32_t next();
  float uniform();                 // [0, 1)
  float range(float lo, float hi); // [lo, hi)
  int below(int n);                // [0, n)

 private:
  uint64_t s_;
};

float valueNoise(float x, float y, uint32_t seed);           // smooth, in [0, 1]
float fbm(float x, float y, int octaves, uint32_t seed);      // in about [0, 1]
// Noise that tiles with the given period (in noise units) on both axes.
float tiledFbm(float x, float y, int period, int octaves, uint32_t seed);

// Shapes, drawn into a mask with the given coverage value (union by max).
void fillCircle(Mask& m, float cx, float cy, float r, float value = 1);
void fillEllipse(Mask& m, float cx, float cy, float rx, float ry, float angleRadians = 0, float value = 1);
void fillRing(Mask& m, float cx, float cy, float r0, float r1, float value = 1);
void fillCapsule(Mask& m, float x0, float y0, float x1, float y1, float r, float value = 1);
// A stroke whose radius goes from r0 to r1 along the segment.
void fillTaper(Mask& m, float x0, float y0, float x1, float y1, float r0, float r1, float value = 1);
void fillRoundRect(Mask& m, float x0, float y0, float x1, float y1, float radius, float value = 1);
// Non-zero winding over all contours together (a reversed contour is a hole).
void fillPolygons(Mask& m, const std::vector<std::vector<Pt>>& contours, float value = 1);
void fillPolygon(Mask& m, const std::vector<Pt>& points, float value = 1);
void strokePolyline(Mask& m, const std::vector<Pt>& points, float radius, float value = 1);

// Curve helpers: points along Bezier curves (including both ends).
std::vector<Pt> quadBezier(Pt a, Pt b, Pt c, int steps);
std::vector<Pt> cubicBezier(Pt a, Pt b, Pt c, Pt d, int steps);
void append(std::vector<Pt>& to, const std::vector<Pt>& more);

// Mask operations.
Mask blur(const Mask& m, float radius);
Mask unite(const Mask& a, const Mask& b);
Mask subtract(const Mask& a, const Mask& b);
Mask intersect(const Mask& a, const Mask& b);
Mask scaled(const Mask& m, float k);
// Distance in pixels from each pixel to the nearest covered (>= 0.5) pixel.
std::vector<float> distanceToShape(const Mask& m);
// The shape grown by r pixels (anti-aliased).
Mask grow(const Mask& m, float r);
// The shape shrunk by r pixels.
Mask shrink(const Mask& m, float r);
// Copies src into dst with its top-left corner at (x, y), by maximum.
void stamp(Mask& dst, const Mask& src, int x, int y, float value = 1);

// Canvas operations.
void paint(Canvas& c, const Mask& m, Rgb colour, float opacity = 1);
void addLight(Canvas& c, const Mask& m, Rgb colour, float gain = 1);
void blurCanvas(Canvas& c, float radius);

template <class F>
void fillWith(Canvas& c, F colourAt) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.at(x, y) = colourAt(x + 0.5f, y + 0.5f);
}
template <class F>
void paintWith(Canvas& c, const Mask& m, F colourAt, float opacity = 1) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float a = m.v[static_cast<size_t>(y) * m.w + x] * opacity;
      if (a <= 0) continue;
      c.at(x, y) = mix(c.at(x, y), colourAt(x + 0.5f, y + 0.5f), a > 1 ? 1 : a);
    }
}

}  // namespace art
