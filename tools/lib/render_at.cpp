// A screenshot of the running demo: a capture up to the wanted frame.
#include "tools/lib/render_at.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "capture/scene_runner.h"

#include "tools/command.h"
#include "capture/capture.h"
#include "tools/lib/png.h"

int renderAt(const RenderAtRequest& request) {
  CaptureOptions options;
  options.fps = static_cast<int>(request.fps.num);
  options.fpsDen = static_cast<int>(request.fps.den);
  options.data = request.data;
  options.width = request.width;
  options.height = request.height;
  const double at = request.seconds;
  const std::string& out = request.output;
  // Frame n is presented at demo time (n + 1) / fps.
  const int64_t wanted = std::max<int64_t>(0, std::llround(at * request.fps.num / request.fps.den) - 1);
  std::vector<uint8_t> frame;
  int width = 0, height = 0;
  // Only the frame asked for is drawn; the ones before it only move time.
  options.wanted = [wanted](int64_t n) { return n == wanted; };
  options.fastForward = true;
  options.audio = false;
  {
    // Standard output may carry the PNG; libraries must not talk there.
    StdoutToStderr quiet;
    runCapture(options, [&](const CapturedFrame& f) {
      if (f.index < wanted) return true;
      frame = flipRows(f.rgbBottomUp, f.width, f.height);
      width = f.width, height = f.height;
      return false;
    });
  }
  if (frame.empty()) return toolError("render", "the demo ends before that time");
  std::string error;
  if (!writePng(out, width, height, 3, frame.data(), &error)) return toolError("render", error);
  return 0;
}
