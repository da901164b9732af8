// The robot comic's pictures, inked like a comic book: the five robot
// parts, the city skyline, the hero and his glow, seven speech bubbles,
// seven caption boxes and the interlude card. Everything drawn under the
// alpha test is a cut-out with its black outline inside the shape.
#include <algorithm>
#include <cmath>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

// Directory prefix shared by every picture path in this scene.
const std::string kDir = "textures/tembrik/";
// The ink colour used for every edge, outline and letter.
const Rgb kInk = hex(0x101018);

// A finished figure: its colours, plus the coverage that becomes the cut-out's alpha.
struct Layer {
  Canvas colour;
  Mask shape;
};

// Paints parts in order, each with an inked edge, and an outer outline
// around the whole figure.
struct Inking {
  // The canvas the parts accumulate on; later parts paint over earlier ones, so calls go back to
  // front.
  Canvas c;
  // Union of every part's mask, used by finish() for the outer outline and the returned shape.
  Mask all;
  // Width in pixels of the ink band drawn inside each part's edge.
  float line;
  Inking(int w, int h, float lineWidth) : c(w, h), all(w, h), line(lineWidth) {}
  template <class F>
  void part(const Mask& m, F colourAt) {
    // Fill first, then ink the ring between the mask and its shrunk copy. The edge line therefore
    // lies inside the part and never widens it.
    paintWith(c, m, colourAt);
    paint(c, subtract(m, shrink(m, line)), kInk);
    all = unite(all, m);
  }
  void part(const Mask& m, Rgb colour) {
    part(m, [&](float, float) { return colour; });
  }
  Layer finish() {
    // The outer outline is 0.8 line widths wide and lies outside the union. Including it in the
    // returned shape keeps it inside the cut-out.
    Mask outline = subtract(grow(all, line * 0.8f), all);
    paint(c, outline, kInk);
    return {c, unite(all, outline)};
  }
};

// Metal with a highlight band: light from the upper left.
auto metal(Rgb base, float x0, float x1) {
  // Returns a shader. t runs from 0 at x0 to 1 at x1 and is clamped outside that range.
  return [=](float x, float) {
    float t = clamp01((x - x0) / (x1 - x0));
    // A Gaussian highlight peaking at t = 0.3. For the head (x0 11, x1 53) that puts it near x
    // 23.6.
    float shine = std::exp(-std::pow((t - 0.3f) / 0.12f, 2));
    // Shades from 1.15 times the base on the x0 side down to 0.6 times at x1, plus the highlight.
    return mix(base * 1.15f, base * 0.6f, t) + hex(0xffffff) * (0.35f * shine);
  };
}

Layer robotHead() {
  // The face fills the top; the lower part is the neck, hidden by the body
  // until the head rises.
  Inking ink(64, 64, 1.6f);
  // All masks share the picture's 64 x 64 size, as the mask operations on them combine pixel by
  // pixel.
  Mask neck(64, 64), head(64, 64), antenna(64, 64), bulb(64, 64), eyes(64, 64), mouth(64, 64), ears(64, 64);
  fillRoundRect(neck, 25, 36, 39, 64, 2);
  fillCapsule(antenna, 32, 4, 32, 12, 1.3f);
  fillCircle(bulb, 32, 4, 3.2f);
  fillRoundRect(ears, 6, 18, 58, 30, 3);
  fillRoundRect(head, 11, 10, 53, 44, 7);
  fillCircle(eyes, 24, 23, 5.5f), fillCircle(eyes, 40, 23, 5.5f);
  fillRoundRect(mouth, 22, 33, 42, 39, 2);
  // The neck is painted first so the head, painted later, covers its top edge.
  ink.part(neck, metal(hex(0x7a8698), 25, 39));
  Mask rings(64, 64);
  for (float y : {44.f, 50.f, 56.f}) fillCapsule(rings, 26, y, 38, y, 0.8f);
  // The rings are clipped to the neck and painted without an ink edge. The top ring at y 44 sits
  // on the head's lower edge.
  paint(ink.c, intersect(rings, neck), kInk);
  ink.part(antenna, hex(0x9098a8));
  ink.part(bulb, hex(0xff4040));
  ink.part(ears, hex(0xd04030));
  ink.part(head, metal(hex(0xa8b8d0), 11, 53));
  ink.part(eyes, [](float x, float y) {
    // fmod folds both eyes onto one: x 24 gives 5.5 - 5.5 = 0, and x 40 gives fmod(21.5, 16) - 5.5
    // = 0. So d is the distance to whichever eye centre is nearer, and the gradient runs from
    // centre to rim.
    float d = std::hypot(std::fmod(x - 18.5f, 16.f) - 5.5f, y - 23);
    return mix(hex(0xffffc0), hex(0xffb000), clamp01(d / 5.5f));
  });
  Mask grill(64, 64);
  // Four slots at x 26, 30, 34 and 38. They are painted after the mouth and clipped to it, so they
  // get no ink edge.
  for (float x = 26; x <= 38; x += 4) fillCapsule(grill, x, 34, x, 38, 0.6f);
  ink.part(mouth, hex(0x303848));
  paint(ink.c, intersect(grill, mouth), hex(0x90a0b0));
  return ink.finish();
}

