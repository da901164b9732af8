// The garden scene's pictures: night stars and clouds, the daybreak sky,
// three layers of plants, four insects, the walking figure, the jittering
// words, the sign and the artists' credits. The plants, insects, figure and
// sign are cut-outs for the alpha test.
#include <algorithm>
#include <cmath>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

// Every path that gardenPictures writes is this directory followed by a file name.
const std::string kDir = "textures/plova/";
constexpr float kPi = 3.14159265f;

// Seed 11 is fixed, so the star field comes out the same on every run. Faint dots, bright stars
// and cross-shaped glints each go into their own mask, and all three are lit over the galaxy band
// once it is filled.
Canvas stars() {
  Canvas c(256, 256);
  Rng rng(11);
  Mask faint(256, 256), bright(256, 256), glints(256, 256);
  // Each of the 420 faint dots gets its own random radius and a random last argument between 0.3
  // and 1, so the dots differ from one another.
  for (int i = 0; i < 420; ++i) fillCircle(faint, rng.range(0, 256), rng.range(0, 256), rng.range(0.35f, 0.7f), rng.range(0.3f, 1));
  for (int i = 0; i < 40; ++i) {
    // Bright stars stay in rows 0 to 200, which leaves the bottom 56 rows with faint dots only.
    float x = rng.range(0, 256), y = rng.range(0, 200);
    fillCircle(bright, x, y, rng.range(0.8f, 1.3f));
    // Every fourth bright star gets a glint: i = 0, 4, …, 36, so ten of the forty. The glint is a
    // horizontal and a vertical spike, each 12 pixels long and centred on the star.
    if (i % 4 == 0) {
      fillTaper(glints, x - 6, y, x + 6, y, 0.2f, 0.2f, 0.6f);
      fillTaper(glints, x, y - 6, x, y + 6, 0.2f, 0.2f, 0.6f);
    }
  }
  // A faint band of the galaxy across the sky.
  fillWith(c, [&](float x, float y) {
    // d is the vertical distance from the line y − 60 = 0.35 (x − 128), divided by 40. At x = 128,
    // y = 100 this gives d = 1, so the band is at exp(−1) ≈ 0.37 of its peak there.
    float d = std::fabs((y - 60) - (x - 128) * 0.35f) / 40.f;
    float band = std::exp(-d * d) * fbm(x / 30.f, y / 30.f, 4, 21);
    return hex(0x30305a) * (band * 0.8f);
  });
  // The layers are lit in a fixed order: faint dots, then a blurred halo of the bright stars, then
  // their sharp cores, then the glints.
  addLight(c, faint, hex(0xb8c4ff), 0.75f);
  addLight(c, blur(bright, 1.5f), hex(0x8090ff), 0.8f);
  addLight(c, bright, hex(0xfff8e8), 1.0f);
  addLight(c, glints, hex(0xc0d0ff), 0.8f);
  return c;
}

// Seen through the sprite's placement, row r of the sky is world height
// 40 + 1.25 (128 - r): the top of the screen is row 56, the horizon behind
// the far plants about row 150.
Canvas sky() {
  // The sky is a vertical gradient through seven colour stops, with a sun glow and pink cloud
  // streaks laid over it.
  Canvas c(256, 256);
  struct Stop {
    float row;
    uint32_t colour;
  };
  const Stop stops[] = {{0, 0x0a1238}, {56, 0x16265e}, {100, 0x3c4a8c}, {132, 0x9a6a9c},
                        {152, 0xf09a78}, {172, 0xffc27a}, {256, 0xffe6b0}};
  fillWith(c, [&](float x, float y) {
    size_t i = 0;
    while (i + 2 < std::size(stops) && y > stops[i + 1].row) ++i;
    float t = clamp01((y - stops[i].row) / (stops[i + 1].row - stops[i].row));
    Rgb base = mix(hex(stops[i].colour), hex(stops[i + 1].colour), smoothstep(0, 1, t));
    // The sun's glow behind the hills, right of centre on screen.
    float d = std::hypot((x - 170) / 1.6f, y - 170);
    base = base + hex(0xffb060) * (0.45f * std::exp(-d / 40.f));
    // Thin pink clouds lit from below.
    float streak = fbm(x / 60.f, y / 7.f, 4, 5);
    // Cloud streaks fade in between rows 70 and 110 and fade out between rows 135 and 150, so none
    // of them reach the horizon.
    float band = smoothstep(0.55f, 0.72f, streak) * smoothstep(70, 110, y) * (1 - smoothstep(135, 150, y));
    return mix(base, hex(0xffb0a0), band * 0.55f);
  });
  return c;
}

