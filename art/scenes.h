// The pictures of each scene, before encoding: one function per scene, each
// returning its pictures with the format their path asks for.
#pragma once

#include <string>
#include <vector>

#include "art/encode.h"
#include "art/raster.h"

namespace art {

struct Picture {
  enum Format { Pcx, TgaRgb, TgaCutout };
  std::string path;
  Format format = Pcx;
  Canvas canvas;
  Mask shape;  // TgaCutout: coverage of the figure (alpha 0 there)
  TgaKind kind = TgaKind::Rle;
};

Picture pcx(const std::string& path, Canvas c);
Picture tgaRgb(const std::string& path, Canvas c, TgaKind kind);
Picture tgaCutout(const std::string& path, Canvas c, Mask shape, TgaKind kind);

std::vector<Picture> titlePictures();
std::vector<Picture> gardenPictures();
std::vector<Picture> comicPictures();
std::vector<Picture> flarePictures();
std::vector<Picture> greetingsPictures();
std::vector<Picture> endingPictures();

// Every picture of the demo, in the order of requiredImages().
std::vector<Picture> allPictures();
PackFile encodePicture(const Picture& p);

// Shared looks.
// Glowing lettering on black for additive drawing: a soft halo in `glow`,
// the letters filled from `top` to `bottom`.
Canvas glowText(int w, int h, const Mask& letters, Rgb top, Rgb bottom, Rgb glow, float glowRadius, float glowGain);
// A radial falloff of the given colour, exp-shaped, on black.
Canvas radialGlow(int w, int h, Rgb colour, float sharpness);

}  // namespace art