Layer robotBody() {
  Inking ink(128, 128, 3);
  Mask torso(128, 128), panel(128, 128), lights(128, 128), dial(128, 128), belt(128, 128);
  // Shoulder sockets reach the picture's sides, where the arms hang.
  Mask sockets(128, 128);
  // The two sockets are inked before the torso so the torso covers their inner ends.
  fillRoundRect(sockets, 2, 10, 30, 36, 8);
  fillRoundRect(sockets, 98, 10, 126, 36, 8);
  fillRoundRect(torso, 8, 8, 120, 120, 16);
  fillRoundRect(panel, 34, 30, 94, 82, 6);
  fillRoundRect(belt, 14, 100, 114, 118, 6);
  ink.part(sockets, hex(0x3a4660));
  ink.part(torso, metal(hex(0x5a7ab8), 8, 120));
  ink.part(belt, hex(0x3a4660));
  ink.part(panel, hex(0x1e2638));
  // Three lights at x 48, 64 and 80, each an inked part of its own.
  const uint32_t colours[] = {0xff5050, 0x50ff70, 0xffd040};
  for (int i = 0; i < 3; ++i) {
    Mask l(128, 128);
    fillCircle(l, 48 + i * 16, 44, 5);
    ink.part(l, hex(colours[i]));
    lights = unite(lights, l);
  }
  fillCircle(dial, 64, 66, 11);
  ink.part(dial, hex(0xe8f0ff));
  Mask needle(128, 128);
  // The needle runs from the dial's centre toward the upper right. Like the rivets below, it is
  // painted without ink and lies inside the torso, so the shape does not change.
  fillCapsule(needle, 64, 66, 71, 59, 1.5f);
  paint(ink.c, needle, hex(0xd02020));
  Mask rivets(128, 128);
  for (Pt p : {Pt{22, 18}, Pt{106, 18}, Pt{22, 92}, Pt{106, 92}}) fillCircle(rivets, p.x, p.y, 3);
  paint(ink.c, rivets, hex(0xc8d8f0));
  return ink.finish();
}

// An arm hanging from its shoulder; `shoulderRight` puts the shoulder on
// the side that meets the body.
Layer robotArm(bool shoulderRight) {
  Inking ink(64, 128, 2);
  // sx is the shoulder's x and hx the claw's. The elbow sits halfway between them, so true leans
  // the arm from x 50 down to 36, and false from 14 to 28.
  float sx = shoulderRight ? 50 : 14, hx = shoulderRight ? 36 : 28;
  Mask upper(64, 128), lower(64, 128), shoulder(64, 128), elbow(64, 128), claw(64, 128);
  fillCapsule(upper, sx, 16, (sx + hx) / 2, 58, 8.5f);
  fillCapsule(lower, (sx + hx) / 2, 58, hx, 96, 7.5f);
  fillCircle(shoulder, sx, 16, 12.5f);
  fillCircle(elbow, (sx + hx) / 2, 58, 8.5f);
  // The two claw halves mirror each other about hx.
  std::vector<Pt> left{{hx - 4, 98}, {hx - 14, 112}, {hx - 9, 124}, {hx - 5, 122}, {hx - 8, 112}, {hx + 1, 103}};
  std::vector<Pt> right{{hx + 4, 98}, {hx + 14, 112}, {hx + 9, 124}, {hx + 5, 122}, {hx + 8, 112}, {hx - 1, 103}};
  fillPolygon(claw, left);
  fillPolygon(claw, right);
  // Limbs are painted before the claw and joints, so the elbow and shoulder discs cover the
  // capsule ends.
  ink.part(upper, metal(hex(0x6a88c0), sx - 9, sx + 9));
  ink.part(lower, metal(hex(0x6a88c0), hx - 8, hx + 8));
  ink.part(claw, hex(0x8890a0));
  ink.part(elbow, hex(0xd04030));
  ink.part(shoulder, metal(hex(0xd04030), sx - 13, sx + 13));
  return ink.finish();
}

