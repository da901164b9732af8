// kelvra-tool storyboard: a contact sheet of the demo, one captured frame
// every few seconds, each labelled with its time and scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "tools/command.h"
#include "art/text.h"
#include "capture/capture.h"
#include "capture/scene_runner.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "tools/lib/png.h"

namespace {

// These set the sheet layout. Each cell is a 200x150 thumbnail plus a 22-pixel label, with 6-pixel
// gaps and 6 cells to a row, so the sheet is 6*206+6 = 1242 pixels wide.
constexpr int kThumbW = 200, kThumbH = 150, kLabelH = 22, kGap = 6, kColumns = 6;

struct Shot {
  // This is the demo time at the end of the frame, (index+1)*fpsDen/fps. Frame 89 at 30 fps gives
  // 3.0 s.
  double time;
  int scene;
  std::vector<uint8_t> rgb;  // kThumbW x kThumbH, top row first
};

// Box filter from the 800x600 frame (bottom-up) to a 4x smaller top-down one.
std::vector<uint8_t> thumbnail(const CapturedFrame& f) {
  std::vector<uint8_t> out(static_cast<size_t>(kThumbW) * kThumbH * 3);
  // Integer division gives the block size. For an 800x600 frame both factors are 4, so each
  // thumbnail pixel averages 16 source pixels.
  const int fx = f.width / kThumbW, fy = f.height / kThumbH;
  for (int y = 0; y < kThumbH; ++y)
    for (int x = 0; x < kThumbW; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < fy; ++j)
          for (int i = 0; i < fx; ++i) {
            // Source rows are counted from the bottom. Thumbnail row 0 therefore reads the frame's
            // top rows, which turns the picture upright.
            int sy = f.height - 1 - (y * fy + j);
            sum += f.rgbBottomUp[(static_cast<size_t>(sy) * f.width + x * fx + i) * 3 + c];
          }
        // The division by fx*fy makes this a plain mean. Sixteen values summing to 1600 give 100.
        out[(static_cast<size_t>(y) * kThumbW + x) * 3 + c] = static_cast<uint8_t>(sum / (fx * fy));
      }
  return out;
}

cli::Parser storyboardParser() {
  cli::Parser p("kelvra-tool storyboard", "-o OUT.png [--every TIME] [--fps RATE] [--data FILE]",
                "Capture the demo and lay out one frame every few seconds as a contact sheet, each labelled with "
                "its time and scene.");
  p.option("output", 'o', "OUT.png", "the PNG to write; - for standard output (required)")
      .option("every", 0, "TIME", "demo time between frames, at least 0.5 s", "6")
      .option("fps", 0, "RATE", "the capture rate: a whole number, 29.97, 59.94, 23.976 or N/M", "30")
      .flag("force", 'f', "replace OUT.png if it exists");
  declareData(p);
  p.note("An existing OUT.png is never replaced without --force.");
  return p;
}

