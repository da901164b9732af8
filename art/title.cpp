// The title scene's pictures: a gilded frame around a night landscape that
// a sunrise lights up, the group logo sharp and blurred, "presents", the
// rotating background and the production title and subtitle in halves.
#include <algorithm>
#include <cmath>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

const std::string kDir = "textures/intro/";
constexpr float kPi = 3.14159265f;

// Signed distance to a rounded rectangle (negative inside).
float roundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// The frame sits in the upper part of its 256 x 256 picture, so the logo
// and "presents", drawn lower on the screen, fall below it.
struct FrameGeometry {
  float x0 = 28, y0 = 10, x1 = 228, y1 = 166;  // outer edge
  float band = 15;                              // width of the moulding
  float scale = 1;                              // about the picture's centre
  Pt map(float x, float y) const { return {128 + (x - 128) / scale, 128 + (y - 128) / scale}; }
};

Mask frameMask(const FrameGeometry& g) {
  Mask m(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      Pt p = g.map(x + 0.5f, y + 0.5f);
      float outer = roundRectDistance(p.x, p.y, g.x0, g.y0, g.x1, g.y1, 10) * g.scale;
      float inner = roundRectDistance(p.x, p.y, g.x0 + g.band, g.y0 + g.band, g.x1 - g.band, g.y1 - g.band, 3) * g.scale;
      m.at(x, y) = std::min(clamp01(0.5f - outer), clamp01(0.5f + inner));
    }
  return m;
}

// Gold moulding: a ridge across the band, beads along it, rosettes at the
// corners.
Canvas frameColour(const FrameGeometry& g, float brightness) {
  Canvas c(256, 256);
  Mask beads(256, 256);
  float mid = g.band / 2;
  float bx0 = g.x0 + mid, by0 = g.y0 + mid, bx1 = g.x1 - mid, by1 = g.y1 - mid;
  for (float x = bx0 + 14; x < bx1 - 10; x += 12) fillCircle(beads, x, by0, 2.2f), fillCircle(beads, x, by1, 2.2f);
  for (float y = by0 + 14; y < by1 - 10; y += 12) fillCircle(beads, bx0, y, 2.2f), fillCircle(beads, bx1, y, 2.2f);
  for (Pt p : {Pt{bx0, by0}, Pt{bx1, by0}, Pt{bx0, by1}, Pt{bx1, by1}}) fillCircle(beads, p.x, p.y, 6.5f);
  fillWith(c, [&](float x, float y) {
    float d = -roundRectDistance(x, y, g.x0, g.y0, g.x1, g.y1, 10);  // depth into the band
    float ridge = std::sin(kPi * clamp01(d / g.band));
    float light = 0.45f + 0.55f * ridge * ridge;
    // Light from the upper left: the top and left sides are brighter.
    float side = (y < 80 ? 0.12f : -0.05f) + (x < 128 ? 0.05f : 0);
    Rgb gold = mix(hex(0x6b3d10), hex(0xffd889), clamp01(light + side));
    return gold * brightness;
  });
  paintWith(c, beads, [&](float, float) { return hex(0xfff3c8) * brightness; }, 0.85f);
  return c;
}

