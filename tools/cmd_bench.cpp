// kelvra-tool bench: how fast each scene draws, against the least that
// immediate-mode GL on this machine spends on exactly the same pictures.
//
// Pass 1 plays every scene for N fixed steps under the GL recorder (no
// driver work) and keeps the calls of a sample of frames. Pass 2 loads the
// scenes afresh and plays the same frames for real, timing each; before each
// sampled frame its recorded calls are replayed straight into Mesa (no scene
// logic, no dispatch table) from the same GL state, so every sampled frame
// gives one ratio of like to like. Loading again resets every scene's clock,
// and the random generator and bind cache are reset by hand, so both passes
// draw the same frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "assets/archive.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"
#include "platform/rand.h"
#include "shell/sequencer.h"
#include "shell/window.h"
#include "tools/command.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "capture/capture.h"
#include "capture/scene_runner.h"
#include "tools/lib/frame_bench.h"

namespace {

void resetSharedState() {
  kelvra::randState = 1;
  lastBoundTexture = -1;
}

// Loads every scene from the archive afresh, as start-up does.
void loadAll() {
  writeSceneTable(sceneTable);
  for (int i = 0; i < kSceneCount; ++i) sceneTable[i].load();
}

cli::Parser benchParser() {
  cli::Parser p("kelvra-tool bench", "[--frames N] [--size WxH] [--data FILE]",
                "Time each scene's frames offscreen, each sampled frame beside a replay of its own GL calls straight into the "
                "driver. The table goes to standard output.");
  p.option("frames", 0, "N", "frames played per scene, 2 to 100000", "240")
      .option("size", 0, "WxH", "also time every scene drawn at this size, 4:3 between black bars, in two more "
                                "columns (16x16 to 8192x8192; default: 800x600 only)");
  declareData(p);
  return p;
}

int bench(const cli::Parser& p) {
  int64_t framesValue = 240;
  if (!p.integer("frames", 2, 100000, &framesValue)) return cli::kUsage;
  const int frames = static_cast<int>(framesValue);
  int width = 0, height = 0;
  if (p.has("size")) {
    if (!p.size("size", &width, &height)) return cli::kUsage;
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
      return p.usageError("--size wants 16x16 to 8192x8192");
  }
  const std::string data = p.value("data");
  if (int rc = checkArchivePath(p, data); rc != cli::kRun) return rc;
  const int every = std::max(1, frames / 40);  // frames kept for the floor

  // Libraries may talk on stdout; only the table belongs there.
  auto quiet = std::make_unique<StdoutToStderr>();
  std::string error;
  static std::string archive;
  archive = data;
  archiveFileName = archive.c_str();
  if (openArchive() != 0) return toolError("bench", "cannot open the archive " + data);
  if (!openHeadlessWindow(&error)) return toolError("bench", error);

  // Pass 1: the calls, without the driver.
  std::vector<std::vector<std::vector<ReplayCall>>> sampled(kSceneCount);
  {
    GlRecorder rec;
    resetSharedState();
    loadAll();
    for (int s = 0; s < kSceneCount; ++s) {
      if (s > 0) sceneTable[s - 1].release();
      sceneTable[s].start();
      const float step = sceneTable[s].durationSeconds / static_cast<float>(frames);
      sampled[s].resize(static_cast<size_t>(frames));
      for (int f = 0; f < frames; ++f) {
        rec.clear();
        rec.setRecording(f % every == 0);
        sceneTable[s].frame(step);
        if (f % every == 0) sampled[s][f] = toReplay(rec.calls());
      }
    }
  }

  // Every scene loaded afresh and played for real, each frame timed; frames
  // with calls in `replays` are timed beside their replay.
  auto timeEveryScene = [&](const std::vector<std::vector<std::vector<ReplayCall>>>& replays) {
    std::vector<FrameBench> timed;
    resetSharedState();
    loadAll();
    for (int s = 0; s < kSceneCount; ++s) {
      if (s > 0) sceneTable[s - 1].release();
      sceneTable[s].start();
      const float step = sceneTable[s].durationSeconds / static_cast<float>(frames);
      timed.push_back(benchFrames(
          frames, [&] { sceneTable[s].frame(step); }, replays[s], [] { platform().swapBuffers(demoDC); }));
    }
    closeHeadlessWindow();
    return timed;
  };

  // Pass 2: the same frames for real, each sampled one after its replay.
  const std::vector<FrameBench> rows = timeEveryScene(sampled);

  // The same frames drawn at the other size, timed on their own: the replay
  // floor is the 800 x 600 one above.
  std::vector<FrameBench> sized;
  if (width > 0) {
    if (!openHeadlessWindowSized(width, height, &error)) return toolError("bench", error);
    sized = timeEveryScene(std::vector<std::vector<std::vector<ReplayCall>>>(kSceneCount));
  }

  double worstFps = 1e18, worstRatio = 0;
  quiet.reset();
  std::FILE* out = stdout;
  const std::string at = width > 0 ? " " + std::to_string(width) + "x" + std::to_string(height) : "";
  std::fprintf(out, "%-10s %10s %9s %10s %7s %7s", "scene", "ms/frame", "fps", "floor ms", "ratio", "IQR");
  if (width > 0) std::fprintf(out, " %s %s", ("ms" + at).c_str(), ("fps" + at).c_str());
  std::fprintf(out, "\n");
  for (int s = 0; s < kSceneCount; ++s) {
    const FrameBench& r = rows[s];
    worstFps = std::min(worstFps, r.fps);
    worstRatio = std::max(worstRatio, r.ratio);
    std::fprintf(out, "%-10s %10.3f %9.0f %10.3f %7.2f %7.2f", sceneName(s), r.msPerFrame, r.fps, r.floorMs, r.ratio,
                 r.ratioIqr);
    if (width > 0)
      std::fprintf(out, " %*.3f %*.0f", static_cast<int>(("ms" + at).size()), sized[s].msPerFrame,
                   static_cast<int>(("fps" + at).size()), sized[s].fps);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "worst scene fps: %.0f\n", worstFps);
  std::fprintf(out, "worst scene / floor: %.2f\n", worstRatio);
  return 0;
}

ToolCommandRegistrar benchCommand({"bench", "time each scene's frames offscreen against a replay of its GL calls",
                                   benchParser, bench});

}  // namespace
