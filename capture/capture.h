// Runs the real demo (WinMain, sequencer, scenes) headless on virtual time,
// handing every frame and the music's samples to the caller. One capture per
// process: the demo's globals are not reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CaptureOptions {
  // Frames per second as a ratio: fps / fpsDen (29.97 is 30000 / 1001).
  int fps = 60;
  int fpsDen = 1;
  double endSeconds = -1;      // stop after this much demo time; < 0: play to the end
  std::string data = "data.dat";
  bool readBack = true;        // false: no pixels (timing, sanitizer runs)
  // When set, only these frames are read back; the others reach the
  // callback with no pixels.
  std::function<bool(int64_t frame)> wanted;
};

struct CapturedFrame {
  int64_t index;
  int width, height;
  const std::vector<uint8_t>& rgbBottomUp;  // as GL reads it; empty when not read back
  int scene;                                // scene table row playing
};

struct CaptureResult {
  int status = 0;            // WinMain's result
  int64_t frames = 0;
  std::vector<int16_t> audio;  // exactly the frames' share, interleaved stereo
};

// The callback returns false to stop the run after that frame.
using CaptureCallback = std::function<bool(const CapturedFrame&)>;

CaptureResult runCapture(const CaptureOptions& options, const CaptureCallback& onFrame);

// Stops the running capture after its current frame (Ctrl-C).
void stopCapture();

// "title", "garden", ... for a scene table row.
const char* sceneName(int row);

// Flips GL's bottom-up rows into top-down ones.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgb, int width, int height, int channels = 3);

// A 16-bit stereo 44.1 kHz WAV file.
bool writeWav(const std::string& path, const std::vector<int16_t>& stereo, std::string* error);