Layer robotLegs() {
  Inking ink(128, 128, 3);
  Mask hips(128, 128), legL(128, 128), legR(128, 128), knees(128, 128), feet(128, 128);
  fillRoundRect(hips, 30, 6, 98, 34, 8);
  // The legs lean slightly outward toward the feet.
  fillCapsule(legL, 46, 30, 42, 98, 11);
  fillCapsule(legR, 82, 30, 86, 98, 11);
  fillCircle(knees, 44, 64, 12), fillCircle(knees, 84, 64, 12);
  fillRoundRect(feet, 18, 96, 62, 122, 9);
  fillRoundRect(feet, 66, 96, 110, 122, 9);
  ink.part(legL, metal(hex(0x6a88c0), 31, 57));
  ink.part(legR, metal(hex(0x6a88c0), 71, 97));
  ink.part(knees, hex(0xd04030));
  // The hips are painted after the legs, covering their tops; the feet are painted last.
  ink.part(hips, metal(hex(0x4a5a80), 30, 98));
  ink.part(feet, metal(hex(0x3a4660), 18, 110));
  return ink.finish();
}

Layer city() {
  // 512 x 256, drawn at 1 x 0.75: the visible middle shows about columns
  // 128 to 384 and rows 0 to 230; the street runs along the bottom.
  Inking ink(512, 256, 2);
  // A fixed seed makes the skyline the same on every run.
  Rng rng(808);
  Mask back(512, 256);
  std::vector<Mask> front;
  for (float x = -10; x < 520;) {
    float w = rng.range(28, 56), top = rng.range(40, 120);
    // The back row extends 30 pixels above top. Each building advances by 0.7 to 1.0 of its width,
    // so neighbours overlap.
    fillRoundRect(back, x, top - 30, x + w, 260, 1);
    if (rng.below(3) == 0) fillCapsule(back, x + w / 2, top - 30, x + w / 2, top - 52, 1.2f);  // mast
    x += w * rng.range(0.7f, 1.0f);
  }
  // The back row gets a vertical gradient and no ink edge. Setting all directly makes it part of
  // the outline and the shape.
  paintWith(ink.c, back, [](float, float y) { return mix(hex(0x8fa8d0), hex(0x6f88b8), y / 256); });
  ink.all = back;
  const uint32_t walls[] = {0xe8d0a0, 0xc8a0b0, 0xa0c0d8, 0xe0b090, 0xb8c8a0, 0xd8d8e0};
  for (float x = -4; x < 516;) {
    float w = rng.range(36, 72), top = rng.range(80, 170);
    Mask b(512, 256);
    fillRoundRect(b, x, top, x + w, 260, 2);
    Rgb wall = hex(walls[rng.below(6)]);
    // Shades each front building across its own width, from the wall colour down to 0.75 times it.
    ink.part(b, [&](float px, float) { return mix(wall, wall * 0.75f, clamp01((px - x) / w)); });
    Mask windows(512, 256);
    // Window rows every 14 pixels, stopping above row 214. Columns are every 12 pixels and keep
    // about 4 pixels from the right wall.
    for (float wy = top + 8; wy < 214; wy += 14)
      for (float wx = x + 6; wx + 8 < x + w - 4; wx += 12) fillRoundRect(windows, wx, wy, wx + 7, wy + 9, 1);
    Mask lit(512, 256), dark(512, 256);
    // x can be negative (the first building starts off the left edge).
    for (size_t i = 0; i < windows.v.size(); ++i) {
      // Lit or dark is chosen per window cell: row / 14 plus column / 12 plus the building's x,
      // mod 3. Going through int64_t keeps the conversion of a negative x defined; the unsigned
      // wrap only shifts which windows are lit.
      bool on = ((i / 512) / 14 + (i % 512) / 12 + static_cast<size_t>(static_cast<int64_t>(x))) % 3 == 0;
      (on ? lit : dark).v[i] = windows.v[i];
    }
    paint(ink.c, lit, hex(0xfff0a0));
    paint(ink.c, dark, hex(0x3a4a6a));
    // The next building starts up to 6 pixels inside this one or up to 4 pixels past it.
    x += w + rng.range(-6, 4);
  }
  Mask street(512, 256), kerb(512, 256), stripe(512, 256);
  // The street and kerb extend past both picture edges so their inked edges fall outside it.
  fillRoundRect(street, -10, 214, 522, 270, 1);
  fillRoundRect(kerb, -10, 210, 522, 218, 1);
  for (float x = 4; x < 512; x += 40) fillRoundRect(stripe, x, 236, x + 22, 240, 1);
  ink.part(street, hex(0x4a4a58));
  ink.part(kerb, hex(0xb0b0b8));
  paint(ink.c, stripe, hex(0xf0f0f0));
  // Comic halftone dots on the walls.
  Mask dots(512, 256);
  // Dots every 6 pixels, with alternate rows offset by 3.
  for (int y = 4; y < 210; y += 6)
    for (int x = (y / 6) % 2 * 3; x < 512; x += 6) fillCircle(dots, x, y, 0.9f);
  // Clipped to everything inked except the back row, and drawn at 0.12 strength.
  paint(ink.c, intersect(dots, subtract(ink.all, back)), hex(0x000000), 0.12f);
  return ink.finish();
}