// The cloud texture is shaped by noise and faded out toward every edge, so it has no hard border.
Canvas nightClouds() {
  // Drawn stretched by (2, 0.7): shapes are drawn half as wide and taller.
  Canvas c(256, 128);
  fillWith(c, [&](float x, float y) {
    float n = fbm(x / 22.f, y / 30.f, 5, 31);
    // fadeY follows half a sine wave: it is 0 on the top and bottom rows and 1 at row 64.
    float fadeY = std::sin(kPi * clamp01(y / 128.f));
    // fadeX ramps from 0 to 1 across the first 24 columns and back down across the last 24.
    float fadeX = smoothstep(0, 24, x) * smoothstep(256, 232, x);
    float k = smoothstep(0.45f, 0.75f, n) * fadeY * fadeX;
    // The lit part reads the same noise seed at an offset of (0.3, −0.4), so the bright areas sit
    // off-centre inside each cloud shape.
    float lit = smoothstep(0.5f, 0.9f, fbm(x / 22.f + 0.3f, y / 30.f - 0.4f, 5, 31));
    // Because the result is multiplied by k, a pixel is black wherever the cloud mask k is 0.
    return mix(hex(0x2a3050), hex(0x8890c0), lit) * k;
  });
  return c;
}

// Each cut-out picture pairs a colour canvas with the mask that tgaCutout receives as its shape.
struct Layer {
  Canvas colour;
  Mask shape;
};

// A grass blade bending from its root toward its tip.
void blade(Mask& m, float x, float y, float height, float bend, float width) {
  // The control point sits at 30% of the bend and 60% of the height, so the blade stays nearly
  // upright low down and leans mostly near its tip.
  Pt a{x, y}, b{x + bend * 0.3f, y - height * 0.6f}, c{x + bend, y - height};
  std::vector<Pt> pts = quadBezier(a, b, c, 8);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    // t0 and t1 are fractions along the curve. The width tapers linearly from width + 0.3 at the
    // root to 0.3 at the tip, so even the tip keeps some thickness.
    float t0 = float(i) / (pts.size() - 1), t1 = float(i + 1) / (pts.size() - 1);
    fillTaper(m, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, width * (1 - t0) + 0.3f, width * (1 - t1) + 0.3f);
  }
}

// Colours a plant mask: a vertical gradient, noise, and a warm rim of
// dawn light along the upper edges.
Canvas shadePlants(const Mask& shape, Rgb top, Rgb bottom, Rgb rim, uint32_t seed, float rimGain) {
  // The rim colour lights only the upper edges of the shape. The gradient and the noise colour the
  // whole canvas, and the cut-out mask trims them afterwards.
  Canvas c(shape.w, shape.h);
  Mask lower(shape.w, shape.h);
  // lower is the shape moved down two rows, because each pixel reads the pixel two rows above it.
  // Subtracting lower from the shape therefore leaves a band about two pixels deep along every
  // edge that faces upward.
  for (int y = 0; y < shape.h; ++y)
    for (int x = 0; x < shape.w; ++x) lower.at(x, y) = shape.get(x, y - 2);
  Mask edge = blur(subtract(shape, lower), 0.8f);
  fillWith(c, [&](float x, float y) {
    // t runs from 0 to 1 over the height of the canvas, not the height of each plant.
    float t = clamp01(y / shape.h);
    float n = fbm(x / 9.f, y / 9.f, 3, seed);
    return mix(top, bottom, t) * (0.8f + 0.4f * n);
  });
  addLight(c, edge, rim, rimGain);
  return c;
}

