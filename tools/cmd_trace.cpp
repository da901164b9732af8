// kelvra-tool trace: the GL and GLU calls of one frame of one scene, one
// call per line, for tests and for comparing frames.
#include <cstdio>

#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "tools/command.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "capture/scene_runner.h"

namespace {

cli::Parser traceParser() {
  cli::Parser p("kelvra-tool trace", "--scene SCENE --time T [-o FILE] [--data FILE]",
                "Print the GL and GLU calls of one frame of a scene, one call per line: the scene is loaded and "
                "started as the demo does, then its frame runs once with frame time T.");
  declareSceneFrame(p, " (required)");
  p.option("output", 'o', "FILE", "where the trace goes; - for standard output", "-")
      .flag("force", 'f', "replace FILE if it exists");
  declareData(p);
  p.note("An existing FILE is never replaced without --force.");
  return p;
}

int trace(const cli::Parser& p) {
  SceneFrameRequest request;
  std::string error;
  if (int rc = readSceneFrame(p, &request); rc != cli::kRun) return rc;
  const std::string out = p.value("output");
  if (int rc = checkOutputPath(p, out, {{".txt", ".trace"}, "a text trace", true}, p.has("force")); rc != cli::kRun)
    return rc;
  if (int rc = checkArchivePath(p, request.dataFile); rc != cli::kRun) return rc;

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
  closeHeadlessWindow();
  std::string text;
  for (const GlCall& call : calls) text += call.text + "\n";
  if (!writeOutput(out, std::vector<uint8_t>(text.begin(), text.end()), &error)) return toolError("trace", error);
  return 0;
}

ToolCommandRegistrar traceCommand({"trace", "print the GL calls of one frame of one scene", traceParser, trace});

}  // namespace