Canvas nightPicture(const FrameGeometry& g) {
  Canvas c(256, 256);
  Rng rng(5);
  fillWith(c, [&](float x, float y) {
    if (x < g.x0 || x > g.x1 || y < g.y0 || y > g.y1) return Rgb{};
    float t = clamp01((y - g.y0) / (g.y1 - g.y0));
    Rgb sky = mix(hex(0x050a26), hex(0x1d1448), t);
    float haze = fbm(x / 40.f, y / 25.f, 4, 77) - 0.45f;
    return sky + hex(0x20204a) * std::max(0.f, haze);
  });
  Mask stars(256, 256);
  for (int i = 0; i < 60; ++i) {
    float x = rng.range(g.x0 + 18, g.x1 - 18), y = rng.range(g.y0 + 18, g.y1 - 60);
    fillCircle(stars, x, y, rng.range(0.5f, 1.1f), rng.range(0.4f, 1));
  }
  addLight(c, stars, hex(0xc8d4ff), 0.8f);
  // Two rows of hills and a lake at the bottom of the picture.
  Mask far(256, 256), near(256, 256);
  std::vector<Pt> farPts{{g.x0, g.y1}}, nearPts{{g.x0, g.y1}};
  for (float x = g.x0; x <= g.x1; x += 4) {
    farPts.push_back({x, 118 - 10 * std::sin(x / 23.f) - 6 * std::sin(x / 9.f + 1)});
    nearPts.push_back({x, 130 - 12 * std::sin(x / 31.f + 2) - 4 * std::sin(x / 7.f)});
  }
  farPts.push_back({g.x1, g.y1}), nearPts.push_back({g.x1, g.y1});
  fillPolygon(far, farPts);
  fillPolygon(near, nearPts);
  paint(c, far, hex(0x0c1030));
  paint(c, near, hex(0x05060f));
  return c;
}

// The sunrise that `s` adds onto the night picture: warm sky, the sun
// rising behind the hills, rays, and light on the hill tops.
Canvas sunrise(const FrameGeometry& g) {
  Canvas c(256, 256);
  const float sx = 150, sy = 122;
  Mask hills(256, 256);
  std::vector<Pt> pts{{g.x0, g.y1}};
  for (float x = g.x0; x <= g.x1; x += 4) pts.push_back({x, 130 - 12 * std::sin(x / 31.f + 2) - 4 * std::sin(x / 7.f)});
  pts.push_back({g.x1, g.y1});
  fillPolygon(hills, pts);
  Mask farHills(256, 256);
  std::vector<Pt> fp{{g.x0, g.y1}};
  for (float x = g.x0; x <= g.x1; x += 4) fp.push_back({x, 118 - 10 * std::sin(x / 23.f) - 6 * std::sin(x / 9.f + 1)});
  fp.push_back({g.x1, g.y1});
  fillPolygon(farHills, fp);
  fillWith(c, [&](float x, float y) {
    const float inset = g.band - 1;
    if (x < g.x0 + inset || x > g.x1 - inset || y < g.y0 + inset || y > g.y1 - inset) return Rgb{};
    float dx = x - sx, dy = y - sy, d = std::hypot(dx, dy);
    float t = clamp01((y - g.y0) / (sy - g.y0));
    Rgb sky = mix(hex(0x1a3a80), hex(0xff7a30), t * t) * 0.75f;
    float glow = std::exp(-d / 38.f);
    float angle = std::atan2(dy, dx);
    float rays = 0.5f + 0.5f * std::cos(angle * 14);
    Rgb light = sky + hex(0xffd070) * (glow * (0.9f + 0.5f * rays * std::exp(-d / 90.f)));
    if (d < 15) light = light + hex(0xfff2c0) * smoothstep(15, 13, d);
    return light;
  });
  // The hills hide the sun; their crests catch a rim of light.
  for (size_t i = 0; i < c.px.size(); ++i) {
    float hide = std::max(hills.v[i], farHills.v[i] * 0.85f);
    c.px[i] = c.px[i] * (1 - hide);
  }
  Mask inside(256, 256);
  fillRoundRect(inside, g.x0 + g.band, g.y0 + g.band, g.x1 - g.band, g.y1 - g.band - 4, 1);
  Mask rim = intersect(subtract(grow(farHills, 1.5f), farHills), inside);
  addLight(c, rim, hex(0xffa860), 0.8f);
  Mask rim2 = intersect(subtract(grow(hills, 1.5f), hills), inside);
  addLight(c, rim2, hex(0xffc070), 0.6f);
  return c;
}

Canvas titleLetters(const Mask& letters) {
  // Chrome at dawn: pale sky on top, a dark horizon line, warm light below.
  int y0 = letters.h, y1 = 0;
  for (int y = 0; y < letters.h; ++y)
    for (int x = 0; x < letters.w; ++x)
      if (letters.get(x, y) > 0.5f) y0 = std::min(y0, y), y1 = std::max(y1, y);
  Canvas c(letters.w, letters.h);
  paintWith(c, letters, [&](float, float y) {
    float t = clamp01((y - y0) / float(y1 - y0));
    if (t < 0.55f) return mix(hex(0xf4f8ff), hex(0x4a5aa8), t / 0.55f);
    return mix(hex(0xff8a3c), hex(0xffe2a0), (t - 0.55f) / 0.45f);
  });
  return c;
}