// The far hills are a wavy ridge polygon with seventy trees standing along its line.
Layer farPlants() {
  // Rows map to world height -50 + (128 - r); the tree line sits near the
  // middle of the screen.
  Mask m(256, 256);
  Rng rng(41);
  // The polygon begins and ends at the bottom corners, so everything below the ridge is filled.
  std::vector<Pt> hill{{0, 256}};
  // The ridge height is 98 − 8 sin(x/40) − 5 sin(x/17 + 2). At x = 0 this gives 98 − 5 sin 2 ≈
  // 93.5.
  for (float x = 0; x <= 256; x += 4) hill.push_back({x, 98 - 8 * std::sin(x / 40.f) - 5 * std::sin(x / 17.f + 2)});
  hill.push_back({256, 256});
  fillPolygon(m, hill);
  for (int i = 0; i < 70; ++i) {
    // The tree's base uses the same ridge formula, so every tree stands on the hill. x reaches 8
    // pixels past each side so that trees also cover the edges.
    float x = rng.range(-8, 264), base = 98 - 8 * std::sin(x / 40.f) - 5 * std::sin(x / 17.f + 2);
    float r = rng.range(5, 12);
    // The circle's centre sits 0.6 r above the ridge, so its lower part sinks into the hill and
    // leaves no gap.
    fillCircle(m, x, base - r * 0.6f, r);
    // i % 3 == 0 holds for 24 of the 70 trees.
    if (i % 3 == 0) fillEllipse(m, x, base - r * 1.6f, r * 0.45f, r * 1.3f);  // a poplar
  }
  Canvas c = shadePlants(m, hex(0x3a4a6a), hex(0x1c2a3a), hex(0xff9a70), 43, 0.55f);
  return {c, m};
}

Layer middlePlants() {
  // Row r is world height -75 + (128 - r).
  Mask m(512, 256);
  Rng rng(57);
  for (int i = 0; i < 60; ++i) {
    float x = rng.range(-10, 522), r = rng.range(10, 22), top = rng.range(100, 130);
    // Each of the 60 bushes is made of five circles, jittered within r of its centre and of its
    // top row.
    for (int k = 0; k < 5; ++k) fillCircle(m, x + rng.range(-r, r), top + rng.range(0, r), r * rng.range(0.6f, 1.0f));
  }
  Mask ground(512, 256);
  // The rectangle runs past the left, right and bottom edges, so only its rounded top edge at row
  // 128 shows.
  fillRoundRect(ground, -20, 128, 532, 300, 10);
  Mask shape = unite(m, ground);
  Canvas c = shadePlants(shape, hex(0x3f7a44), hex(0x15361c), hex(0xffc080), 59, 0.6f);
  // Small flowers dotted over the bushes.
  Mask flowers(512, 256);
  Rng frng(61);
  for (int i = 0; i < 140; ++i) {
    float x = frng.range(0, 512), y = frng.range(95, 200);
    // A flower is kept only where the shape is fully set, so no flower floats in a gap. Flowers
    // that are skipped are not retried, so fewer than 140 may be drawn.
    if (shape.get(int(x), int(y)) < 1) continue;
    fillCircle(flowers, x, y, frng.range(1.2f, 2.2f));
  }
  paint(c, flowers, hex(0xffe0f0), 0.9f);
  // The returned cut-out is the bush shape alone.
  return {c, shape};
}

// The near layer is grass blades with broad leaves at the sides and six flowers on stems.
Layer nearPlants() {
  // Row r is world height -55 + (128 - r); the centre stays low so the
  // figure shows above the grass.
  Mask grass(256, 256);
  Rng rng(73);
  for (int i = 0; i < 260; ++i) {
    float x = rng.range(-6, 262);
    // side goes from 0 at the centre to 1 at either edge. Height grows with side², so at x = 0 the
    // blade gains 70 pixels, at x = 64 it gains 17.5, and at the centre it gains nothing.
    float side = std::fabs(x - 128) / 128.f;
    float h = rng.range(25, 60) + side * side * 70;
    // Roots sit at row 262, below the bottom of the canvas, so no blade shows a cut end.
    blade(grass, x, 262, h + 45, rng.range(-18, 18), rng.range(1.6f, 3.2f));
  }
  // Broad leaves at the two sides.
  Mask leaves(256, 256);
  for (int i = 0; i < 8; ++i) {
    // Four leaves start from the left edge at x = 10, 24, 38, 52, and four from the right edge at
    // x = 246, 232, 218, 204.
    float x = i < 4 ? 10 + i * 14 : 246 - (i - 4) * 14;
    // The leaves are at rows 170, 184, 198 and 212. Each tilts ±0.5, and every odd-numbered leaf
    // tilts a further 0.3.
    fillEllipse(leaves, x, 170 + (i % 4) * 14, 8, 30, (i < 4 ? 0.5f : -0.5f) + (i % 2) * 0.3f);
  }
  Mask shape = unite(grass, leaves);
  Canvas c = shadePlants(shape, hex(0x5aa848), hex(0x123a16), hex(0xffd090), 79, 0.8f);
  // Flowers on stems among the grass.
  Mask stems(256, 256), petals(256, 256), hearts(256, 256);
  const Pt heads[] = {{22, 92}, {52, 118}, {205, 100}, {236, 84}, {178, 132}, {88, 140}};
  for (Pt p : heads) {
    // The stem starts below the canvas and is 262 − p.y tall, so its tip reaches the flower head.
    // It starts at p.x + 4 and bends −4, so the tip ends at p.x.
    blade(stems, p.x + 4, 262, 262 - p.y, -4, 1.4f);
    for (int k = 0; k < 6; ++k) {
      // Six petals 60° apart, each centred 5 pixels from the heart and turned to lie along its own
      // radius.
      float a = k * kPi / 3;
      fillEllipse(petals, p.x + std::cos(a) * 5, p.y + std::sin(a) * 5, 4.5f, 2.6f, a);
    }
    fillCircle(hearts, p.x, p.y, 2.8f);
  }
  paint(c, stems, hex(0x2e6a28));
  paint(c, petals, hex(0xffffff));
  paint(c, hearts, hex(0xffc020));
  // Stems, petals and hearts are added to the cut-out so the flower parts that stick out past the
  // grass are kept.
  return {c, unite(shape, unite(stems, unite(petals, hearts)))};
}

