// Shared frame-tool options.
#include "tools/lib/frame_args.h"

#include <cstdlib>

void declareData(cli::Parser& p) { p.option("data", 0, "FILE", "the archive to play", "data.dat"); }

void declareSceneFrame(cli::Parser& p, const char* extra) {
  p.option("scene", 0, "SCENE",
           std::string("the scene: title, garden, comic, flare, greetings, ending, or 0 to 5") + extra)
      .option("time", 0, "T", std::string("the frame time handed to the scene, seconds or M:SS") + extra);
}

int readSceneFrame(const cli::Parser& p, SceneFrameRequest* out) {
  if (!p.has("scene")) return p.usageError("--scene SCENE is required");
  if (!p.has("time")) return p.usageError("--time T is required");
  SceneFrameRequest r;
  double seconds = 0;
  if (!p.scene("scene", &r.scene) || !p.time("time", cli::Zero::Allowed, &seconds)) return cli::kUsage;
  const std::string text = p.value("time");
  // A plain decimal goes to float in one rounding (through double it could
  // round twice); M:SS has no float spelling of its own.
  r.time = text.find(':') == std::string::npos ? std::strtof(text.c_str(), nullptr) : static_cast<float>(seconds);
  r.dataFile = p.value("data");
  if (r.dataFile.empty()) return p.usageError("--data needs a value");
  *out = r;
  return cli::kRun;
}
