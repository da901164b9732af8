// PCX and TGA encoders; see image_writers.h.
#include "art/image_writers.h"

#include <cstring>

namespace {
// Writes the low 16 bits of v little-endian at offset at; the vector must already hold at + 2
// bytes, which the zero-filled headers provide.
void put16(std::vector<uint8_t>& o, size_t at, int v) {
  o[at] = static_cast<uint8_t>(v & 0xFF);
  o[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
}  // namespace

std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* indices, const uint8_t* palette) {
  std::vector<uint8_t> o(128, 0);
  o[0] = 10;  // manufacturer
  o[1] = 5;   // version 3.0 with palette
  o[2] = 1;   // run-length encoding
  o[3] = 8;   // bits per pixel
  // The header keeps the last pixel coordinate rather than the size, so a 320-wide image stores
  // 319; the minimum coordinates at offsets 4 to 7 stay zero.
  put16(o, 8, width - 1);
  put16(o, 10, height - 1);
  put16(o, 12, 72);
  put16(o, 14, 72);
  o[65] = 1;  // planes
  put16(o, 66, width);  // bytes per line: no padding
  put16(o, 68, 1);      // colour palette
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = indices + static_cast<size_t>(y) * width;
    for (int x = 0; x < width;) {
      int run = 1;
      while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
      // A lone index of 0xC0 or more would read as a count byte, so it goes out as a run of one:
      // index 200 becomes 0xC1, 200.
      if (run > 1 || row[x] >= 0xC0) o.push_back(static_cast<uint8_t>(0xC0 | run));
      o.push_back(row[x]);
      x += run;
    }
  }
  o.push_back(0x0C);
  o.insert(o.end(), palette, palette + 768);
  return o;
}

std::vector<uint8_t> encodeTga(int width, int height, int bpp, const uint8_t* pixels, bool rle) {
  std::vector<uint8_t> o(18, 0);
  o[2] = rle ? 10 : 2;
  put16(o, 12, width);
  put16(o, 14, height);
  o[16] = static_cast<uint8_t>(bpp * 8);
  o[17] = bpp == 4 ? 8 : 0;  // alpha bits; origin bottom left
  auto pixel = [&](int x, int yStored, uint8_t* out) {
    // Stored row 0 reads the bottom source row (height - 1), and the bytes go out as B, G, R, then
    // alpha.
    const uint8_t* p = pixels + (static_cast<size_t>(height - 1 - yStored) * width + x) * bpp;
    out[0] = p[2], out[1] = p[1], out[2] = p[0];
    if (bpp == 4) out[3] = p[3];
  };
  uint8_t a[4], b[4];
  for (int y = 0; y < height; ++y) {
    if (!rle) {
      for (int x = 0; x < width; ++x) {
        pixel(x, y, a);
        o.insert(o.end(), a, a + bpp);
      }
      continue;
    }
    for (int x = 0; x < width;) {
      pixel(x, y, a);
      int run = 1;
      while (x + run < width && run < 128 && (pixel(x + run, y, b), std::memcmp(a, b, bpp) == 0)) ++run;
      if (run > 1) {
        o.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        o.insert(o.end(), a, a + bpp);
        x += run;
        continue;
      }
      // A raw packet up to the next repeat.
      int count = 1;
      while (x + count < width && count < 128) {
        uint8_t c[4];
        pixel(x + count, y, b);
        // The raw packet ends before a pixel that equals its successor, so that pair can open a
        // run packet; its header is count - 1 with the top bit clear.
        if (x + count + 1 < width && (pixel(x + count + 1, y, c), std::memcmp(b, c, bpp) == 0)) break;
        ++count;
      }
      o.push_back(static_cast<uint8_t>(count - 1));
      for (int i = 0; i < count; ++i) {
        pixel(x + i, y, b);
        o.insert(o.end(), b, b + bpp);
      }
      x += count;
    }
  }
  return o;
}