// Insects, seen from above with the head at the top.
Layer ladybird() {
  Mask body(64, 64), head(64, 64), legs(64, 64), spots(64, 64);
  for (int s : {-1, 1})
    for (int k = 0; k < 3; ++k) fillCapsule(legs, 32 + s * 10, 26 + k * 9, 32 + s * 21, 22 + k * 12, 1.1f);
  fillCircle(head, 32, 17, 8);
  fillEllipse(body, 32, 35, 17, 19);
  for (Pt p : {Pt{25, 30}, Pt{39, 30}, Pt{23, 42}, Pt{41, 42}, Pt{32, 24}, Pt{28, 49}, Pt{36, 49}}) fillCircle(spots, p.x, p.y, 3.4f);
  Mask shape = unite(unite(body, head), legs);
  Canvas c(64, 64);
  paint(c, legs, hex(0x101010));
  paint(c, head, hex(0x141414));
  fillCircle(head, 0, 0, 0);
  Mask eyes(64, 64);
  fillCircle(eyes, 27, 14, 2), fillCircle(eyes, 37, 14, 2);
  paint(c, eyes, hex(0xf0f0f0));
  paintWith(c, body, [&](float x, float y) {
    // The shading centre lies at (27, 28), up and to the left of the body's centre. The colour
    // reaches its darker end 22 pixels from that point.
    float d = std::hypot(x - 27, y - 28) / 22;
    return mix(hex(0xff6a4a), hex(0xb01010), clamp01(d));
  });
  paint(c, spots, hex(0x100808));
  Mask seam(64, 64);
  fillCapsule(seam, 32, 20, 32, 53, 0.6f);
  paint(c, seam, hex(0x400000));
  return {c, shape};
}

Layer beetle() {
  Mask body(64, 64), legs(64, 64), horns(64, 64);
  for (int s : {-1, 1}) {
    for (int k = 0; k < 3; ++k) {
      float y = 28 + k * 9;
      // Each leg is three points long: from the body, out to a joint, and on to a foot, with the
      // feet splayed further back for the rear legs.
      std::vector<Pt> leg{{32.f + s * 8, y}, {32.f + s * 18, y - 4 + k * 3}, {32.f + s * 24, y + 4 + k * 5}};
      strokePolyline(legs, leg, 1.2f);
    }
    strokePolyline(horns, {{32.f + s * 3, 12}, {32.f + s * 8, 6}, {32.f + s * 14, 5}}, 1.0f);
  }
  // Three ellipses from top to bottom: head, thorax and wing cases.
  fillEllipse(body, 32, 15, 7, 6);
  fillEllipse(body, 32, 24, 11, 7);
  fillEllipse(body, 32, 42, 13, 17);
  Mask shape = unite(unite(body, legs), horns);
  Canvas c(64, 64);
  paint(c, unite(legs, horns), hex(0x1a120a));
  paintWith(c, body, [&](float x, float y) {
    // A gaussian stripe centred on x = 27 gives the sheen.
    float sheen = std::exp(-std::pow((x - 27) / 5.f, 2)) * 0.8f;
    // sin(y / 5) makes bands of colour along the length of the body.
    return mix(hex(0x0c2a3a), hex(0x3ad0a0), 0.35f + 0.3f * std::sin(y / 5.f)) + hex(0xa0ffe0) * sheen * 0.5f;
  });
  Mask seam(64, 64);
  fillCapsule(seam, 32, 28, 32, 58, 0.6f);
  paint(c, seam, hex(0x041008));
  return {c, shape};
}