std::pair<Canvas, Canvas> halves(const Canvas& full) {
  Canvas left(full.w / 2, full.h), right(full.w / 2, full.h);
  for (int y = 0; y < full.h; ++y)
    for (int x = 0; x < full.w / 2; ++x) left.at(x, y) = full.get(x, y), right.at(x, y) = full.get(x + full.w / 2, y);
  return {left, right};
}

Canvas background() {
  const int n = 512;
  Canvas c(n, n);
  fillWith(c, [&](float x, float y) {
    float dx = x - n / 2.f, dy = y - n / 2.f, r = std::hypot(dx, dy) / (n / 2.f);
    float a = std::atan2(dy, dx);
    float swirl = a + r * 2.2f;
    float rays = 0.5f + 0.5f * std::cos(swirl * 12);
    float neb = fbm(x / 70.f, y / 70.f, 5, 1234);
    float neb2 = fbm(x / 45.f + 9, y / 45.f, 4, 99);
    Rgb base = mix(hex(0x1c0f3c), hex(0x050514), clamp01(r * 1.2f));
    Rgb purple = hex(0x5a2070) * (std::max(0.f, neb - 0.42f) * 1.6f);
    Rgb teal = hex(0x14506a) * (std::max(0.f, neb2 - 0.5f) * 1.8f);
    Rgb ray = hex(0x3a2a70) * (rays * rays * 0.55f * (1 - clamp01(r)) * (0.6f + 0.4f * neb));
    Rgb core = hex(0xff9a50) * (0.35f * std::exp(-r * r * 30));
    return base + purple + teal + ray + core;
  });
  Rng rng(77);
  Mask stars(n, n);
  for (int i = 0; i < 400; ++i) fillCircle(stars, rng.range(0, n), rng.range(0, n), rng.range(0.4f, 0.9f), rng.range(0.2f, 0.9f));
  addLight(c, blur(stars, 0.7f), hex(0xd8e0ff), 0.45f);
  return c;
}

}  // namespace

