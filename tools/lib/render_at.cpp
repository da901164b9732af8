// A screenshot of the running demo: a capture up to the wanted frame.
#include "tools/lib/render_at.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/command.h"
#include "capture/capture.h"
#include "cli/values.h"
#include "tools/lib/png.h"

namespace {

// "83.5" or "1:23.5".
bool parseDemoTime(const std::string& text, double* out) {
  double minutes = 0, seconds = 0;
  char* end = nullptr;
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    minutes = std::strtod(text.substr(0, colon).c_str(), &end);
    if (*end) return false;
    seconds = std::strtod(text.c_str() + colon + 1, &end);
  } else {
    seconds = std::strtod(text.c_str(), &end);
  }
  if (text.empty() || *end || !std::isfinite(seconds) || minutes < 0 || seconds < 0) return false;
  *out = minutes * 60 + seconds;
  return true;
}

}  // namespace

int renderAt(const std::vector<std::string>& args) {
  CaptureOptions options;
  std::string out;
  double at = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    if (a == "--at" && hasValue) {
      if (!parseDemoTime(args[++i], &at)) return toolError("render", "--at wants seconds or M:SS, not " + args[i]);
    } else if (a == "--fps" && hasValue) {
      options.fps = std::atoi(args[++i].c_str());
    } else if (a == "--size" && hasValue) {
      std::string why;
      if (!cli::parseSize(args[++i], &options.width, &options.height, &why)) return toolError("render", "--size: " + why);
      if (options.width > 8192 || options.height > 8192 || options.width < 16 || options.height < 16)
        return toolError("render", "--size wants 16x16 to 8192x8192");
    } else if (a == "-o" && hasValue) {
      out = args[++i];
    } else if (a == "--data" && hasValue) {
      options.data = args[++i];
    } else {
      return toolError("render", "unexpected argument " + a);
    }
  }
  if (out.empty() || at < 0) return toolError("render", "usage: kelvra-tool render --at SECONDS -o OUT.png [--fps N]");
  if (options.fps < 1 || options.fps > 1000) return toolError("render", "--fps wants 1 to 1000");
  // Frame n is presented at demo time (n + 1) / fps.
  const int64_t wanted = std::max<int64_t>(0, std::llround(at * options.fps) - 1);
  std::vector<uint8_t> frame;
  int width = 0, height = 0;
  // Only the frame asked for is drawn; the ones before it only move time.
  options.wanted = [wanted](int64_t n) { return n == wanted; };
  options.fastForward = true;
  options.audio = false;
  runCapture(options, [&](const CapturedFrame& f) {
    if (f.index < wanted) return true;
    frame = flipRows(f.rgbBottomUp, f.width, f.height);
    width = f.width, height = f.height;
    return false;
  });
  if (frame.empty()) return toolError("render", "the demo ends before that time");
  std::string error;
  if (!writePng(out, width, height, 3, frame.data(), &error)) return toolError("render", error);
  return 0;
}
