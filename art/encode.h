// Turns the art generator's canvases into the archive's picture files:
// 256-colour PCX with a palette fitted to each image, and TGA with or
// without alpha.
#pragma once

#include <string>

#include "art/raster.h"
#include "assets/archive_file.h"

namespace art {

enum class TgaKind { Raw, Rle };  // image types 2 and 10

// Median-cut palette of at most 256 colours; pure black stays exact, so
// additively drawn pictures add nothing where they are black.
PackFile pcxFile(const std::string& path, const Canvas& c);
PackFile tgaRgbFile(const std::string& path, const Canvas& c, TgaKind kind);
// A picture for the alpha test, which passes alpha below 0.35: alpha 0 on
// the shape and 255 around it, with the 0.5 coverage contour landing on the
// test's threshold. Colours are spread a few pixels outside the shape so
// filtering does not pull in a dark fringe.
PackFile tgaCutoutFile(const std::string& path, const Canvas& c, const Mask& shape, TgaKind kind);

// The 8-bit palette indices and palette of a quantised canvas (exposed for
// the tests).
void quantize(const Canvas& c, std::vector<uint8_t>* indices, std::vector<uint8_t>* palette);

}  // namespace art