Layer greenBug() {
  Mask body(64, 64), legs(64, 64), feelers(64, 64);
  for (int s : {-1, 1}) {
    for (int k = 0; k < 3; ++k) fillCapsule(legs, 32 + s * 8, 26 + k * 8, 32 + s * 20, 30 + k * 10, 1.0f);
    strokePolyline(feelers, {{32.f + s * 3, 13}, {32.f + s * 9, 5}, {32.f + s * 16, 2}}, 0.8f);
  }
  // A shield bug: a rounded shield with a pointed tail.
  std::vector<Pt> shield{{32, 12}, {44, 18}, {48, 30}, {44, 44}, {32, 58}, {20, 44}, {16, 30}, {20, 18}};
  fillPolygon(body, shield);
  // The body is widened by 1 before it is used both as the cut-out shape and as the area to fill.
  body = grow(body, 1);
  Mask shape = unite(unite(body, legs), feelers);
  Canvas c(64, 64);
  paint(c, unite(legs, feelers), hex(0x254a10));
  paintWith(c, body, [&](float x, float y) {
    float d = std::hypot(x - 28, y - 26) / 26;
    return mix(hex(0xb8f060), hex(0x2a7a18), clamp01(d));
  });
  Mask plate(64, 64);
  fillPolygon(plate, {{32, 30}, {40, 34}, {32, 50}, {24, 34}});
  // A diamond plate drawn at half strength.
  paint(c, plate, hex(0xd8ff90), 0.5f);
  return {c, shape};
}

Layer fly() {
  Mask body(64, 64), wings(64, 64), legs(64, 64), eyes(64, 64);
  for (int s : {-1, 1}) {
    // The wings tilt 0.45 outward on each side.
    fillEllipse(wings, 32 + s * 11, 34, 7, 15, s * 0.45f);
    for (int k = 0; k < 3; ++k) fillCapsule(legs, 32 + s * 4, 26 + k * 5, 32 + s * 13, 22 + k * 10, 0.7f);
    fillCircle(eyes, 32 + s * 4.5f, 19, 3.6f);
  }
  fillEllipse(body, 32, 27, 5, 7);
  fillEllipse(body, 32, 38, 5.5f, 9);
  Mask shape = unite(unite(unite(body, wings), legs), eyes);
  Canvas c(64, 64);
  paint(c, legs, hex(0x101010));
  paintWith(c, wings, [&](float x, float y) {
    // A vein lies wherever |sin((x + y) · 0.9)| < 0.15 and darkens the wing to 0.6. The veins are
    // diagonal lines about 3.5 units of x + y apart.
    float vein = std::fabs(std::sin((x + y) * 0.9f)) < 0.15f ? 0.6f : 1.f;
    return hex(0xc8dcf0) * vein;
  });
  paint(c, body, hex(0x2a2a34));
  Mask stripes(64, 64);
  for (float y : {34.f, 39.f, 44.f}) fillCapsule(stripes, 28, y, 36, y, 0.8f);
  // intersect keeps the stripes inside the body outline.
  paint(c, intersect(stripes, body), hex(0x6a6a78));
  paint(c, eyes, hex(0xa01818));
  return {c, shape};
}