Layer hero() {
  // Standing, fists on hips, cape behind; head at the top of 128 x 256.
  Inking ink(128, 256, 2.5f);
  Mask cape(128, 256), legs(128, 256), boots(128, 256), body(128, 256), belt(128, 256), arms(128, 256),
      gloves(128, 256), head(128, 256), hair(128, 256), mask(128, 256), emblem(128, 256);
  // The cape is inked first so the whole figure sits in front of it.
  fillPolygon(cape, {{44, 62}, {84, 62}, {110, 236}, {64, 226}, {18, 236}});
  fillCapsule(legs, 54, 150, 48, 222, 9);
  fillCapsule(legs, 74, 150, 80, 222, 9);
  fillRoundRect(boots, 36, 200, 58, 240, 6);
  fillRoundRect(boots, 70, 200, 92, 240, 6);
  fillPolygon(body, {{40, 66}, {88, 66}, {82, 140}, {46, 140}});
  // Growing by 3 pixels widens the torso so it meets the arms and belt.
  body = grow(body, 3);
  fillRoundRect(belt, 44, 134, 84, 146, 3);
  fillCapsule(arms, 42, 72, 22, 104, 7);
  fillCapsule(arms, 22, 104, 40, 126, 6.5f);
  fillCapsule(arms, 86, 72, 106, 104, 7);
  fillCapsule(arms, 106, 104, 88, 126, 6.5f);
  fillCircle(gloves, 42, 128, 8), fillCircle(gloves, 86, 128, 8);
  fillCapsule(head, 64, 52, 64, 64, 7);
  fillEllipse(head, 64, 38, 15, 18);
  fillEllipse(hair, 62, 24, 16, 9, -0.2f);
  fillPolygon(mask, {{49, 32}, {79, 32}, {77, 42}, {51, 42}});
  fillPolygon(emblem, {{64, 82}, {78, 94}, {64, 118}, {50, 94}});
  // Darkens with horizontal distance from the centre line and, more slowly, toward the bottom.
  ink.part(cape, [](float x, float y) { return mix(hex(0xe02828), hex(0x901010), clamp01(std::fabs(x - 64) / 50 + y / 600)); });
  ink.part(legs, metal(hex(0x2850c0), 40, 88));
  ink.part(boots, hex(0xe02828));
  ink.part(arms, metal(hex(0x2850c0), 16, 112));
  ink.part(body, metal(hex(0x2850c0), 40, 88));
  ink.part(belt, hex(0xffc820));
  ink.part(gloves, hex(0xe02828));
  ink.part(head, hex(0xf0c090));
  ink.part(hair, hex(0x302018));
  ink.part(mask, hex(0x182040));
  Mask eyes(128, 256);
  fillEllipse(eyes, 58, 37, 3, 2), fillEllipse(eyes, 70, 37, 3, 2);
  // The eyes are painted over the mask without an ink edge.
  paint(ink.c, eyes, hex(0xffffff));
  ink.part(emblem, hex(0xffc820));
  Mask bolt(128, 256);
  fillPolygon(bolt, {{67, 86}, {58, 100}, {64, 100}, {60, 112}, {70, 96}, {64, 96}});
  paint(ink.c, bolt, hex(0xe02828));
  return ink.finish();
}

