// The audio library the music module plays through: seven operations with
// the arguments and results the music code relies on. The real one decodes
// MP3 with libmpg123 and plays through SDL2; tests script their own.
#pragma once

#include <cstdint>

#include "platform/win.h"

constexpr uint32_t kAudioLibraryVersion = 0x00050001;

class AudioLibrary {
 public:
  virtual ~AudioLibrary() = default;
  virtual uint32_t getVersion() = 0;
  // device -1 is the default output. Non-zero on success.
  virtual int init(int device, uint32_t frequency, uint32_t flags, HWND window) = 0;
  virtual int start() = 0;
  virtual int streamFree(uint32_t stream) = 0;
  // Reads the MP3 bytes [offset, offset + length) of a file; length 0 means
  // to the end of the file. Returns a non-zero handle, or 0.
  virtual uint32_t streamCreateFile(int memory, const char* file, uint32_t offset, uint32_t length,
                                    uint32_t flags) = 0;
  virtual int streamPlay(uint32_t stream, int flush, uint32_t flags) = 0;
  virtual int free() = 0;

  // Beyond the seven: what pausing and seeking the music need. Positions
  // are in sample frames (one sample per channel) at the 44.1 kHz output
  // rate. A library without them answers 0 (or -1 for a position).
  // Pausing keeps the stream's place; output is silent until resumed.
  virtual int channelPause(uint32_t) { return 0; }
  virtual int channelResume(uint32_t) { return 0; }
  // Moves a stream to a sample frame; past its end the stream is silent.
  virtual int channelSetPosition(uint32_t, uint64_t) { return 0; }
  // The sample frame the stream plays next: its last set position plus what
  // has gone to the output since.
  virtual int64_t channelGetPosition(uint32_t) { return -1; }
};

AudioLibrary& audioLibrary();
void setAudioLibrary(AudioLibrary* lib);  // nullptr: back to the SDL2 one
