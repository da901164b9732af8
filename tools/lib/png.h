// PNG reading and writing for the tools (decode, render, capture, tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_encode.h"

// Encodes and writes whole through a temporary file ("-": standard output);
// an existing file is replaced, so callers check the overwrite rule first.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error);
// Reads any PNG as 8-bit RGBA, rows top first.
bool readPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, std::string* error);