Canvas aura() {
  Canvas c(256, 256);
  fillWith(c, [](float x, float y) {
    float dx = (x - 128) / 128, dy = (y - 128) / 128;
    // Scaling dx by 1.25 means d reaches 1 at dx 0.8 but at dy 1.
    float d = std::hypot(dx * 1.25f, dy);  // taller than wide, like the hero
    float a = std::atan2(dy, dx);
    // The product of cosines stays within -1 to 1, so the rays vary brightness between 0.5 and 1.
    float rays = 0.75f + 0.25f * std::cos(a * 11) * std::cos(a * 5 + 1);
    float k = std::exp(-d * d * 5) * rays * (1 - smoothstep(0.75f, 0.95f, d));
    // The colour shifts toward the second tone near the centre, where exp(-12 d²) is largest.
    return mix(hex(0xff9a20), hex(0xfff8c0), std::exp(-d * d * 12)) * (k * 0.9f);
  });
  return c;
}

Layer bubble(const std::string& text, bool tailLeft, bool thought) {
  // 512 x 256 drawn at 0.2: the balloon leaves a margin so it stays inside
  // the screen; the tail points down toward the speaker (world +x is the
  // screen's left).
  Mask balloon(512, 256), letters(512, 256);
  // The balloon is an ellipse centred at (256, 112) with radii 236 x 96; the line-width limits
  // below rely on these numbers.
  fillEllipse(balloon, 256, 112, 236, 96);
  // tailLeft puts the tail's base at x 170 and points it further left; otherwise it sits at 342
  // and points right.
  float tx = tailLeft ? 170 : 342, dir = tailLeft ? -1 : 1;
  if (thought) {
    // The thought tail is two shrinking circles stepping outward and down.
    fillCircle(balloon, tx + dir * 40, 214, 16);
    fillCircle(balloon, tx + dir * 66, 238, 10);
  } else {
    // The speech tail is a triangle from a base near y 190 to a tip at y 252, 70 pixels out from
    // the base's centre.
    fillPolygon(balloon, {{tx - 30, 190}, {tx + 30, 196}, {tx + dir * 70, 252}});
  }
  TextStyle st;
  st.font = "DejaVuSansCondensed-Bold";
  st.size = 40;
  st.tracking = 1;
  // Up to three lines, separated by '\n'.
  std::vector<std::string> lines;
  // Splits on every '\n'. Text without one gives a single line, and a trailing '\n' adds an empty
  // last line.
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // Three lines sit closer and smaller, and each keeps inside the balloon's
  // width at its own height, so the outer lines do not run over the edge.
  const bool three = lines.size() >= 3;
  if (three) st.size = 32;
  // Lines are centred on the balloon's centre row 112. Two lines sit at 87 and 137; three at 72,
  // 112 and 152.
  float lineHeight = three ? 40 : 50, top = 112 - lineHeight * (lines.size() - 1) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    float y = top + lineHeight * i, width = 400;
    if (three) {
      // dy is the line's vertical reach from the centre, allowing 0.55 of the letter size, as a
      // fraction of the 96 radius.
      float dy = (std::fabs(y - 112) + st.size * 0.55f) / 96;
      // Example, three lines at size 32: the top line has dy (40 + 17.6) / 96 = 0.6, so its width
      // is 472 × 0.8 - 36 = 341.6. The middle line gets about 428, so the 400 cap holds.
      width = std::min(width, 2 * 236 * std::sqrt(std::max(0.f, 1 - dy * dy)) - 36);
    }
    drawText(letters, lines[i], st, 256, y, width);
  }
  // The letters are drawn inside the balloon, so only the balloon sets the outline and the cut-out
  // shape.
  Inking ink(512, 256, 5);
  ink.part(balloon, [](float, float y) { return mix(hex(0xffffff), hex(0xf0f4ff), y / 256); });
  // The letters are painted after the balloon's fill and inked edge.
  paint(ink.c, letters, kInk);
  return ink.finish();
}

