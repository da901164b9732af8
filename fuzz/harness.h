// What each fuzz target does with one input. Shared by the libFuzzer targets
// and by the regression test that replays every input that ever crashed.
#pragma once

#include <cstddef>
#include <cstdint>

// The archive reader: the bytes as data.dat, then lookups.
void fuzzArchive(const uint8_t* data, size_t size);
// One decoder ("pcx", "tga" or "sgi"): the bytes as an archive entry and as
// a plain file. The SGI reader's deliberate exits end the input, not the run.
void fuzzImage(const char* extension, const uint8_t* data, size_t size);
// MP3 stream creation from a byte range of a file, and decoding it.
void fuzzMp3(const uint8_t* data, size_t size);
