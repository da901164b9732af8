// The demo's pictures, drawn by our own generator: every image path the
// scenes and the star skybox load.
#pragma once

#include <vector>

#include "assets/archive_file.h"

// Every image the demo loads, as archive files, in the order of
// requiredImages(). Deterministic. Throws std::runtime_error when a font
// cannot be loaded.
std::vector<PackFile> generateArt();
