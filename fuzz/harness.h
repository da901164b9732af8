// What each fuzz target does with one input. Shared by the libFuzzer targets
// and by the regression test that replays every input that ever crashed.
#pragma once

#include <cstddef>
#include <cstdint>

// Each returns what became of the input, so a replayed input can be held to
// its outcome.

// The archive reader: the bytes as data.dat, then lookups. openArchive's
// result.
int fuzzArchive(const uint8_t* data, size_t size);
// One decoder ("pcx", "tga" or "sgi"): the bytes as an archive entry and as
// a plain file, which must decode alike. The SGI reader's deliberate exits
// end the input, not the run. 0 when the picture decoded, the decoder's
// negative error, or kFuzzSgiExit.
constexpr int kFuzzSgiExit = -100;
int fuzzImage(const char* extension, const uint8_t* data, size_t size);
// MP3 stream creation from a byte range of a file, and decoding it. The
// number of PCM bytes decoded, or -1 when the bytes are not MP3 at all.
long fuzzMp3(const uint8_t* data, size_t size);
