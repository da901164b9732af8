// kelvra-tool trace: the GL and GLU calls of one frame of one scene, one
// call per line, for tests and for comparing frames.
#include <cstdio>

#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "tools/command.h"
#include "capture/scene_runner.h"

namespace {

int trace(const std::vector<std::string>& args) {
  SceneFrameRequest request;
  std::string error;
  if (!parseSceneFrameArgs(args, false, &request, &error)) return toolError("trace", error);

  std::vector<GlCall> calls;
  {
    // Only the trace itself may reach standard output.
    StdoutToStderr quiet;
    // A real context makes the traced frame the one that render draws; the
    // recorder's own GL still traces where none can be made.
    const bool realGl = openHeadlessWindow(&error);
    if (!realGl) std::fprintf(stderr, "kelvra-tool trace: %s; tracing without a GL driver\n", error.c_str());
    GlRecorder recorder(realGl);
    recorder.textureLabel = [](GLuint name) -> std::string {
      const ImageRecord* image = imageForTexture(name);
      return image && image->name ? image->name : "";
    };
    recorder.setRecording(false);
    if (!loadAndStartScene(request, &error)) {
      if (realGl) closeHeadlessWindow();
      return toolError("trace", error);
    }
    recorder.setRecording(true);
    runSceneFrame(request);
    calls = recorder.calls();
  }
  for (const GlCall& call : calls) {
    std::fputs(call.text.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  closeHeadlessWindow();
  return std::fflush(stdout) == 0 ? 0 : toolError("trace", "cannot write the trace");
}

ToolCommandRegistrar traceCommand({"trace", "--scene N --time T [--data FILE]",
                                   "print the GL calls of one frame of scene N (0-5) run with frame time T",
                                   trace});

}  // namespace
