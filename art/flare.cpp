// The flare scene's pictures: the glowing figure and its two hands, the
// flare, haze, spark and halo images, the coders' names and the star image
// of the skybox. All are drawn additively, so everything fades to black at
// the edges; the linear-filtered ones have power-of-two sides.
#include <algorithm>
#include <cmath>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

const std::string kDir = "textures/foldarez/";
constexpr float kPi = 3.14159265f;

// A shape drawn as light: a faint nebulous body, a bright rim and a wide
// halo.
Canvas lightBody(const Mask& shape, uint32_t seed, float fadeFrom, float fadeTo) {
  int w = shape.w, h = shape.h;
  float k = w / 512.f;
  Canvas c(w, h);
  Mask rim = blur(subtract(grow(shape, 2.5f * k + 1), shrink(shape, 2.5f * k + 1)), 1.2f * k + 0.5f);
  fillWith(c, [&](float x, float y) {
    float n = fbm(x / (60 * k), y / (60 * k), 4, seed);
    return mix(hex(0x201060), hex(0x3080c0), n) * (0.55f * n);
  });
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = c.px[i] * shape.v[i];
  addLight(c, blur(shape, 24 * k), hex(0x6030a0), 0.55f);
  addLight(c, rim, hex(0x80e8ff), 1.0f);
  addLight(c, blur(rim, 4 * k), hex(0x40a0ff), 0.6f);
  // Fade out toward the bottom, and to black at every edge.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)) / (8.f * k + 1);
      float f = (1 - smoothstep(fadeFrom * h, fadeTo * h, y)) * clamp01(edge);
      c.at(x, y) = c.at(x, y) * f;
    }
  return c;
}

Canvas figure() {
  // 512 x 512 on a billboard 600 pixels wide; the arms reach toward where
  // the two hand billboards float (lower left and right).
  Mask m(512, 512);
  fillEllipse(m, 256, 126, 50, 62);
  fillCapsule(m, 256, 170, 256, 215, 24);
  std::vector<Pt> torso;
  append(torso, cubicBezier({150, 262}, {170, 225}, {220, 222}, {256, 222}, 12));
  append(torso, cubicBezier({256, 222}, {292, 222}, {342, 225}, {362, 262}, 12));
  torso.push_back({330, 512});
  torso.push_back({182, 512});
  fillPolygon(m, torso);
  fillTaper(m, 168, 262, 150, 360, 26, 17);  // left arm, toward the lower hand
  fillTaper(m, 150, 360, 150, 395, 17, 14);
  fillTaper(m, 346, 258, 398, 236, 26, 18);  // right arm, raised toward the other
  return lightBody(m, 17, 0.62f, 0.98f);
}

Canvas hand(bool right) {
  // An open palm facing the viewer, fingers spread; the right hand mirrors
  // the left.
  // Drawn at 0.8 about the centre, to leave room for the glow.
  Mask m(256, 256);
  auto X = [&](float x) { return right ? 256 - (128 + (x - 128) * 0.8f) : 128 + (x - 128) * 0.8f; };
  auto Y = [](float y) { return 128 + (y - 128) * 0.8f; };
  fillEllipse(m, X(128), Y(150), 42, 48);
  fillTaper(m, X(110), Y(210), X(118), 250, 32, 27);  // wrist
  const float tips[5][4] = {{70, 150, 30, 110}, {92, 98, 72, 36}, {120, 92, 114, 22}, {146, 96, 156, 32}, {168, 110, 192, 58}};
  for (const auto& t : tips) {
    fillTaper(m, X(t[0]), Y(t[1]), X(t[2]), Y(t[3]), 11, 8);
    fillCircle(m, X(t[2]), Y(t[3]), 8);
  }
  return lightBody(m, right ? 29 : 23, 0.85f, 1.0f);
}

Canvas microFlare() {
  Canvas c(64, 64);
  fillWith(c, [](float x, float y) {
    float dx = (x - 32) / 32, dy = (y - 32) / 32, d = std::hypot(dx, dy);
    float core = std::exp(-d * d * 30);
    float halo = std::exp(-d * d * 6) * 0.35f;
    float spikes = (std::exp(-std::fabs(dx) * 40) + std::exp(-std::fabs(dy) * 40)) * std::exp(-d * 3) * 0.5f;
    float k = (core + halo + spikes) * (1 - smoothstep(0.8f, 0.95f, d));
    return mix(hex(0x80a0ff), hex(0xffffff), clamp01(core * 1.5f)) * k;
  });
  return c;
}

Canvas haze() {
  // A wide, soft streak of warm light.
  Canvas c(64, 64);
  fillWith(c, [](float x, float y) {
    float dx = (x - 32) / 30, dy = (y - 32) / 11;
    float d2 = dx * dx + dy * dy;
    float k = std::exp(-d2 * 2.2f) * (1 - smoothstep(0.8f, 0.95f, std::hypot((x - 32) / 32, (y - 32) / 32)));
    return mix(hex(0xff7020), hex(0xffe0a0), std::exp(-d2 * 4)) * (0.8f * k);
  });
  return c;
}

Canvas spark() {
  Canvas c(32, 32);
  fillWith(c, [](float x, float y) {
    float d = std::hypot(x - 16, y - 16) / 16;
    float core = std::exp(-d * d * 18);
    float ring = std::exp(-std::pow((d - 0.6f) / 0.1f, 2)) * 0.35f;
    return hex(0xffffff) * ((core + ring + 0.25f * std::exp(-d * d * 4)) * (1 - smoothstep(0.8f, 0.95f, d)));
  });
  return c;
}

