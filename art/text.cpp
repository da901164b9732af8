// FreeType lettering; see art_text.h. Hinting is off and pen positions keep
// their fractions, so the same font file gives the same pixels every run.
#include "art/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace art {

namespace {

// Owns the FreeType handle and keeps every face it has loaded, by name, until the process ends;
// the destructor frees the faces before the library.
struct Library {
  FT_Library lib = nullptr;
  std::map<std::string, FT_Face> faces;
  Library() {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("cannot start FreeType");
  }
  ~Library() {
    for (auto& f : faces) FT_Done_Face(f.second);
    FT_Done_FreeType(lib);
  }
  // A face is loaded on first use only; a failed load throws and stores nothing, so a later call
  // tries the file again.
  FT_Face face(const std::string& name) {
    auto it = faces.find(name);
    if (it != faces.end()) return it->second;
    std::string path = fontDirectory() + "/" + name + ".ttf";
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &f))
      throw std::runtime_error("cannot load font " + path + " (Debian package fonts-dejavu-core)");
    faces[name] = f;
    return f;
  }
};

// Built on the first call, so a FreeType start-up failure is thrown from the first renderText.
Library& library() {
  static Library lib;
  return lib;
}

// FreeType faces are not shared between threads; scenes draw in parallel.
std::mutex& libraryLock() {
  static std::mutex m;
  return m;
}

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Counts the continuation bytes from the lead byte's high bits: 0xC3 gives c >> 5 == 6, so 1.
    // A stray continuation byte or 0xF8 and above gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence that runs past the end becomes U+FFFD: a lone "\xC3" at i 0 in a 1-byte string
    // has 0 + 1 >= 1. For ASCII the added 1 keeps the test false.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD), ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

std::string fontDirectory() { return "/usr/share/fonts/truetype/dejavu"; }

Mask renderText(const std::string& text, const TextStyle& st, int pad) {
  std::lock_guard<std::mutex> hold(libraryLock());
  FT_Face face = library().face(st.font);
  // 26.6 fixed point at 72 dpi makes `size` pixels per em: 32 becomes 2048.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(st.size * 64)), 72, 72);
  FT_Matrix matrix;
  matrix.xx = static_cast<FT_Fixed>(std::lround(st.stretchX * 65536));
  // Shear is scaled by stretchY, so slant stays relative to the stretched height.
  matrix.xy = static_cast<FT_Fixed>(std::lround(st.slant * st.stretchY * 65536));
  matrix.yx = 0;
  matrix.yy = static_cast<FT_Fixed>(std::lround(st.stretchY * 65536));
  FT_Set_Transform(face, &matrix, nullptr);

  // First pass places the glyph bitmaps on a generous canvas; the second
  // crops to the ink.
  struct Placed {
    Mask bitmap;
    int x, y;
  };
  std::vector<Placed> placed;
  double pen = 0;
  FT_UInt previous = 0;
  for (char32_t cp : decodeUtf8(text)) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector k;
      if (!FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &k)) pen += k.x / 64.0 * st.stretchX;
    }
    previous = index;
    // A glyph that fails to load draws nothing and does not move the pen.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
    FT_GlyphSlot slot = face->glyph;
    // The whole pixels place the bitmap, and the fraction shifts the outline in 1/64 pixels, so
    // fractional pen positions show in the anti-aliasing.
    double whole = std::floor(pen);
    FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround((pen - whole) * 64)), 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
      const FT_Bitmap& b = slot->bitmap;
      Placed p{Mask(static_cast<int>(b.width), static_cast<int>(b.rows)), static_cast<int>(whole) + slot->bitmap_left,
               -slot->bitmap_top};
      for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) p.bitmap.at(x, y) = b.buffer[y * b.pitch + x] / 255.f;
      placed.push_back(std::move(p));
    }
    pen += slot->advance.x / 64.0 + st.tracking;
  }
  // The face is cached and reused, so its transform is reset for later calls.
  FT_Set_Transform(face, nullptr, nullptr);
  // No ink at all, such as empty text or only spaces, still gives a blank mask of one pixel plus
  // the padding.
  if (placed.empty()) return Mask(1 + 2 * pad, 1 + 2 * pad);
  int x0 = placed[0].x, y0 = placed[0].y, x1 = x0, y1 = y0;
  for (const auto& p : placed) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x + p.bitmap.w), y1 = std::max(y1, p.y + p.bitmap.h);
  }
  Mask out(x1 - x0 + 2 * pad, y1 - y0 + 2 * pad);
  for (const auto& p : placed) stamp(out, p.bitmap, p.x - x0 + pad, p.y - y0 + pad);
  return out;
}

void drawText(Mask& m, const std::string& text, TextStyle style, float cx, float cy, float maxWidth) {
  Mask ink = renderText(text, style);
  // Size and tracking shrink once, by the width ratio: ink 300 wide with maxWidth 228 gives k =
  // 0.76.
  if (maxWidth > 0 && ink.w > maxWidth) {
    float k = maxWidth / ink.w;
    style.size *= k;
    style.tracking *= k;
    ink = renderText(text, style);
  }
  stamp(m, ink, static_cast<int>(std::lround(cx - ink.w / 2.0f)), static_cast<int>(std::lround(cy - ink.h / 2.0f)));
}

}  // namespace art