// The walking figure: a little gardener in a straw hat, walking in place
// facing right. The four frames are contact, passing, contact with the
// other leg, passing; the far arm and leg are shaded darker so the frames
// differ. The fifth picture waves.
Layer gardener(float phase, bool waving) {
  const float hipY = 78, shoulderY = 46;
  // For phases 0, 0.25, 0.5 and 0.75, swing is 0.45, 0, −0.45, 0 and lift is 0, 1, 0, −1. bob is
  // therefore 0, −2, 0, −2, so the figure rises 2 rows on the passing frames.
  const float swing = std::cos(phase * 2 * kPi) * 0.45f, lift = std::sin(phase * 2 * kPi);
  const float bob = -2 * std::fabs(lift);
  Canvas c(64, 128);
  Mask all(64, 128);
  // Each part is painted over the earlier ones with a thin dark edge.
  auto part = [&](const Mask& m, Rgb colour) {
    paint(c, m, colour);
    paint(c, subtract(m, shrink(m, 1)), hex(0x3a2418), 0.6f);
    all = unite(all, m);
  };
  auto leg = [&](float angle, float knee, Rgb cloth) {
    Mask trousers(64, 128), shoe(64, 128);
    Pt hip{32, hipY + bob};
    // Angles are measured from straight down. With angle 0.45, the knee lands at (32 + 0.435 · 17,
    // hip.y + 0.9 · 17) ≈ (39.4, hip.y + 15.3).
    Pt kn{hip.x + std::sin(angle) * 17, hip.y + std::cos(angle) * 17};
    // The lower leg's angle is reduced by knee, so a larger knee value bends the shin further
    // back.
    Pt foot{kn.x + std::sin(angle - knee) * 18, kn.y + std::cos(angle - knee) * 18};
    fillCapsule(trousers, hip.x, hip.y, kn.x, kn.y, 5);
    fillCapsule(trousers, kn.x, kn.y, foot.x, foot.y, 4.3f);
    fillEllipse(shoe, foot.x + 3, foot.y + 2, 6.5f, 3.5f);
    part(trousers, cloth);
    part(shoe, hex(0x3a2414));
  };
  auto arm = [&](float angle, bool raised, float shade) {
    Mask sleeve(64, 128), hand(64, 128);
    Pt sh{32, shoulderY + 5 + bob};
    // A raised arm ignores angle and uses a fixed pose, with the elbow up and forward and the hand
    // above it.
    Pt el = raised ? Pt{sh.x + 12, sh.y - 12} : Pt{sh.x + std::sin(angle) * 15, sh.y + std::cos(angle) * 15};
    Pt ha = raised ? Pt{el.x + 4, el.y - 14} : Pt{el.x + std::sin(angle + 0.3f) * 13, el.y + std::cos(angle + 0.3f) * 13};
    fillCapsule(sleeve, sh.x, sh.y, el.x, el.y, 4);
    fillCapsule(hand, el.x, el.y, ha.x, ha.y, 3.2f);
    fillCircle(hand, ha.x, ha.y, 3.8f);
    // The hand is drawn before the sleeve, so the sleeve covers the wrist joint.
    part(hand, hex(0xf2c49a) * shade);
    part(sleeve, hex(0xe04a3a) * shade);
  };
  // Each arm swings against the leg on its own side.
  arm(swing, false, 0.75f);
  // The far leg bends most when lift is negative: at phase 0.75, lift = −1 and knee = 0.95.
  leg(-swing, 0.15f + std::max(0.f, -lift) * 0.8f, hex(0x22397a));
  Mask torso(64, 128), hips(64, 128);
  fillRoundRect(hips, 22, hipY - 4 + bob, 42, hipY + 6 + bob, 3);
  fillRoundRect(torso, 21, shoulderY + bob, 43, hipY + 4 + bob, 6);
  part(hips, hex(0x2c4a9a));
  // The torso is painted directly rather than through part, so it gets no dark rim. It is still
  // added to all by hand.
  paint(c, torso, hex(0xe04a3a));
  all = unite(all, torso);
  Mask stripes(64, 128);
  // Vertical stripes at x = 23, 28, 33 and 38.
  for (float x = 23; x < 43; x += 5) fillCapsule(stripes, x, shoulderY + 2 + bob, x, hipY + 2 + bob, 0.9f);
  paint(c, intersect(stripes, torso), hex(0xc02c22));
  // The near leg is drawn over the torso and bends when lift is positive, that is, at phase 0.25.
  leg(swing, 0.15f + std::max(0.f, lift) * 0.8f, hex(0x2c4a9a));
  // The near arm is drawn last. In the fifth picture it is raised.
  arm(-swing, waving, 1.0f);
  Mask neck(64, 128), head(64, 128), hair(64, 128), hat(64, 128), band(64, 128), eye(64, 128);
  fillCapsule(neck, 32, shoulderY - 4 + bob, 32, shoulderY + 2 + bob, 3.5f);
  fillCircle(head, 32, 32 + bob, 11);
  fillCircle(head, 41, 34 + bob, 3);  // nose, facing right
  fillEllipse(hair, 26, 30 + bob, 6, 8);
  fillEllipse(hat, 32, 23 + bob, 20, 4);
  fillEllipse(hat, 32, 18 + bob, 11, 8);
  fillRoundRect(band, 21, 20 + bob, 43, 23 + bob, 1);
  fillCircle(eye, 37, 31 + bob, 1.4f);
  part(neck, hex(0xf2c49a));
  paint(c, head, hex(0xf2c49a));
  all = unite(all, head);
  part(hair, hex(0x5a3418));
  // The hat darkens from row 14 downward, and sin(x) adds a fine ripple across it.
  paintWith(c, hat, [&](float x, float y) { return mix(hex(0xf8dc80), hex(0xc8a040), clamp01((y - 14) / 14 + 0.2f * std::sin(x))); });
  all = unite(all, hat);
  paint(c, intersect(band, hat), hex(0xb02020));
  paint(c, eye, hex(0x201010));
  // A dark outline makes the figure read against the grass.
  Mask outline = subtract(grow(all, 1.2f), all);
  paint(c, outline, hex(0x1a1410));
  return {c, unite(all, outline)};
}

