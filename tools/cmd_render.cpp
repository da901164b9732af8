// kelvra-tool render: one frame of one scene, drawn headless by the real GL
// driver and written as a PNG the size of the demo's window.
#include "platform/win.h"
#include "shell/window.h"
#include "tools/command.h"
#include "capture/frame_grab.h"
#include "tools/lib/png.h"
#include "tools/lib/render_at.h"
#include "capture/scene_runner.h"

namespace {

int render(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--at") return renderAt(args);
  SceneFrameRequest request;
  std::string error;
  if (!parseSceneFrameArgs(args, true, &request, &error)) return toolError("render", error);

  StdoutToStderr quiet;
  if (!openHeadlessWindow(&error)) return toolError("render", error);
  Platform& inner = platform();
  FrameGrabPlatform grabber(inner, static_cast<int>(demoWidth), static_cast<int>(demoHeight));
  setPlatform(&grabber);
  const bool ok = loadAndStartScene(request, &error);
  if (ok) {
    runSceneFrame(request);
    // A frame callback that never presents still leaves its picture behind.
    if (!grabber.grabbed()) grabber.grab();
  }
  setPlatform(&inner);
  closeHeadlessWindow();
  if (!ok) return toolError("render", error);
  if (!writePng(request.output, grabber.width(), grabber.height(), 3, grabber.frame().data(), &error))
    return toolError("render", error);
  return 0;
}

ToolCommandRegistrar renderCommand({"render", "(--scene N --time T | --at SECONDS [--fps N] [--size WxH]) -o OUT.png [--data FILE]",
                                    "draw one frame of scene N (0-5) run with frame time T, or the demo's frame "
                                    "at a time of a capture, into a PNG",
                                    render});

}  // namespace
