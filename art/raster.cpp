// The art generator's drawing kit; see art_raster.h.
#include "art/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace art {

// Each of the three low bytes becomes a channel in [0, 1]; the top byte is ignored.
Rgb hex(uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f};
}
// t is not clamped, so values outside [0, 1] extrapolate past a or b.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// NaN becomes 0, so no stray value reaches an integer conversion.
float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }
// With e0 == e1 this becomes a step: v equal to e0 gives 0/0, which clamp01 turns into 0, and any
// v above e0 gives 1.
float smoothstep(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The half-pixel shift puts pixel centres on integers, so (3.5, 2.5) returns pixel (3, 2) exactly;
// neighbours outside the mask read as 0, so samples fade out at the border.
float Mask::sample(float x, float y) const {
  x -= 0.5f, y -= 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  float a = get(x0, y0) + (get(x0 + 1, y0) - get(x0, y0)) * fx;
  float b = get(x0, y0 + 1) + (get(x0 + 1, y0 + 1) - get(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

// Unlike Mask::get, out-of-range reads repeat the nearest edge pixel; the canvas must not be
// empty.
Rgb Canvas::get(int x, int y) const {
  x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
  return px[static_cast<size_t>(y) * w + x];
}

// The state advances by a fixed constant on every call and is then mixed; only the upper 32 bits
// of the result are returned.
uint32_t Rng::next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
// The top 24 bits of next() divided by 2^24 give values in [0, 1) that a float holds exactly.
float Rng::uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
// The modulo folds back the case where the float product rounds up to n; n must be positive.
int Rng::below(int n) { return static_cast<int>(uniform() * n) % n; }

namespace {

uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x27D4EB2Du ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
// The top 24 bits of the hash scaled into [0, 1), as Rng::uniform does.
float lattice(int x, int y, uint32_t seed) { return (hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f); }
// Zero slope at 0 and 1, so neighbouring cells join without visible creases.
float fade(float t) { return t * t * (3 - 2 * t); }

// Bilinear blend of the four lattice values around the cell with faded weights. A positive period
// wraps indices with a double modulo, so -1 with period 4 becomes 3; a period of 0 leaves the
// lattice unbounded.
float noiseWrapped(float x, float y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = fade(x - x0), fy = fade(y - y0);
  auto at = [&](int ix, int iy) {
    if (period > 0) ix = ((ix % period) + period) % period, iy = ((iy % period) + period) % period;
    return lattice(ix, iy, seed);
  };
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

}  // namespace

float valueNoise(float x, float y, uint32_t seed) { return noiseWrapped(x, y, 0, seed); }

// Each octave has its own seed, 2.03 times the frequency and half the amplitude; dividing by the
// summed amplitudes keeps the result in [0, 1]. The factor 2.03, not exactly 2, keeps grid lines
// of successive octaves from coinciding. At least one octave is needed, or norm stays 0.
float fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(x, y, seed + 101u * i);
    norm += amp;
    x *= 2.03f, y *= 2.03f, amp *= 0.5f;
  }
  return sum / norm;
}

// Frequency and period double together, so octave i samples x * 2^i with period * 2^i and the sum
// still repeats every period input units.
float tiledFbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noiseWrapped(x, y, period, seed + 101u * i);
    norm += amp;
    x *= 2, y *= 2, period *= 2, amp *= 0.5f;
  }
  return sum / norm;
}

namespace {

// Runs f(x, y, px, py) over the pixels of a bounding box clipped to the mask.
template <class F>
void overBox(Mask& m, float x0, float y0, float x1, float y1, F f) {
  // The float box becomes pixel ranges clipped to the mask, with the end exclusive; f sees pixel
  // centres, and its result is merged by maximum.
  int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
  int ix1 = std::min(m.w, static_cast<int>(std::ceil(x1)) + 1), iy1 = std::min(m.h, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) {
      float c = f(x + 0.5f, y + 0.5f);
      float& d = m.at(x, y);
      if (c > d) d = c;
    }
}

// Coverage of a pixel at signed distance d from an edge (negative inside).
float edgeCoverage(float d) { return clamp01(0.5f - d); }

// t is the projection of p onto the segment clamped to [0, 1], so past an end the distance is to
// that endpoint; a zero-length segment measures to (x0, y0).
float segmentDistance(float px, float py, float x0, float y0, float x1, float y1, float* along) {
  float dx = x1 - x0, dy = y1 - y0;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
  t = clamp01(t);
  if (along) *along = t;
  float ex = x0 + dx * t - px, ey = y0 + dy * t - py;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// A pixel centre exactly r away gets coverage 0.5; the one-pixel pad keeps the anti-aliased fringe
// inside the box.
void fillCircle(Mask& m, float cx, float cy, float r, float value) {
  overBox(m, cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, [&](float x, float y) {
    return edgeCoverage(std::hypot(x - cx, y - cy) - r) * value;
  });
}

// The box uses the larger radius on both axes, so it covers the ellipse at any angle.
void fillEllipse(Mask& m, float cx, float cy, float rx, float ry, float angle, float value) {
  float c = std::cos(angle), s = std::sin(angle), big = std::max(rx, ry);
  float k = std::min(rx, ry);
  overBox(m, cx - big - 1, cy - big - 1, cx + big + 1, cy + big + 1, [&](float x, float y) {
    // (u, v) is the pixel in the ellipse's own frame; q is 1 on the outline.
    float u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    float q = std::sqrt((u * u) / (rx * rx) + (v * v) / (ry * ry));
    // Approximate distance: scaled by the gradient's size along the ray.
    float g = std::sqrt((u * u) / (rx * rx * rx * rx) + (v * v) / (ry * ry * ry * ry));
    // At the exact centre g is 0, so the smaller radius scales the distance instead.
    float d = g > 0 ? (q - 1) * q / g : (q - 1) * k;
    return edgeCoverage(d) * value;
  });
}

void fillRing(Mask& m, float cx, float cy, float r0, float r1, float value) {
  overBox(m, cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1, [&](float x, float y) {
    float d = std::hypot(x - cx, y - cy);
    // The minimum keeps only pixels that are both inside r1 and outside r0.
    return std::min(edgeCoverage(d - r1), edgeCoverage(r0 - d)) * value;
  });
}

void fillCapsule(Mask& m, float x0, float y0, float x1, float y1, float r, float value) {
  fillTaper(m, x0, y0, x1, y1, r, r, value);
}

// The radius at a pixel follows its projection t, so pixels near (x0, y0) see r0 and those near
// (x1, y1) see r1; the box is padded by the larger radius.
void fillTaper(Mask& m, float x0, float y0, float x1, float y1, float r0, float r1, float value) {
  float r = std::max(r0, r1);
  overBox(m, std::min(x0, x1) - r - 1, std::min(y0, y1) - r - 1, std::max(x0, x1) + r + 1, std::max(y0, y1) + r + 1,
          [&](float x, float y) {
            float t;
            float d = segmentDistance(x, y, x0, y0, x1, y1, &t);
            return edgeCoverage(d - (r0 + (r1 - r0) * t)) * value;
          });
}

void fillRoundRect(Mask& m, float x0, float y0, float x1, float y1, float radius, float value) {
  // hx and hy are the half sizes of the inner rectangle whose corners are the arc centres.
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  overBox(m, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](float x, float y) {
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    // Outside the inner rectangle this is the Euclidean distance to it, and inside it is the
    // negative distance to its nearest side.
    float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
    float inside = std::min(std::max(qx, qy), 0.f);
    return edgeCoverage(outside + inside - radius) * value;
  });
}

// Scanline fill: each edge is stored top to bottom with dir +1 or -1 by its original direction,
// and the modulo adds the closing edge back to the first point.
void fillPolygons(Mask& m, const std::vector<std::vector<Pt>>& contours, float value) {
  struct Edge {
    float x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  float minY = std::numeric_limits<float>::max(), maxY = -minY;
  for (const auto& c : contours) {
    for (size_t i = 0; i < c.size(); ++i) {
      Pt a = c[i], b = c[(i + 1) % c.size()];
      minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
      // Horizontal edges never cross a sample line, so they are dropped.
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
      else edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  if (edges.empty()) return;
  constexpr int kSub = 8;
  int row0 = std::max(0, static_cast<int>(std::floor(minY))), row1 = std::min(m.h, static_cast<int>(std::ceil(maxY)) + 1);
  std::vector<float> cover(m.w + 1);
  std::vector<std::pair<float, int>> hits;
  for (int y = row0; y < row1; ++y) {
    std::fill(cover.begin(), cover.end(), 0.f);
    for (int s = 0; s < kSub; ++s) {
      // Eight sample lines per row at slice centres; the half-open test gives each edge its top
      // end but not its bottom end.
      float sy = y + (s + 0.5f) / kSub;
      hits.clear();
      for (const auto& e : edges)
        if (sy >= e.y0 && sy < e.y1) hits.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
      // Sorted by x, the winding sum is taken left to right, and the span up to the next crossing
      // is filled wherever it is non-zero, so a reversed contour cancels to a hole.
      std::sort(hits.begin(), hits.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < hits.size(); ++i) {
        winding += hits[i].second;
        if (winding == 0) continue;
        float xa = std::clamp(hits[i].first, 0.f, static_cast<float>(m.w));
        float xb = std::clamp(hits[i + 1].first, 0.f, static_cast<float>(m.w));
        if (xb <= xa) continue;
        const float wgt = 1.0f / kSub;
        // Each span adds exact fractional coverage: 2.25 to 4.5 adds 0.75/8 to pixel 2, 1/8 to
        // pixel 3 and 0.5/8 to pixel 4.
        int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        if (ia == ib) {
          cover[ia] += (xb - xa) * wgt;
          continue;
        }
        cover[ia] += (ia + 1 - xa) * wgt;
        for (int x = ia + 1; x < ib; ++x) cover[x] += wgt;
        if (ib < m.w) cover[ib] += (xb - ib) * wgt;
      }
    }
    for (int x = 0; x < m.w; ++x) {
      // Coverage is capped at 1 and then merged by maximum like the other shapes.
      float c = std::min(1.f, cover[x]) * value;
      float& d = m.at(x, y);
      if (c > d) d = c;
    }
  }
}

void fillPolygon(Mask& m, const std::vector<Pt>& points, float value) { fillPolygons(m, {points}, value); }

// Each segment is a capsule, so the overlapping round ends form the joins; fewer than two points
// draw nothing.
void strokePolyline(Mask& m, const std::vector<Pt>& p, float radius, float value) {
  for (size_t i = 0; i + 1 < p.size(); ++i) fillCapsule(m, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, radius, value);
}

// steps + 1 points with t = i / steps, so both ends are included; steps must be positive.
std::vector<Pt> quadBezier(Pt a, Pt b, Pt c, int steps) {
  std::vector<Pt> out;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps, u = 1 - t;
    out.push_back({u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y});
  }
  return out;
}

std::vector<Pt> cubicBezier(Pt a, Pt b, Pt c, Pt d, int steps) {
  std::vector<Pt> out;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps, u = 1 - t;
    float k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    out.push_back({k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y});
  }
  return out;
}

void append(std::vector<Pt>& to, const std::vector<Pt>& more) { to.insert(to.end(), more.begin(), more.end()); }

namespace {

// One box-blur pass over `count` lines of n samples (sample stride `stride`,
// line stride `countStride`), radius r. Samples beyond the ends count as
// zero, so shapes fade out at the border.
void boxPass(const float* in, float* out, int n, int stride, int count, int countStride, int r) {
  // Prefix sums in double make each window two lookups whatever r is; the window is clipped at the
  // ends while the divisor stays 2r + 1, so with r = 1 sample 0 becomes (s0 + s1) / 3.
  const float inv = 1.0f / (2 * r + 1);
  std::vector<double> prefix(n + 1);
  for (int line = 0; line < count; ++line) {
    const float* src = in + static_cast<size_t>(line) * countStride;
    float* dst = out + static_cast<size_t>(line) * countStride;
    prefix[0] = 0;
    for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + src[static_cast<size_t>(i) * stride];
    for (int i = 0; i < n; ++i) {
      int hi = std::min(n, i + r + 1), lo = std::max(0, i - r);
      dst[static_cast<size_t>(i) * stride] = static_cast<float>((prefix[hi] - prefix[lo]) * inv);
    }
  }
}

void blurPlane(std::vector<float>& v, int w, int h, float radius) {
  if (radius <= 0) return;
  // Three box passes approximate a Gaussian of this standard deviation.
  int r = std::max(1, static_cast<int>(std::lround(radius * 0.8f)));
  std::vector<float> tmp(v.size());
  for (int pass = 0; pass < 3; ++pass) {
    // Rows first (w samples, stride 1), then columns (h samples, stride w); tmp carries each row
    // result, so every pass ends back in v.
    boxPass(v.data(), tmp.data(), w, 1, h, w, r);
    boxPass(tmp.data(), v.data(), h, w, w, 1, r);
  }
}

}  // namespace

Mask blur(const Mask& m, float radius) {
  Mask out = m;
  blurPlane(out.v, out.w, out.h, radius);
  return out;
}

// Both masks must have the same size; the loop runs over a's pixels.
Mask unite(const Mask& a, const Mask& b) {
  Mask o = a;
  for (size_t i = 0; i < o.v.size(); ++i) o.v[i] = std::max(a.v[i], b.v[i]);
  return o;
}
Mask subtract(const Mask& a, const Mask& b) {
  Mask o = a;
  // b's complement limits a, so fully covered pixels of b clear a.
  for (size_t i = 0; i < o.v.size(); ++i) o.v[i] = std::min(a.v[i], 1 - b.v[i]);
  return o;
}
Mask intersect(const Mask& a, const Mask& b) {
  Mask o = a;
  for (size_t i = 0; i < o.v.size(); ++i) o.v[i] = std::min(a.v[i], b.v[i]);
  return o;
}
Mask scaled(const Mask& m, float k) {
  Mask o = m;
  // The result is clamped, so k above 1 saturates at 1.
  for (float& v : o.v) v = clamp01(v * k);
  return o;
}

namespace {

// Felzenszwalb's squared distance transform along one line.
void edt1d(const float* f, float* d, int n, std::vector<int>& v, std::vector<float>& z) {
  // Builds the lower envelope of parabolas rooted at each sample with height f: v holds their
  // positions and z the boundaries between them, so z needs n + 1 entries; the second loop reads
  // the envelope at each q.
  const float inf = 1e20f;
  int k = 0;
  v[0] = 0, z[0] = -inf, z[1] = inf;
  for (int q = 1; q < n; ++q) {
    auto cross = [&](int p) {
      // The position where the parabolas of q and p meet.
      return ((f[q] + q * static_cast<float>(q)) - (f[p] + p * static_cast<float>(p))) / (2.0f * q - 2.0f * p);
    };
    float s = cross(v[k]);
    while (s <= z[k]) s = cross(v[--k]);
    ++k;
    v[k] = q, z[k] = s, z[k + 1] = inf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    float dq = static_cast<float>(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
}

// Seeds are pixels whose coverage of at least 0.5 matches toInside; they start at 0 and others at
// 1e20, and one pass down the columns then along the rows gives the squared distance to the
// nearest seed. With no seed at all, values stay near 1e20.
std::vector<float> sqDistance(const Mask& m, bool toInside) {
  const float inf = 1e20f;
  int w = m.w, h = m.h, n = std::max(w, h);
  std::vector<float> g(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < g.size(); ++i) g[i] = ((m.v[i] >= 0.5f) == toInside) ? 0.f : inf;
  // Buffers sized to the larger side serve both the column and the row passes.
  std::vector<float> f(n), d(n), z(n + 1);
  std::vector<int> v(n);
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[y] = g[static_cast<size_t>(y) * w + x];
    edt1d(f.data(), d.data(), h, v, z);
    for (int y = 0; y < h; ++y) g[static_cast<size_t>(y) * w + x] = d[y];
  }
  for (int y = 0; y < h; ++y) {
    float* row = &g[static_cast<size_t>(y) * w];
    // edt1d reads f while it writes d, so rows are written to d first and then copied back.
    edt1d(row, d.data(), w, v, z);
    std::copy(d.begin(), d.begin() + w, row);
  }
  return g;
}

}  // namespace

std::vector<float> distanceToShape(const Mask& m) {
  std::vector<float> d = sqDistance(m, true);
  for (float& x : d) x = std::sqrt(x);
  return d;
}

Mask grow(const Mask& m, float r) {
  std::vector<float> d = distanceToShape(m);
  Mask o(m.w, m.h);
  // Coverage is r + 0.5 - distance, clamped: with r = 2 a pixel 1.5 away gets 1, 2 away gets 0.5,
  // 3 away gets 0; the maximum keeps the original shape.
  for (size_t i = 0; i < d.size(); ++i) o.v[i] = std::max(m.v[i], clamp01(r + 0.5f - d[i]));
  return o;
}

Mask shrink(const Mask& m, float r) {
  std::vector<float> d = sqDistance(m, false);
  Mask o(m.w, m.h);
  // Distance here runs to the nearest uncovered pixel, so with r = 2 a pixel 3 away keeps at most
  // 0.5, and uncovered pixels go to 0.
  for (size_t i = 0; i < d.size(); ++i) o.v[i] = std::min(m.v[i], clamp01(std::sqrt(d[i]) - r - 0.5f));
  return o;
}

void stamp(Mask& dst, const Mask& src, int ox, int oy, float value) {
  for (int y = 0; y < src.h; ++y) {
    int dy = y + oy;
    if (dy < 0 || dy >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      int dx = x + ox;
      if (dx < 0 || dx >= dst.w) continue;
      // The offset may be negative; pixels landing outside dst were skipped above.
      float c = src.v[static_cast<size_t>(y) * src.w + x] * value;
      float& d = dst.at(dx, dy);
      if (c > d) d = c;
    }
  }
}

// The mask is indexed by canvas pixel, so it must be the canvas's size; the blend weight is capped
// at 1.
void paint(Canvas& c, const Mask& m, Rgb colour, float opacity) {
  for (size_t i = 0; i < c.px.size(); ++i) {
    float a = std::min(1.f, m.v[i] * opacity);
    if (a > 0) c.px[i] = mix(c.px[i], colour, a);
  }
}

void addLight(Canvas& c, const Mask& m, Rgb colour, float gain) {
  for (size_t i = 0; i < c.px.size(); ++i) {
    float a = m.v[i] * gain;
    // Light is added without clamping, so channels can exceed 1.
    if (a > 0) c.px[i] = c.px[i] + colour * a;
  }
}

void blurCanvas(Canvas& c, float radius) {
  // Each channel is split into its own plane, blurred with the mask blur, and reassembled.
  std::vector<float> r(c.px.size()), g(c.px.size()), b(c.px.size());
  for (size_t i = 0; i < c.px.size(); ++i) r[i] = c.px[i].r, g[i] = c.px[i].g, b[i] = c.px[i].b;
  blurPlane(r, c.w, c.h, radius);
  blurPlane(g, c.w, c.h, radius);
  blurPlane(b, c.w, c.h, radius);
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = {r[i], g[i], b[i]};
}

}  // namespace art