Canvas wordGlow(const std::string& text, Rgb core, Rgb glow) {
  // Drawn twice, additively: half brightness here.
  Mask m(128, 32);
  TextStyle st;
  st.font = "DejaVuSans-Bold";
  st.size = 25;
  st.slant = 0.15f;
  drawText(m, text, st, 64, 16, 118);
  Canvas c(128, 32);
  // The blurred halo is lit before the sharp letters.
  addLight(c, blur(m, 3), glow, 0.6f);
  addLight(c, m, core, 0.75f);
  return c;
}

Canvas creditText(const std::string& text, float size, const std::string& font, Rgb colour, Rgb glow) {
  Mask m(128, 32);
  TextStyle st;
  st.font = font;
  st.size = size;
  // Credits are drawn with tracking 1 and no slant, unlike the slanted glowing words.
  st.tracking = 1;
  drawText(m, text, st, 64, 16, 120);
  Canvas c(128, 32);
  addLight(c, blur(m, 2.5f), glow, 0.8f);
  addLight(c, m, colour, 1.0f);
  return c;
}

Layer sign() {
  Mask plank(128, 128), post(128, 128), letters(128, 128);
  // The post runs from row 60 to the bottom and overlaps the plank, which spans rows 14 to 78, so
  // the two join.
  fillRoundRect(post, 56, 60, 72, 128, 2);
  fillRoundRect(plank, 8, 14, 120, 78, 8);
  TextStyle st;
  st.font = "DejaVuSerif-Bold";
  st.size = 44;
  drawText(letters, "N\u00ba1", st, 64, 47, 96);
  Mask shape = unite(plank, post);
  Canvas c(128, 128);
  // Noise stretched to x/40 against y/3 makes the grain run horizontally.
  paintWith(c, unite(plank, post), [&](float x, float y) {
    float grain = fbm(x / 40.f, y / 3.f, 3, 9);
    return mix(hex(0x6a3c18), hex(0xc08040), grain);
  });
  // A 5-pixel band inside the plank's edge is darkened.
  Mask inner = shrink(plank, 5);
  Mask edge = subtract(plank, inner);
  paint(c, edge, hex(0x4a2810), 0.7f);
  Mask shadow(128, 128);
  // The shadow is the letters moved 2 pixels right and 2 down. It is painted before the letters,
  // so it shows only beside them.
  stamp(shadow, letters, 2, 2);
  paint(c, shadow, hex(0x301808), 0.8f);
  paint(c, letters, hex(0xfff0c0));
  Mask nails(128, 128);
  for (Pt p : {Pt{16, 22}, Pt{112, 22}, Pt{16, 70}, Pt{112, 70}}) fillCircle(nails, p.x, p.y, 2.2f);
  paint(c, nails, hex(0x909090));
  return {c, shape};
}

// The subtitle is a full rectangle written through tgaRgb, not a cut-out.
Canvas signSubtitle() {
  Canvas c(256, 32);
  fillWith(c, [&](float, float y) { return mix(hex(0x204a22), hex(0x0e2a12), y / 32); });
  Mask border(256, 32);
  fillRoundRect(border, 1, 1, 255, 31, 3);
  Mask inside = shrink(border, 2);
  paint(c, subtract(border, inside), hex(0xd8b050));
  Mask text(256, 32);
  TextStyle st;
  st.font = "DejaVuSerif-Italic";
  st.size = 17;
  drawText(text, "voted best garden of the party", st, 128, 16, 236);
  paint(c, text, hex(0xfff0c8));
  return c;
}

