// The files the demo loads from its archive, in one list that the art
// generator and `kelvra-tool check` both follow: every image path of the six
// scenes and the star skybox, with how each scene draws it, and the music.
#pragma once

#include <string>
#include <vector>

#include "audio/music.h"  // kMusicPath

struct RequiredImage {
  std::string path;
  int scene;            // scene table row that loads it, 0 to 5
  bool linearFiltered;  // uploaded without mipmaps: sides must be powers of two
  bool alphaTested;     // drawn under the alpha test (passes alpha < 0.35)
  bool fatal;           // a failed load stops the demo (all but the star field)
};

// Distinct paths in load order (an image loaded twice is listed once).
const std::vector<RequiredImage>& requiredImages();

