// Encoders for the two picture formats the demo reads from its archive:
// 8-bit run-length PCX with a 256-colour palette at the end, and true-colour
// TGA (uncompressed type 2 or run-length type 10), rows stored bottom first.
#pragma once

#include <cstdint>
#include <vector>

// indices: width*height palette indices, top row first. palette: 768 bytes.
std::vector<uint8_t> encodePcx(int width, int height, const uint8_t* indices, const uint8_t* palette);
// pixels: width*height*bpp bytes R,G,B(,A), top row first; bpp 3 or 4.
std::vector<uint8_t> encodeTga(int width, int height, int bpp, const uint8_t* pixels, bool rle);
