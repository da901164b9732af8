// Timing a scene's frames against a replay of the very same GL calls, frame
// by frame: each sampled frame's recorded calls are replayed straight into
// Mesa from the GL state the scene's frame starts from, then the scene draws
// that frame, and the two times make one ratio. Frames that cost more cost
// more on both sides, so a scene that mixes cheap and dear frames still
// compares like with like.
#pragma once

#include <functional>
#include <vector>

#include "platform/gl_recorder.h"

struct ReplayCall {
  GlFn fn;
  double a[9];
};

// The numeric form of recorded calls, for replay.
std::vector<ReplayCall> toReplay(const std::vector<GlCall>& calls);

// Issues the calls through Mesa's own entry points, no dispatch table.
// Texture creation, uploads and read-back are skipped: a frame has none.
void replay(const std::vector<ReplayCall>& calls);

struct FrameBench {
  double msPerFrame = 0;  // median over every frame
  double fps = 0;         // 1000 / msPerFrame
  double floorMs = 0;     // median of the replays
  double ratio = 0;       // median of the sampled frames' (frame / replay)
  double ratioIqr = 0;    // interquartile range of those ratios
  size_t sampled = 0;
};

// Runs `frame` count times; before frame i where sampled[i] is not empty,
// replays sampled[i] with the GL state saved and restored around it. Both
// sides end with `present` and glFinish.
FrameBench benchFrames(int count, const std::function<void()>& frame,
                       const std::vector<std::vector<ReplayCall>>& sampled, const std::function<void()>& present);

// The q-quantile (0 to 1) of the values, linearly interpolated.
double quantile(std::vector<double> values, double q);
