// The ending scene's pictures: six round patterns of light that spin
// about the view axis (drawn at half scale, 3.75 screen pixels a texel, so
// they are soft and cover the screen), the musician's card and the closing
// card.
#include <cmath>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

const std::string kDir = "textures/ending/";
// Side of every pattern picture.
constexpr int kN = 512;

template <class F>
Canvas pattern(F f) {
  Canvas c(kN, kN);
  // r is 0 at the centre and 1 at each edge's midpoint; a comes from atan2 and lies in -π to π.
  fillWith(c, [&](float x, float y) {
    float dx = (x - kN / 2.f) / (kN / 2.f), dy = (y - kN / 2.f) / (kN / 2.f);
    float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    // Fades to zero between r 0.92 and 1, so the corners, beyond r 1, stay black.
    return f(r, a, x, y) * (1 - smoothstep(0.92f, 1.0f, r));
  });
  return c;
}

Canvas card(const std::vector<std::pair<std::string, float>>& lines, const std::string& font, Rgb colour, Rgb glow) {
  Canvas c(256, 256);
  Mask all(256, 256);
  // Lines are centred on row 128 with 52 pixels between them. Two lines sit at 102 and 154; three
  // at 76, 128 and 180.
  float y = 128 - 26.f * (lines.size() - 1);
  for (const auto& [text, size] : lines) {
    Mask m(256, 256);
    TextStyle st;
    st.font = font;
    st.size = size;
    st.tracking = 1;
    drawText(m, text, st, 128, y, 230);
    all = unite(all, m);
    y += 52;
  }
  // The blurred glow is added first, then the sharp letters on top.
  addLight(c, blur(all, 6), glow, 0.9f);
  addLight(c, all, colour, 1.0f);
  return c;
}

}  // namespace

std::vector<Picture> endingPictures() {
  std::vector<Picture> out;
  out.push_back(pcx(kDir + "1.pcx", pattern([](float r, float a, float, float) {
    float rings = std::pow(0.5f + 0.5f * std::cos(r * 42 + 2 * std::sin(a * 3)), 3.f);
    return hex(0x2a70ff) * (rings * 0.75f * (1 - r * 0.6f)) + hex(0x20e0ff) * (0.25f * std::exp(-r * r * 8));
  })));
  out.push_back(pcx(kDir + "2.pcx", pattern([](float r, float a, float, float) {
    // Five arms, wound logarithmically. The 0.02 keeps log finite at the centre.
    float arms = std::pow(0.5f + 0.5f * std::cos(a * 5 - std::log(r + 0.02f) * 6), 4.f);
    return hex(0xff30c0) * (arms * 0.7f * std::exp(-r * 1.2f));
  })));
  out.push_back(pcx(kDir + "3.pcx", pattern([](float r, float a, float, float) {
    float rays = std::pow(0.5f + 0.5f * std::cos(a * 24), 6.f) * (0.6f + 0.4f * std::cos(a * 7));
    return hex(0xffb030) * (rays * 0.75f * std::exp(-r * 1.5f)) + hex(0xffe0a0) * (0.3f * std::exp(-r * r * 30));
  })));
  out.push_back(pcx(kDir + "4.pcx", pattern([](float r, float a, float, float) {
    // Rings of dots turning against each other.
    float ring = r * 14, band = ring - std::floor(ring) - 0.5f;
    // Ring k holds 6 + 6k dots, so the innermost ring has 6 and the next 12. Odd rings are shifted
    // half a dot.
    float count = 6 + 6 * std::floor(ring), phase = a * count / 6.2831853f + std::floor(ring) * 0.5f;
    float along = phase - std::floor(phase) - 0.5f;
    float d = std::hypot(band, along * 0.9f);
    return hex(0x40ff90) * (0.6f * std::exp(-d * d * 40) * (1 - r * 0.7f));
  })));
  out.push_back(pcx(kDir + "5.pcx", pattern([](float r, float a, float, float) {
    float petals = std::pow(std::fabs(std::cos(a * 4 + r * 3)), 8.f);
    return hex(0xa060ff) * (petals * 0.6f * (1 - r));
  })));
  out.push_back(pcx(kDir + "6.pcx", pattern([](float r, float a, float, float) {
    // A checkerboard in 1 / r and in eight angular sectors. a × 4 / π lies in -4 to 4, so the +8
    // keeps the floor non-negative before % 2. The 0.05 keeps the divisor non-zero at the centre.
    float tunnel = ((static_cast<int>(std::floor(1.5f / (r + 0.05f))) + static_cast<int>(std::floor(a * 4 / 3.14159265f + 8))) % 2)
                       ? 1.f
                       : 0.25f;
    return hex(0xff6040) * (tunnel * 0.4f * r);
  })));
  out.push_back(pcx(kDir + "qor.pcx", card({{"music", 30}, {"qor", 64}}, "DejaVuSerif-BoldItalic", hex(0xfff4e0),
                                          hex(0xff6030))));
  out.push_back(pcx(kDir + "kelvraweb.pcx", card({{"KELVRA", 46}, {"kelvra.example", 24}, {"thanks for watching", 20}},
                                                "DejaVuSans-Bold", hex(0xe8f4ff), hex(0x3070ff))));
  return out;
}

}  // namespace art