std::vector<Picture> titlePictures() {
  std::vector<Picture> out;
  FrameGeometry frame;
  Mask frameShape = frameMask(frame);
  Canvas framed = nightPicture(frame);
  Canvas gold = frameColour(frame, 1.0f);
  paintWith(framed, frameShape, [&](float x, float y) { return gold.get(int(x), int(y)); });
  out.push_back(pcx(kDir + "rozud.pcx", framed));

  // The frame's flash is drawn nearer the eye (z 175 against 200), so its
  // picture is the frame shrunk by 175/200 to land on the same pixels.
  FrameGeometry nearer = frame;
  nearer.scale = 175.f / 200.f;
  Mask glowShape = blur(frameMask(nearer), 4);
  Canvas flash(256, 256);
  addLight(flash, glowShape, hex(0xffd070), 1.6f);
  addLight(flash, frameMask(nearer), hex(0xfff4d0), 0.7f);
  out.push_back(pcx(kDir + "marcobrillo.pcx", flash));

  Canvas sun = sunrise(frame);
  out.push_back(pcx(kDir + "s.pcx", sun));
  Canvas sunGlow = sun;
  blurCanvas(sunGlow, 6);
  for (auto& p : sunGlow.px) p = p * 1.6f;
  out.push_back(pcx(kDir + "sbrillo.pcx", sunGlow));

  // The group logo and its blurred twin.
  Mask logo(256, 64);
  TextStyle logoStyle;
  logoStyle.font = "DejaVuSans-Bold";
  logoStyle.size = 46;
  logoStyle.tracking = 7;
  drawText(logo, "KELVRA", logoStyle, 128, 32, 228);
  Canvas sharp = glowText(256, 64, logo, hex(0xffffff), hex(0x8fb4ff), hex(0x3050c0), 3, 0.9f);
  out.push_back(pcx(kDir + "KelvraEnfoque.pcx", sharp));
  Canvas soft(256, 64);
  addLight(soft, blur(logo, 5), hex(0x9fc0ff), 1.5f);
  addLight(soft, blur(logo, 12), hex(0x4060ff), 1.0f);
  out.push_back(pcx(kDir + "KelvraDesenfoque.pcx", soft));

  // "presents" is drawn squeezed to 0.75 x 0.4, so its letters are drawn
  // stretched by the inverse ratio and read with normal proportions.
  Mask presents(256, 128);
  TextStyle ps;
  ps.font = "DejaVuSerif-Italic";
  ps.size = 34;
  ps.stretchY = 0.75f / 0.4f;
  ps.tracking = 2;
  drawText(presents, "presents", ps, 128, 64, 230);
  out.push_back(pcx(kDir + "presents.pcx", glowText(256, 128, presents, hex(0xfff0d8), hex(0xffc890), hex(0x804020), 4, 0.7f)));

  out.push_back(tgaRgb(kDir + "background.tga", background(), TgaKind::Rle));

  // The production title: 512 x 128 split into halves drawn at +128 (left
  // on screen) and -128 (right), meeting at the centre.
  Mask title(512, 128);
  TextStyle ts;
  ts.font = "DejaVuSansCondensed-Bold";
  ts.size = 92;
  ts.tracking = 3;
  drawText(title, "VELMORADE", ts, 256, 66, 484);
  Mask outline = subtract(grow(title, 3), title);
  Canvas front = titleLetters(title);
  Canvas back(512, 128);
  addLight(back, subtract(blur(grow(title, 2), 9), title), hex(0xb040ff), 1.1f);
  addLight(back, outline, hex(0xff6a3a), 1.0f);
  Mask smear = grow(title, 2);
  {
    // A horizontal smear for the flash.
    Mask wide(512, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 512; ++x) {
        float s = 0;
        for (int k = -28; k <= 28; k += 2) s += smear.get(x + k, y) * (1 - std::fabs(k) / 30.f);
        wide.at(x, y) = s / 10.f;
      }
    smear = blur(wide, 2);
  }
  Canvas moblur(512, 128);
  addLight(moblur, smear, hex(0xffe0b0), 0.55f);
  addLight(moblur, blur(title, 3), hex(0xffffff), 0.35f);
  auto [frontL, frontR] = halves(front);
  auto [backL, backR] = halves(back);
  auto [blurL, blurR] = halves(moblur);
  out.push_back(pcx(kDir + "velfront1.pcx", frontL));
  out.push_back(pcx(kDir + "velfront2.pcx", frontR));
  out.push_back(pcx(kDir + "velback1.pcx", backL));
  out.push_back(pcx(kDir + "velback2.pcx", backR));
  out.push_back(pcx(kDir + "velmoblur1.pcx", blurL));
  out.push_back(pcx(kDir + "velmoblur2.pcx", blurR));

  Mask sub(512, 64);
  TextStyle ss;
  ss.font = "DejaVuSans";
  ss.size = 30;
  ss.tracking = 2;
  drawText(sub, "a real-time tale in six scenes", ss, 256, 32, 470);
  Canvas subSharp = glowText(512, 64, sub, hex(0xe8f4ff), hex(0xb0d0ff), hex(0x000000), 1, 0);
  Canvas subSoft(512, 64);
  addLight(subSoft, blur(sub, 4), hex(0x60c0ff), 1.4f);
  auto [subL, subR] = halves(subSharp);
  auto [softL, softR] = halves(subSoft);
  out.push_back(pcx(kDir + "subnormal1.pcx", subL));
  out.push_back(pcx(kDir + "subnormal2.pcx", subR));
  out.push_back(pcx(kDir + "subblur1.pcx", softL));
  out.push_back(pcx(kDir + "subblur2.pcx", softR));
  return out;
}

}  // namespace art