Layer banner() {
  Mask ribbon(256, 64), text(256, 64);
  std::vector<Pt> pts;
  // The top edge sags from row 18 at the ends to row 23 at x = 128. The bottom edge is walked
  // backward, so the points go around the ribbon without crossing.
  for (float x = 10; x <= 246; x += 4) pts.push_back({x, 18 + 5 * std::sin((x - 10) / 236 * kPi)});
  for (float x = 246; x >= 10; x -= 4) pts.push_back({x, 46 + 5 * std::sin((x - 10) / 236 * kPi)});
  fillPolygon(ribbon, pts);
  // Two notched tails with their inner points at (8, 36) and (248, 36) overlap the ends of the
  // ribbon.
  fillPolygon(ribbon, {{0, 22}, {18, 22}, {18, 50}, {0, 50}, {8, 36}});
  fillPolygon(ribbon, {{256, 22}, {238, 22}, {238, 50}, {256, 50}, {248, 36}});
  TextStyle st;
  st.font = "DejaVuSans-Bold";
  st.size = 18;
  drawText(text, "tembrik & plova", st, 128, 36, 200);
  Canvas c(256, 64);
  paintWith(c, ribbon, [&](float, float y) { return mix(hex(0xe04848), hex(0x901818), y / 64); });
  paint(c, text, hex(0xfff4d0));
  return {c, ribbon};
}

}  // namespace

// The returned list follows the order of the push_back calls.
std::vector<Picture> gardenPictures() {
  std::vector<Picture> out;
  out.push_back(pcx(kDir + "estrellas.pcx", stars()));
  out.push_back(tgaRgb(kDir + "cielo.tga", sky(), TgaKind::Raw));
  Layer nearL = nearPlants(), midL = middlePlants(), farL = farPlants();
  out.push_back(tgaCutout(kDir + "plantascerca.tga", nearL.colour, nearL.shape, TgaKind::Rle));
  out.push_back(tgaCutout(kDir + "plantasmedio.tga", midL.colour, midL.shape, TgaKind::Rle));
  out.push_back(tgaCutout(kDir + "plantasfondo.tga", farL.colour, farL.shape, TgaKind::Raw));
  out.push_back(pcx(kDir + "nubes.pcx", nightClouds()));
  Layer f = fly();
  out.push_back(tgaCutout(kDir + "mosca.tga", f.colour, f.shape, TgaKind::Rle));
  for (int i = 0; i < 5; ++i) {
    // Pictures 1 to 4 use phases 0, 0.25, 0.5 and 0.75. Picture 5 uses phase 1.0, which gives the
    // same pose as phase 0 but with the near arm waving.
    Layer g = gardener(i * 0.25f, i == 4);
    out.push_back(tgaCutout(kDir + "TheOne" + std::to_string(i + 1) + ".tga", g.colour, g.shape,
                            i % 2 ? TgaKind::Raw : TgaKind::Rle));
  }
  Layer bug = greenBug(), bee = beetle(), lady = ladybird();
  out.push_back(tgaCutout(kDir + "bichoverde.tga", bug.colour, bug.shape, TgaKind::Rle));
  out.push_back(tgaCutout(kDir + "escarabajo.tga", bee.colour, bee.shape, TgaKind::Raw));
  out.push_back(tgaCutout(kDir + "mariquita.tga", lady.colour, lady.shape, TgaKind::Rle));
  out.push_back(pcx(kDir + "dorv.pcx", wordGlow("DORV", hex(0xffc0ff), hex(0xc040ff))));
  out.push_back(pcx(kDir + "burnin.pcx", wordGlow("BURNIN'", hex(0xffe0a0), hex(0xff4010))));
  out.push_back(pcx(kDir + "computin.pcx", wordGlow("COMPUTIN'", hex(0xc0fff0), hex(0x10c0ff))));
  Layer s = sign();
  out.push_back(tgaCutout(kDir + "number1.tga", s.colour, s.shape, TgaKind::Rle));
  out.push_back(tgaRgb(kDir + "number1sub.tga", signSubtitle(), TgaKind::Raw));
  Layer b = banner();
  out.push_back(tgaCutout(kDir + "bannercillo.tga", b.colour, b.shape, TgaKind::Rle));
  out.push_back(pcx(kDir + "tembrik.pcx", creditText("tembrik", 24, "DejaVuSans-Bold", hex(0xfff2e0), hex(0xff8040))));
  out.push_back(pcx(kDir + "plova.pcx", creditText("plova", 24, "DejaVuSans-Bold", hex(0xfff2e0), hex(0xff8040))));
  out.push_back(pcx(kDir + "gfxartists.pcx",
                    creditText("graphics", 18, "DejaVuSerif-Italic", hex(0xd0ffd0), hex(0x30a040))));
  return out;
}

}  // namespace art
