// A capture to one video file. The frames are drawn in parts, each in a
// process of its own that fast-forwards to its first frame (bit-identical to
// a run from the start) and encodes its span; the music is encoded once, by
// another process beside them; ffmpeg then joins the parts and the sound
// without encoding again.
//
// Why processes: llvmpipe rasterises a frame on every core, but between
// frames one thread runs the scenes, sets up the next frame and reads the
// last one back while the other cores wait. A second drawing process fills
// those gaps: two halves of the demo drawn side by side took 81 s where
// one after the other took 100 s.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/capture.h"

struct VideoCaptureRequest {
  CaptureOptions options;  // data, rate, size and end; the rest is set per part
  std::string fpsText;     // the rate as ffmpeg reads it: "60", "30000/1001"
  double fps = 60;
  int64_t frames = 0;      // frames expected (the end, or the demo's whole length)
  bool lossless = false;
  int crf = 21;
  int jobs = 1;            // parts drawn at once
  std::string output;
  // Set by a Ctrl-C handler (which also calls interruptForked): parts stop
  // after their current frame, and the file keeps what was drawn in order.
  const volatile std::sig_atomic_t* interrupted = nullptr;
  // Frames done so far over all parts, and the scene of the latest.
  std::function<void(int64_t done, int scene)> progress;
};

// Seconds summed over the parts, and the join's own.
struct VideoCaptureStats {
  int parts = 0;
  double startUp = 0, scene = 0, readBack = 0, handOff = 0, swap = 0, waiting = 0, conversion = 0, pipeWrites = 0,
         encoderCpu = 0, sound = 0, join = 0;
};

struct VideoCaptureResult {
  bool ok = false;
  std::string error;
  int64_t frames = 0;  // frames in the file
  VideoCaptureStats stats;
};

// The caller has checked the request (output path, ffmpeg on PATH) and owns
// the Ctrl-C handler. On failure nothing is left behind.
VideoCaptureResult captureVideo(const VideoCaptureRequest& request);

// A part: frames [from, to) of the run; to < 0 is "to the demo's end".
struct CapturePart {
  int64_t from = 0, to = -1;
};
// Splits `frames` into parts for `jobs` processes: one part for one job;
// otherwise parts that shrink as the end nears (each a 2·jobs-th of what is
// left, no smaller than minFrames), so that the processes finish close
// together. The last part runs to the demo's end.
std::vector<CapturePart> planParts(int64_t frames, int jobs, int64_t minFrames);

// A line of an ffmpeg concat list naming `file`, quoted as the list wants.
std::string concatListLine(const std::string& file);