Canvas orangeFlare() {
  Canvas c(256, 256);
  fillWith(c, [](float x, float y) {
    float dx = (x - 128) / 128, dy = (y - 128) / 128, d = std::hypot(dx, dy);
    float a = std::atan2(dy, dx);
    float core = std::exp(-d * d * 60);
    float corona = std::exp(-d * 5) * (0.85f + 0.15f * std::cos(a * 9) * std::cos(a * 4 + 0.5f));
    float streak = std::exp(-std::fabs(dy) * 40) * std::exp(-std::fabs(dx) * 2.5f) * 0.6f;
    float ring = std::exp(-std::pow((d - 0.55f) / 0.04f, 2)) * 0.12f;
    float k = (1 - smoothstep(0.8f, 0.95f, d));
    Rgb col = hex(0xff5a10) * (corona * 0.9f) + hex(0xffd080) * (streak + ring) + hex(0xfffff0) * core;
    return col * k;
  });
  return c;
}

Canvas halo() {
  Canvas c(256, 256);
  fillWith(c, [](float x, float y) {
    float d = std::hypot(x - 128, y - 128) / 128;
    float ring = std::exp(-std::pow((d - 0.82f) / 0.035f, 2));
    float soft = std::exp(-std::pow((d - 0.78f) / 0.12f, 2)) * 0.35f;
    float inner = std::exp(-std::pow((d - 0.6f) / 0.02f, 2)) * 0.2f;
    float k = 1 - smoothstep(0.9f, 0.96f, d);
    return (hex(0xfff0d0) * ring + hex(0xff9040) * soft + hex(0x80c0ff) * inner) * k;
  });
  return c;
}

Canvas coderName(const std::string& name, float size, bool closing) {
  // 256 x 32 drawn at 0.5 (0.25 for brusk) in a column with 60-pixel rows.
  Mask m(256, 32);
  TextStyle st;
  st.font = closing ? "DejaVuSerif-BoldItalic" : "DejaVuSans-Bold";
  st.size = size;
  st.tracking = closing ? 1 : 2;
  drawText(m, name, st, 128, 16, 236);
  Canvas c(256, 32);
  Rgb glow = closing ? hex(0x30a0ff) : hex(0xff7030);
  addLight(c, blur(m, 2.5f), glow, 0.9f);
  addLight(c, m, closing ? hex(0xd8f0ff) : hex(0xfff0e0), 1.0f);
  return c;
}

Canvas starImage() {
  // One image on all six faces of the skybox, drawn four times turned.
  // The corners stay black: the scene's untextured square takes its colour
  // from the corner texel.
  const int n = 512;
  Canvas c(n, n);
  Rng rng(4242);
  Mask dim(n, n), mid(n, n), bright(n, n);
  const uint32_t tints[] = {0xc8d8ff, 0xfff4e0, 0xffd8a0, 0xa0c0ff, 0xffffff};
  for (int i = 0; i < 420; ++i) fillCircle(dim, rng.range(6, n - 6), rng.range(6, n - 6), rng.range(0.45f, 0.75f), rng.range(0.25f, 0.8f));
  for (int i = 0; i < 90; ++i) fillCircle(mid, rng.range(6, n - 6), rng.range(6, n - 6), rng.range(0.7f, 1.1f), rng.range(0.6f, 1));
  for (int i = 0; i < 14; ++i) {
    Mask one(n, n);
    float x = rng.range(20, n - 20), y = rng.range(20, n - 20);
    fillCircle(one, x, y, 1.4f);
    Rgb tint = hex(tints[rng.below(5)]);
    addLight(c, blur(one, 3), tint, 1.6f);
    addLight(c, one, tint, 1.0f);
  }
  addLight(c, dim, hex(0xb0c0e0), 0.55f);
  addLight(c, mid, hex(0xe0e8ff), 0.85f);
  return c;
}

}  // namespace

std::vector<Picture> flarePictures() {
  std::vector<Picture> out;
  out.push_back(pcx(kDir + "hombre.pcx", figure()));
  out.push_back(pcx(kDir + "mano1.pcx", hand(false)));
  out.push_back(pcx(kDir + "mano2.pcx", hand(true)));
  out.push_back(pcx(kDir + "MicroFlare.pcx", microFlare()));
  out.push_back(pcx(kDir + "HazeHorizQuad.pcx", haze()));
  out.push_back(pcx(kDir + "circleflare.pcx", spark()));
  out.push_back(pcx(kDir + "orangeflare.pcx", orangeFlare()));
  out.push_back(pcx(kDir + "halo.pcx", halo()));
  out.push_back(pcx(kDir + "coders/trovik.pcx", coderName("trovik", 20, false)));
  out.push_back(pcx(kDir + "coders/maelo.pcx", coderName("maelo", 20, false)));
  out.push_back(pcx(kDir + "coders/foldarez.pcx", coderName("foldarez", 20, false)));
  out.push_back(pcx(kDir + "coders/quennet.pcx", coderName("quennet", 20, false)));
  // Drawn at half the others' scale: twice the letter size keeps the
  // column even.
  out.push_back(pcx(kDir + "coders/brusk.pcx", coderName("brusk", 36, false)));
  out.push_back(pcx(kDir + "coders/ziraduzedud.pcx", coderName("ziraduzedud", 20, true)));
  out.push_back(pcx("skybox/stars/stars.pcx", starImage()));
  return out;
}

}  // namespace art
