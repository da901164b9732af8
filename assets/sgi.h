// SGI images (verbatim or run-length, one byte per channel, one to four
// channels), read from ordinary files only. The result is RGBA with alpha 255
// and the file's own row order: the picture's bottom row first.
//
// Failures do not return: a message goes to standard error and the process
// ends with status 1, through sgiExitHandler.
#pragma once

#include <cstdint>
#include <cstdio>

// The state of one open SGI file.
struct SgiReader {
  uint16_t magic;
  uint16_t storage;  // high byte 1: run-length; low byte: bytes per channel
  uint16_t dimension;
  uint16_t xsize;
  uint16_t ysize;
  uint16_t zsize;
  std::FILE* file;
  uint64_t fileSize;
  char* path;             // for messages
  uint8_t* rowBuffer;     // one compressed row
  uint32_t rowBufferSize;
  uint32_t* rowStart;     // run-length only: ysize x zsize entries, by y + z * ysize
  uint32_t* rowSize;
};

// Called with the exit status when an SGI file cannot be read, after the
// message. The default ends the process. A replacement must not return
// (a fuzzing harness may throw; the readers release what they hold).
using SgiExitHandler = void (*)(int status);
extern SgiExitHandler sgiExitHandler;

// The new image id; kImageTableFull when the table is full. `fromArchive` is
// ignored: the path is always an ordinary file.
int loadSgi(const char* path, int fromArchive);
// readSgi surrounded by a border of `border` pixels of `colour` (RGBA, 0 to
// 1; not read when border is 0). Alpha inside the picture is 255.
void readSgiBordered(const char* path, int border, const float* colour, int* width, int* height,
                     uint8_t** pixels);
// The picture as a malloc'd RGBA block, rows bottom first.
uint8_t* readSgi(const char* path, int* width, int* height, int* channels);
SgiReader* openSgi(const char* path);
// Decodes row y of channel z (xsize bytes) into destination.
void readSgiRow(SgiReader* reader, uint8_t* destination, int y, int z);
void closeSgi(SgiReader* reader);
