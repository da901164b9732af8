// Lettering for the art generator: text rendered with FreeType from the
// DejaVu fonts into coverage masks.
#pragma once

#include <string>

#include "art/raster.h"

namespace art {

struct TextStyle {
  std::string font = "DejaVuSans-Bold";  // file name without ".ttf"
  float size = 32;       // pixel size (em height)
  float tracking = 0;    // extra pixels between letters
  float stretchX = 1;    // outline scaling before rendering
  float stretchY = 1;
  float slant = 0;       // horizontal shear (0.2 leans right)
};

// The text's ink, cropped to its bounds plus `pad` pixels on every side.
// Throws std::runtime_error when the font cannot be loaded.
Mask renderText(const std::string& text, const TextStyle& style, int pad = 0);

// Draws text centred on (cx, cy) into the mask. When maxWidth > 0 the size
// is reduced until the ink fits that width.
void drawText(Mask& m, const std::string& text, TextStyle style, float cx, float cy, float maxWidth = 0);

// Where the fonts are looked up.
std::string fontDirectory();

}  // namespace art