int storyboard(const cli::Parser& p) {
  const std::string out = p.value("output");
  double every = 6.0;
  cli::Rational fps{30, 1};
  CaptureOptions options;
  // A zero --every is refused by the parser. The next two checks then bound it between 0.5 s and
  // the demo's length.
  if (!p.time("every", cli::Zero::Refused, &every) || !p.rate("fps", &fps)) return cli::kUsage;
  if (every < 0.5) return p.usageError("--every wants at least 0.5 seconds");
  if (every > demoLengthSeconds())
    return p.usageError("--every " + p.value("every") + " is longer than the demo (" + demoClock(demoLengthSeconds()) +
                        ")");
  // The rate's numerator and denominator are kept apart, so an N/M rate reaches the capture as fps
  // N over fpsDen M.
  options.fps = static_cast<int>(fps.num);
  options.fpsDen = static_cast<int>(fps.den);
  options.data = p.value("data");
  if (!p.has("output")) return p.usageError("--output OUT.png is required");
  if (int rc = checkOutputPath(p, out, {{".png"}, "PNG", true}, p.has("force")); rc != cli::kRun) return rc;
  if (int rc = checkArchivePath(p, options.data); rc != cli::kRun) return rc;

  // The frames shown: the first one at or after each mid-interval time
  // (mid-interval frames show more than scene starts do). Only these are
  // drawn; the others just move the demo on.
  std::set<int64_t> picked;
  double next = every / 2;
  // Frames are scanned for 200 s of capture, and frame n is picked when its end time reaches the
  // next target. With --every 6 at 30 fps, the first target is 3 s, so frame 89 is picked, then
  // frame 269 for 9 s. No frame past 200 s can be picked.
  for (int64_t n = 0; n < static_cast<int64_t>(200.0 * fps.value()); ++n) {
    if (static_cast<double>(n + 1) * options.fpsDen / options.fps >= next) {
      picked.insert(n);
      next += every;
    }
  }
  // The filter reads picked by reference, so picked must outlive the capture run.
  options.wanted = [&](int64_t n) { return picked.count(n) > 0; };
  // The capture runs without audio, in fast-forward mode.
  options.fastForward = true;
  options.audio = false;
  std::vector<Shot> shots;
  CaptureResult result;
  {
    // Standard output may carry the PNG; libraries must not talk there.
    StdoutToStderr quiet;
    result = runCapture(options, [&](const CapturedFrame& f) {
      // Frames that were not picked arrive without pixels and are skipped, so shots holds only the
      // picked frames, in capture order.
      if (!f.rgbBottomUp.empty())
        shots.push_back({static_cast<double>(f.index + 1) * options.fpsDen / options.fps, f.scene, thumbnail(f)});
      return true;
    });
  }
  // The command fails if the capture reports a non-zero status or yields no shots at all.
  if (result.status != 0 || shots.empty()) return toolError("storyboard", "the demo did not play");

  // The row count rounds up: 13 shots fill 3 rows.
  const int rows = static_cast<int>((shots.size() + kColumns - 1) / kColumns);
  const int cellW = kThumbW + kGap, cellH = kThumbH + kLabelH + kGap;
  const int width = kColumns * cellW + kGap, height = rows * cellH + kGap;
  // Every byte starts at 24, which gives a dark grey background behind the cells.
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3, 24);
  art::TextStyle style;
  style.font = "DejaVuSans";
  style.size = 13;
  for (size_t k = 0; k < shots.size(); ++k) {
    const Shot& s = shots[k];
    // Cell k sits at column k%6 and row k/6. Shot 7 lands at x0 = 6+206 = 212, y0 = 6+178 = 184.
    const int x0 = kGap + static_cast<int>(k % kColumns) * cellW, y0 = kGap + static_cast<int>(k / kColumns) * cellH;
    for (int y = 0; y < kThumbH; ++y)
      std::copy_n(&s.rgb[static_cast<size_t>(y) * kThumbW * 3], kThumbW * 3,
                  &sheet[(static_cast<size_t>(y0 + y) * width + x0) * 3]);
    char label[64];
    // Time is floored to whole seconds and shown as M:SS, so 63.9 s becomes "1:03".
    int secs = static_cast<int>(std::floor(s.time));
    std::snprintf(label, sizeof label, "%d:%02d  %s", secs / 60, secs % 60, sceneName(s.scene));
    art::Mask text = art::renderText(label, style, 1);
    // The rendered text is clipped to the label strip's height and the thumbnail's width.
    for (int y = 0; y < text.h && y < kLabelH; ++y)
      for (int x = 0; x < text.w && x < kThumbW; ++x) {
        float a = text.get(x, y);
        uint8_t* p = &sheet[(static_cast<size_t>(y0 + kThumbH + 3 + y) * width + x0 + x) * 3];
        // Each pixel blends toward 225 by the text coverage a. On the background of 24, a=1 gives
        // 225 and a=0.5 gives 124.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] + (225 - p[c]) * a);
      }
  }
  std::string error;
  if (!writePng(out, width, height, 3, sheet.data(), &error)) return toolError("storyboard", error);
  std::fprintf(stderr, "%s: %zu frames, every %.1f s\n", out == "-" ? "standard output" : out.c_str(), shots.size(),
               every);
  return 0;
}

ToolCommandRegistrar storyboardCommand({"storyboard", "a contact sheet of captured frames, labelled with time and "
                                        "scene", storyboardParser, storyboard});

}  // namespace
