// kelvra-tool render: one frame of one scene, drawn headless by the real GL
// driver and written as a PNG the size of the demo's window.
#include "capture/frame_grab.h"
#include "capture/scene_runner.h"
#include "platform/win.h"
#include "shell/window.h"
#include "tools/command.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "tools/lib/png.h"
#include "tools/lib/render_at.h"

namespace {

// There are two exclusive modes: --scene with --time restarts one scene, and --at picks a frame of
// a full capture. Only --at honours --fps and --size.
cli::Parser renderParser() {
  cli::Parser p("kelvra-tool render",
                "(--scene SCENE --time T | --at TIME [--fps RATE] [--size WxH]) -o OUT.png [--data FILE]",
                "Draw one frame into a PNG: either one scene started afresh and run once with frame time T, "
                "or the frame a capture shows at demo time TIME.");
  declareSceneFrame(p, "");
  p.option("at", 0, "TIME", "the demo time of the frame, seconds or M:SS")
      .option("fps", 0, "RATE", "the capture rate for --at: a whole number, 29.97, 59.94, 23.976 or N/M", "60")
      .option("size", 0, "WxH", "with --at: draw at this size, 4:3 between black bars; 16x16 to 8192x8192 "
                                "(default: 800x600)")
      .option("output", 'o', "OUT.png", "the PNG to write; - for standard output (required)")
      .flag("force", 'f', "replace OUT.png if it exists");
  declareData(p);
  p.note("An existing OUT.png is never replaced without --force.");
  return p;
}

int render(const cli::Parser& p) {
  const bool at = p.has("at");
  // These three checks enforce the modes. For example, "--at 1:00 --scene x" and a bare "--fps 30"
  // are both refused.
  if (at && (p.has("scene") || p.has("time"))) return p.usageError("--at goes without --scene and --time");
  if (!at && (p.has("fps") || p.has("size"))) return p.usageError("--fps and --size go with --at");
  if (!at && !p.has("scene") && !p.has("time")) return p.usageError("give --scene and --time, or --at");
  SceneFrameRequest request;
  RenderAtRequest atRequest;
  if (at) {
    if (!p.time("at", cli::Zero::Allowed, &atRequest.seconds) || !p.rate("fps", &atRequest.fps) ||
        !p.size("size", &atRequest.width, &atRequest.height))
      return cli::kUsage;
    // The range is checked only when --size was given. A size such as 8x600 or 9000x600 is
    // refused.
    if (p.has("size") && (atRequest.width > 8192 || atRequest.height > 8192 || atRequest.width < 16 ||
                          atRequest.height < 16))
      return p.usageError("--size wants 16x16 to 8192x8192");
    const double end = demoLengthSeconds();
    // A time exactly at the demo's end is still accepted; only later times are refused.
    if (atRequest.seconds > end)
      return p.usageError("--at " + p.value("at") + " is after the demo's end (" + demoClock(end) + ")");
    request.dataFile = p.value("data");
    // In --at mode the archive name comes straight from --data. In the scene mode, readSceneFrame
    // fills it in instead.
    if (request.dataFile.empty()) return p.usageError("--data needs a value");
  } else if (int rc = readSceneFrame(p, &request); rc != cli::kRun) {
    return rc;
  }
  if (!p.has("output")) return p.usageError("--output OUT.png is required");
  request.output = p.value("output");
  if (int rc = checkOutputPath(p, request.output, {{".png"}, "PNG", true}, p.has("force")); rc != cli::kRun)
    return rc;
  // The archive is checked after the output path, so a refused output is reported first.
  if (int rc = checkArchivePath(p, request.dataFile); rc != cli::kRun) return rc;
  if (at) {
    atRequest.data = request.dataFile;
    atRequest.output = request.output;
    // renderAt does the whole --at job, including writing the PNG, so its status is returned as it
    // is.
    return renderAt(atRequest);
  }

  std::string error;
  std::vector<uint8_t> png;
  {
    // Libraries may talk on standard output, which may carry the PNG.
    StdoutToStderr quiet;
    // A failure here returns before the platform is swapped, so nothing needs restoring.
    if (!openHeadlessWindow(&error)) return toolError("render", error);
    Platform& inner = platform();
    // The grabber wraps the real platform at the demo's window size. Installing it routes the
    // scene's drawing through it, so the frame can be read back.
    FrameGrabPlatform grabber(inner, static_cast<int>(demoWidth), static_cast<int>(demoHeight));
    setPlatform(&grabber);
    const bool ok = loadAndStartScene(request, &error);
    if (ok) {
      runSceneFrame(request);
      // A frame callback that never presents still leaves its picture behind.
      if (!grabber.grabbed()) grabber.grab();
    }
    // The real platform is put back before the window closes, whether or not the scene loaded.
    setPlatform(&inner);
    closeHeadlessWindow();
    if (!ok) return toolError("render", error);
    // The grabbed frame is encoded with three channels, as RGB.
    if (!encodePng(grabber.width(), grabber.height(), 3, grabber.frame().data(), &png, &error))
      return toolError("render", error);
  }
  // The PNG is written after the quiet scope ends, so "-" reaches the real standard output.
  if (!writeOutput(request.output, png, &error)) return toolError("render", error);
  return cli::kOk;
}

ToolCommandRegistrar renderCommand({"render", "draw one frame of a scene, or of the demo at a time, into a PNG",
                                    renderParser, render});

}  // namespace