Canvas caption(const std::string& text, Rgb paper) {
  Canvas c(256, 32, paper);
  Mask frame(256, 32), inner(256, 32);
  // The frame minus the inner rectangle leaves a 2-pixel border at the picture's edges.
  fillRoundRect(frame, 0, 0, 256, 32, 0);
  fillRoundRect(inner, 2, 2, 254, 30, 0);
  paint(c, subtract(frame, inner), kInk);
  Mask letters(256, 32);
  TextStyle st;
  st.font = "DejaVuSansCondensed-Bold";
  st.size = 17;
  // Centred in the box; letters are held to 236 pixels, 10 from each side.
  drawText(letters, text, st, 128, 16, 236);
  paint(c, letters, kInk);
  return c;
}

Canvas interlude() {
  Mask m(256, 64);
  TextStyle st;
  st.font = "DejaVuSansCondensed-Bold";
  st.size = 34;
  st.slant = 0.2f;
  drawText(m, "SECONDS LATER...", st, 128, 32, 236);
  Canvas c(256, 64);
  // The blurred glow goes down first; the letters are then painted over it.
  addLight(c, blur(m, 3), hex(0x4080ff), 0.6f);
  paint(c, m, hex(0xffffff));
  return c;
}

}  // namespace

std::vector<Picture> comicPictures() {
  std::vector<Picture> out;
  // Each layer is drawn once; its colour and shape go into the same cut-out.
  Layer body = robotBody(), head = robotHead(), arm1 = robotArm(true), arm2 = robotArm(false), legs = robotLegs();
  // The order of these pushes does not matter: allPictures() reorders by the required paths.
  out.push_back(tgaCutout(kDir + "cuerporobot.tga", body.colour, body.shape, TgaKind::Raw));
  out.push_back(tgaCutout(kDir + "cabezarobot.tga", head.colour, head.shape, TgaKind::Raw));
  out.push_back(tgaCutout(kDir + "brazo1.tga", arm1.colour, arm1.shape, TgaKind::Rle));
  out.push_back(tgaCutout(kDir + "brazo2.tga", arm2.colour, arm2.shape, TgaKind::Rle));
  out.push_back(tgaCutout(kDir + "piernas.tga", legs.colour, legs.shape, TgaKind::Raw));
  Layer town = city();
  out.push_back(tgaCutout(kDir + "ciudad.tga", town.colour, town.shape, TgaKind::Rle));
  Layer h = hero();
  out.push_back(tgaCutout(kDir + "heroe.tga", h.colour, h.shape, TgaKind::Rle));
  out.push_back(pcx(kDir + "aura.pcx", aura()));

  // Bubbles at x -30 and -40 belong to the robot (left of the screen's
  // centre), those at -85 to the hero on the right.
  struct Line {
    const char* bubble;
    bool robot;
    const char* caption;
  };
  const Line story[] = {
      {"BEEP. CITY SCAN\nCOMPLETE. NO\nHUMANS IN SIGHT.", true, "Dawn. A stranger walks into the city."},
      {"STOP RIGHT THERE,\nTIN CAN!", false, "Our hero arrives, as heroes do."},
      {"GREETINGS. I ONLY\nCAME TO WATCH\nTHE SUNRISE.", true, "The robot means no harm."},
      {"A ROBOT WHO\nLIKES SUNRISES?", false, "The hero is not so sure."},
      {"AND DEMOS.\nI RENDER THEM\nMYSELF.", true, "Our hero is starting to listen."},
      {"THEN SHOW ME!\nI LOVE FLARES!", false, "His glow flickers with excitement."},
      {"HOLD ON TO\nYOUR CAPE!", true, "Next: a show of light."},
  };
  // The count of 7 matches the story array. Bubble i becomes file i + 1, and robot lines take the
  // left-pointing tail.
  for (int i = 0; i < 7; ++i) {
    Layer b = bubble(story[i].bubble, story[i].robot, false);
    // Even-indexed bubbles are RLE and odd ones raw; the captions below alternate the other way
    // round.
    out.push_back(tgaCutout(kDir + "bocadillos/bocadillo" + std::to_string(i + 1) + ".tga", b.colour, b.shape,
                            i % 2 ? TgaKind::Raw : TgaKind::Rle));
  }
  for (int i = 0; i < 7; ++i)
    out.push_back(tgaRgb(kDir + "subtitles/subtitulo" + std::to_string(i + 1) + ".tga", caption(story[i].caption, hex(0xffe88a)),
                         i % 2 ? TgaKind::Rle : TgaKind::Raw));
  out.push_back(pcx(kDir + "segundos.pcx", interlude()));
  return out;
}

}  // namespace art
