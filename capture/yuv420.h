// Frames for the H.264 encoder: GL's RGBA read-back turned into the planar
// 4:2:0 Y'CbCr that x264 codes, here rather than in ffmpeg. Done straight
// after the read-back, while the pixels are still in cache, it is cheap, and
// the pipe carries half the bytes of RGB.
//
// The conversion is ITU-R BT.601 in studio range (Y' 16-235, Cb/Cr 16-240),
// what ffmpeg's own conversion used for these videos, and the file says so.
// Each chroma sample is the mean of its 2 x 2 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of one width x height frame: the Y' plane, then Cb, then Cr, each
// chroma plane ceil(width / 2) x ceil(height / 2).
size_t yuv420Bytes(int width, int height);

// Converts rows of RGBA (alpha ignored), bottom row first as GL reads them,
// into a top-row-first 4:2:0 frame; `out` is resized to yuv420Bytes. An odd
// last column or row makes chroma from the pixels it has. `rgba` must hold
// width * height * 4 bytes.
void rgbaBottomUpToYuv420(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

// The same with plain integer code only: what the vector paths must equal,
// byte for byte, on any machine.
void rgbaBottomUpToYuv420Reference(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

// The same through one chosen vector path (Best: the widest this processor
// runs); false, with `out` untouched, when this build or processor has not
// got it. rgbaBottomUpToYuv420 uses Best.
enum class Yuv420Code { Best, Sse2, Avx2 };
bool rgbaBottomUpToYuv420Using(Yuv420Code code, const uint8_t* rgba, int width, int height,
                               std::vector<uint8_t>& out);
