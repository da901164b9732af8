// Runs the real demo (WinMain, sequencer, scenes) headless on virtual time,
// handing every frame and the music's samples to the caller. One capture per
// process: the demo's globals are not reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CaptureOptions {
  // Frames per second: fps / fpsDen, so 29.97 is 30000 / 1001; each frame
  // then lasts exactly that long on the virtual clock and gets exactly its
  // share of the music.
  int fps = 60;
  int fpsDen = 1;
  // The picture's size: 0 keeps the demo's own 800 x 600 window; otherwise
  // the demo draws into a drawable this size, 4:3 and centred between black
  // bars.
  int width = 0, height = 0;
  double endSeconds = -1;      // stop after this much demo time; < 0: play to the end
  int64_t endFrame = -1;       // stop before this frame; when >= 0 it overrides endSeconds
  std::string data = "data.dat";
  bool readBack = true;        // false: no pixels (timing, sanitizer runs)
  // When set, only these frames are read back; the others reach the
  // callback with no pixels.
  std::function<bool(int64_t frame)> wanted;
  // With `wanted`: the other frames run without drawing (see
  // VirtualTimePlatform), so reaching a late frame costs little more than
  // the scenes' own arithmetic. The drawn frames are bit-identical to a full
  // run's.
  bool fastForward = false;
  // false: the music is checked but not decoded; the result has no audio.
  bool audio = true;
  // Frames read back as RGBA rather than RGB (see CapturedFrame::channels).
  bool rgba = false;
};

struct CapturedFrame {
  int64_t index;
  int width, height;
  // RGB rows (RGBA with CaptureOptions::rgba), as GL reads them; empty when
  // not read back.
  const std::vector<uint8_t>& rgbBottomUp;
  // The same buffer, for a callback that keeps the pixels: it may swap in a
  // buffer of any size (rgbBottomUp then refers to that one).
  std::vector<uint8_t>* pixels;
  int scene;                                // scene table row playing
  // This frame's share of the music, interleaved stereo: the samples from
  // its start to the next frame's (silence past the music's end; empty when
  // the run has no audio).
  const std::vector<int16_t>& sound;
};

struct CaptureResult {
  int status = 0;            // WinMain's result
  int64_t frames = 0;
  std::vector<int16_t> audio;  // exactly the frames' share, interleaved stereo
  // Wall seconds: start-up, then per stage over all frames.
  double startUpSeconds = 0, sceneSeconds = 0, readBackSeconds = 0, sinkSeconds = 0, swapSeconds = 0;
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
