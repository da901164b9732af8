// The greetings scene's cards: eighteen group logos, each in its own style,
// the title card and the "special thanks" pictures. Cards are 512 x 256,
// drawn at a quarter scale (768 x 384 pixels on screen), additively on black.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/scenes.h"
#include "art/text.h"

namespace art {

namespace {

// Every path here is this directory followed by a file name. The thanks cards add a further
// subfolder.
const std::string kDir = "textures/greets/";
constexpr float kPi = 3.14159265f;
constexpr int kW = 512, kH = 256;

// One look for a logo: a font, a gradient from top to bottom for the letter fill, outline and glow
// colours, an ornament number chosen by the switch in ornament(), and a slant.
struct LogoStyle {
  const char* font;
  Rgb top, bottom, outline, glow;
  int ornament;  // 0 bars, 1 ring, 2 stripes, 3 sparkles, 4 frame, 5 wave
  float slant;
};

// The ornament shape is drawn into a single mask, then lit twice: once blurred by 4 at 0.7 and
// once sharp at 0.9.
void ornament(Canvas& c, int kind, Rgb colour, Rng& rng) {
  Mask m(kW, kH);
  switch (kind) {
    case 0:
      fillRoundRect(m, 60, 196, 452, 202, 3);
      fillRoundRect(m, 60, 54, 452, 60, 3);
      break;
    case 1: fillRing(m, 256, 128, 112, 117); break;
    case 2:
      for (int i = 0; i < 6; ++i) fillRoundRect(m, 40, 186 + i * 9, 472 - i * 40, 190 + i * 9, 2);
      break;
    case 3:
      // Each sparkle within 50 rows of row 128 is skipped rather than replaced, so fewer than 24
      // may appear and none fall across the lettering band.
      for (int i = 0; i < 24; ++i) {
        float x = rng.range(20, kW - 20), y = rng.range(20, kH - 20), r = rng.range(2, 6);
        if (std::fabs(y - 128) < 50) continue;
        fillTaper(m, x - r * 2, y, x + r * 2, y, 0.6f, 0.6f);
        fillTaper(m, x, y - r * 2, x, y + r * 2, 0.6f, 0.6f);
        fillCircle(m, x, y, 1.5f);
      }
      break;
    case 4: {
      Mask outer(kW, kH), inner(kW, kH);
      fillRoundRect(outer, 24, 40, 488, 216, 18);
      fillRoundRect(inner, 29, 45, 483, 211, 14);
      m = subtract(outer, inner);
      break;
    }
    // The default case covers ornament 5 and any other value.
    default: {
      std::vector<Pt> wave;
      for (float x = 30; x <= 482; x += 4) wave.push_back({x, 204 + 8 * std::sin(x / 24)});
      strokePolyline(m, wave, 2.2f);
      break;
    }
  }
  addLight(c, blur(m, 4), colour, 0.7f);
  addLight(c, m, colour, 0.9f);
}

// The ornament is drawn first, then a blurred glow around the thickened letters. Next come the
// thickened letters painted with Rgb{}, then the outline ring, and finally the gradient fill
// blended in.
Canvas logoCard(const std::string& name, const LogoStyle& s, uint32_t seed) {
  Canvas c(kW, kH);
  Rng rng(seed);
  ornament(c, s.ornament, s.glow, rng);
  Mask letters(kW, kH);
  TextStyle st;
  st.font = s.font;
  st.size = 80;
  st.slant = s.slant;
  st.tracking = 2;
  drawText(letters, name, st, 256, 128, 420);
  Mask thick = grow(letters, 3);
  Mask outline = subtract(thick, letters);
  addLight(c, blur(thick, 10), s.glow, 0.8f);
  // Painting the thickened shape covers the glow and the ornament under the letters before the
  // outline is lit on top.
  paint(c, thick, Rgb{});
  addLight(c, outline, s.outline, 1.0f);
  Canvas fill = glowText(kW, kH, letters, s.top, s.bottom, Rgb{}, 1, 0);
  // letters.v[i] is the blend weight. Where coverage is 0 the card is kept, where it is 1 the fill
  // replaces it, and edge pixels mix the two.
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = mix(c.px[i], fill.px[i], letters.v[i]);
  return c;
}

// Soft lettering for the thanks cards.
void caption(Canvas& c, const std::string& text, float y, float size, Rgb colour) {
  Mask m(kW, kH);
  TextStyle st;
  st.font = "DejaVuSerif-Italic";
  st.size = size;
  drawText(m, text, st, 256, y, 460);
  addLight(c, blur(m, 3), colour * 0.6f, 0.8f);
  addLight(c, m, colour, 1.0f);
}

// Brightness falls from 1.3 times base at lightX to 0.55 times base 90 pixels to the right. For
// example, the drink at x = 260 with lightX = 215 gets t = 0.5. A 2-pixel rim outside the mask is
// lit at 1.4 times base.
void shaded(Canvas& c, const Mask& m, Rgb base, float lightX) {
  paintWith(c, m, [&](float x, float) {
    float t = clamp01((x - lightX) / 90);
    return mix(base * 1.3f, base * 0.55f, t);
  });
  addLight(c, subtract(grow(m, 2), m), base * 1.4f, 0.7f);
}

Canvas coke() {
  Canvas c(kW, kH);
  Mask glass(kW, kH), drink(kW, kH), bubbles(kW, kH), straw(kW, kH);
  fillPolygon(glass, {{206, 40}, {306, 40}, {294, 200}, {218, 200}});
  fillPolygon(drink, {{210, 70}, {302, 70}, {292, 196}, {220, 196}});
  fillTaper(straw, 280, 18, 262, 150, 4, 4);
  Rng rng(3);
  for (int i = 0; i < 22; ++i) fillCircle(bubbles, rng.range(222, 290), rng.range(80, 190), rng.range(1.5f, 3.5f));
  // The drink is grown by 1 before it is subtracted, so a thin dark gap separates the glass from
  // the drink.
  addLight(c, subtract(glass, grow(drink, 1)), hex(0x406080), 0.5f);
  shaded(c, drink, hex(0x6a2010), 215);
  // The bubbles are limited to the inside of the drink.
  addLight(c, intersect(bubbles, drink), hex(0xffc090), 0.8f);
  shaded(c, straw, hex(0xe03030), 258);
  caption(c, "fuelled by coke", 228, 26, hex(0xffd0c0));
  return c;
}

Canvas coffee() {
  Canvas c(kW, kH);
  Mask cup(kW, kH), handle(kW, kH), saucer(kW, kH), steam(kW, kH), crema(kW, kH);
  fillRoundRect(cup, 196, 90, 300, 186, 22);
  fillRing(handle, 304, 134, 16, 25);
  fillEllipse(saucer, 250, 192, 92, 12);
  fillEllipse(crema, 248, 96, 48, 8);
  for (int k = 0; k < 3; ++k) {
    std::vector<Pt> s;
    // Each steam line climbs from row 76 to row 22 in steps of 3 and sways with its own phase k.
    for (float y = 76; y > 20; y -= 3) s.push_back({228 + k * 20 + 7 * std::sin(y / 9 + k), y});
    strokePolyline(steam, s, 2.5f);
  }
  shaded(c, saucer, hex(0xd8d0c8), 170);
  shaded(c, unite(cup, handle), hex(0xf0e8e0), 200);
  paint(c, crema, hex(0x8a5430));
  addLight(c, blur(steam, 3), hex(0xc0c8d8), 0.5f);
  caption(c, "and coffee", 228, 26, hex(0xffe8c8));
  return c;
}

Canvas pizza() {
  Canvas c(kW, kH);
  Mask slice(kW, kH), crust(kW, kH), pepperoni(kW, kH), basil(kW, kH);
  fillPolygon(slice, {{256, 200}, {186, 50}, {326, 50}});
  std::vector<Pt> arc;
  // The crust arc has radius 170 and is centred at (256, 212). At ±0.45 its ends land near x = 256
  // ± 74, y ≈ 59, close to the top edge of the slice.
  for (float a = -0.45f; a <= 0.45f; a += 0.05f) arc.push_back({256 + 170 * std::sin(a), 212 - 170 * std::cos(a)});
  strokePolyline(crust, arc, 9);
  for (Pt p : {Pt{236, 72}, Pt{280, 80}, Pt{256, 118}, Pt{232, 112}, Pt{262, 160}}) fillCircle(pepperoni, p.x, p.y, 11);
  for (Pt p : {Pt{300, 62}, Pt{246, 140}, Pt{214, 66}}) fillEllipse(basil, p.x, p.y, 7, 3.5f, 0.7f);
  shaded(c, slice, hex(0xf0c040), 190);
  shaded(c, crust, hex(0xc07830), 190);
  paint(c, pepperoni, hex(0xb02818));
  paint(c, basil, hex(0x30a030));
  caption(c, "and pizza", 228, 26, hex(0xfff0c0));
  return c;
}

Canvas glue() {
  Canvas c(kW, kH);
  Mask tube(kW, kH), cap(kW, kH), label(kW, kH), drop(kW, kH);
  fillPolygon(tube, {{150, 92}, {330, 112}, {330, 152}, {150, 172}, {142, 132}});
  fillRoundRect(cap, 330, 116, 372, 148, 5);
  fillRoundRect(label, 196, 110, 290, 156, 6);
  fillCircle(drop, 392, 168, 9);
  // A triangle above the circle gives the drop its point.
  fillPolygon(drop, {{384, 164}, {400, 164}, {392, 146}});
  shaded(c, tube, hex(0xd0d8e0), 150);
  shaded(c, cap, hex(0xe04040), 330);
  paint(c, label, hex(0x2050c0));
  Mask word(kW, kH);
  TextStyle st;
  st.size = 24;
  drawText(word, "GLUE", st, 243, 133);
  paint(c, word, hex(0xffffff));
  addLight(c, drop, hex(0xf0f0ff), 0.9f);
  caption(c, "all held together with glue", 228, 26, hex(0xe0e8ff));
  return c;
}

Canvas friendCard() {
  Canvas c(kW, kH);
  Mask heart(kW, kH);
  fillCircle(heart, 232, 92, 28);
  fillCircle(heart, 280, 92, 28);
  // The heart is two circles and a triangle pointing down.
  fillPolygon(heart, {{206, 106}, {306, 106}, {256, 170}});
  shaded(c, heart, hex(0xff4070), 210);
  caption(c, "and a good friend", 220, 28, hex(0xffd0e0));
  return c;
}

Canvas hairdresser() {
  Canvas c(kW, kH);
  Mask blades(kW, kH), rings(kW, kH), comb(kW, kH);
  fillTaper(blades, 236, 120, 330, 58, 7, 2);
  fillTaper(blades, 236, 100, 330, 162, 7, 2);
  fillRing(rings, 210, 80, 10, 17);
  fillRing(rings, 210, 140, 10, 17);
  fillTaper(blades, 222, 90, 238, 116, 5, 5);
  fillTaper(blades, 222, 130, 238, 104, 5, 5);
  fillRoundRect(comb, 140, 170, 372, 182, 4);
  // The comb's teeth are 4 pixels wide and spaced every 8 pixels.
  for (float x = 146; x < 368; x += 8) fillRoundRect(comb, x, 180, x + 4, 200, 1);
  shaded(c, blades, hex(0xc8d0e0), 220);
  shaded(c, rings, hex(0xf0a020), 190);
  shaded(c, comb, hex(0x40c0b0), 140);
  caption(c, "and a haircut, at last", 228, 26, hex(0xd0fff0));
  return c;
}

Canvas greetingsCard() {
  Canvas c(kW, kH);
  Mask big(kW, kH);
  TextStyle st;
  st.font = "DejaVuSans-Bold";
  st.size = 72;
  st.tracking = 6;
  drawText(big, "GREETINGS", st, 256, 112, 460);
  addLight(c, blur(big, 10), hex(0xff6020), 0.8f);
  Canvas fill = glowText(kW, kH, big, hex(0xffffff), hex(0xffb040), Rgb{}, 1, 0);
  // The same blend as in logoCard: the gradient fill replaces the card in proportion to letter
  // coverage.
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = mix(c.px[i], fill.px[i], big.v[i]);
  caption(c, "fly out to all our friends", 180, 26, hex(0xffe0c0));
  return c;
}

}  // namespace

std::vector<Picture> greetingsPictures() {
  const char* names[18] = {"Nebulon",     "Quartz Cats",  "Pixel Monks",  "Ember Tape",   "Byte Harbour", "Fjordlight",
                           "Hex Garden",  "Lumen Ferrets", "Polygon Kiosk", "Saffron Loop", "Delta Owls",  "Gridlock Choir",
                           "Copper Lynx", "Nimbus Arcade", "Static Orchard", "Velvet Ratio", "Moss & Modem", "Tin Comet"};
  const LogoStyle styles[6] = {
      {"DejaVuSans-Bold", hex(0xffffff), hex(0x60c0ff), hex(0x2080ff), hex(0x1040c0), 0, 0},
      {"DejaVuSerif-BoldItalic", hex(0xfff0c0), hex(0xff9020), hex(0xff5010), hex(0xa03010), 1, 0},
      {"DejaVuSansCondensed-Bold", hex(0xe0ffe0), hex(0x40e080), hex(0x20c060), hex(0x106030), 2, 0.15f},
      {"DejaVuSansMono-Bold", hex(0xffe0ff), hex(0xe040ff), hex(0xa020e0), hex(0x6010a0), 3, 0},
      {"DejaVuSerif-Bold", hex(0xffffe0), hex(0xffd040), hex(0xc09020), hex(0x806010), 4, 0},
      {"DejaVuSans-BoldOblique", hex(0xe0ffff), hex(0x20e0e0), hex(0xff4080), hex(0x104060), 5, 0},
  };
  std::vector<Picture> out;
  for (int i = 0; i < 18; ++i) {
    char path[64];
    // This gives names greet01.pcx to greet18.pcx, with snprintf bounded by the 64-byte buffer.
    std::snprintf(path, sizeof path, "%sgreet%02d.pcx", kDir.c_str(), i + 1);
    // (i · 5) % 6 runs 0, 5, 4, 3, 2, 1 and repeats, so neighbouring cards use different styles
    // and each style appears three times. Seeds run from 900 to 917.
    out.push_back(pcx(path, logoCard(names[i], styles[(i * 5) % 6], 900 + i)));
  }
  const std::string special = kDir + "special/";
  out.push_back(pcx(special + "coke.pcx", coke()));
  out.push_back(pcx(special + "coffee.pcx", coffee()));
  out.push_back(pcx(special + "pizza.pcx", pizza()));
  out.push_back(pcx(special + "glue.pcx", glue()));
  out.push_back(pcx(special + "friend.pcx", friendCard()));
  out.push_back(pcx(special + "pelu.pcx", hairdresser()));
  out.push_back(pcx(special + "greetings.pcx", greetingsCard()));
  (void)kPi;
  return out;
}

}  // namespace art
