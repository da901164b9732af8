// PNG encoding, for the tools' pictures and the demo's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes rows top first; channels 3 (RGB) or 4 (RGBA).
bool encodePng(int width, int height, int channels, const uint8_t* pixels, std::vector<uint8_t>* out,
               std::string* error);
