// kelvra-tool bench: how fast each scene draws, against the least that
// immediate-mode GL on this machine spends on exactly the same pictures.
//
// Pass 1 plays every scene for N fixed steps under the GL recorder (no
// driver work) and keeps the calls of a sample of frames. Pass 2 loads the
// scenes afresh, plays the same frames for real and times them. The floor
// replays the sampled calls straight into Mesa: no scene logic, no dispatch
// table. Loading again resets every scene's clock, and the random generator
// and bind cache are reset by hand, so both passes draw the same frames.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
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

namespace {

using Clock = std::chrono::steady_clock;

enum Fn : uint8_t {
  kBegin, kEnd, kTexCoord2f, kVertex3f, kVertex3fv, kColor4f, kPushMatrix, kPopMatrix, kTranslatef, kRotatef,
  kScalef, kMatrixMode, kLoadIdentity, kEnable, kDisable, kBlendFunc, kAlphaFunc, kDepthMask, kDepthFunc,
  kShadeModel, kClear, kClearColor, kFlush, kViewport, kGetFloatv, kBindTexture, kTexEnvi, kTexParameteri,
  kLookAt, kPerspective, kUnknown
};

struct ReplayCall {
  Fn fn;
  double a[9];
};

Fn fnOf(const std::string& name) {
  static const std::map<std::string, Fn> names = {
      {"glBegin", kBegin}, {"glEnd", kEnd}, {"glTexCoord2f", kTexCoord2f}, {"glVertex3f", kVertex3f},
      {"glVertex3fv", kVertex3fv}, {"glColor4f", kColor4f}, {"glPushMatrix", kPushMatrix},
      {"glPopMatrix", kPopMatrix}, {"glTranslatef", kTranslatef}, {"glRotatef", kRotatef}, {"glScalef", kScalef},
      {"glMatrixMode", kMatrixMode}, {"glLoadIdentity", kLoadIdentity}, {"glEnable", kEnable},
      {"glDisable", kDisable}, {"glBlendFunc", kBlendFunc}, {"glAlphaFunc", kAlphaFunc},
      {"glDepthMask", kDepthMask}, {"glDepthFunc", kDepthFunc}, {"glShadeModel", kShadeModel},
      {"glClear", kClear}, {"glClearColor", kClearColor}, {"glFlush", kFlush}, {"glViewport", kViewport},
      {"glGetFloatv", kGetFloatv}, {"glBindTexture", kBindTexture}, {"glTexEnvi", kTexEnvi},
      {"glTexParameteri", kTexParameteri}, {"gluLookAt", kLookAt}, {"gluPerspective", kPerspective}};
  auto it = names.find(name);
  return it == names.end() ? kUnknown : it->second;
}

// Straight into Mesa, as a program with no scene logic would issue them.
void replay(const std::vector<ReplayCall>& calls) {
  float m[16];
  for (const ReplayCall& c : calls) {
    const double* a = c.a;
    auto f = [&](int i) { return static_cast<GLfloat>(a[i]); };
    auto e = [&](int i) { return static_cast<GLenum>(a[i]); };
    switch (c.fn) {
      case kBegin: glBegin(e(0)); break;
      case kEnd: glEnd(); break;
      case kTexCoord2f: glTexCoord2f(f(0), f(1)); break;
      case kVertex3f: glVertex3f(f(0), f(1), f(2)); break;
      case kVertex3fv: {
        GLfloat v[3] = {f(0), f(1), f(2)};
        glVertex3fv(v);
        break;
      }
      case kColor4f: glColor4f(f(0), f(1), f(2), f(3)); break;
      case kPushMatrix: glPushMatrix(); break;
      case kPopMatrix: glPopMatrix(); break;
      case kTranslatef: glTranslatef(f(0), f(1), f(2)); break;
      case kRotatef: glRotatef(f(0), f(1), f(2), f(3)); break;
      case kScalef: glScalef(f(0), f(1), f(2)); break;
      case kMatrixMode: glMatrixMode(e(0)); break;
      case kLoadIdentity: glLoadIdentity(); break;
      case kEnable: glEnable(e(0)); break;
      case kDisable: glDisable(e(0)); break;
      case kBlendFunc: glBlendFunc(e(0), e(1)); break;
      case kAlphaFunc: glAlphaFunc(e(0), f(1)); break;
      case kDepthMask: glDepthMask(static_cast<GLboolean>(a[0])); break;
      case kDepthFunc: glDepthFunc(e(0)); break;
      case kShadeModel: glShadeModel(e(0)); break;
      case kClear: glClear(static_cast<GLbitfield>(a[0])); break;
      case kClearColor: glClearColor(f(0), f(1), f(2), f(3)); break;
      case kFlush: glFlush(); break;
      case kViewport: glViewport(static_cast<GLint>(a[0]), static_cast<GLint>(a[1]), static_cast<GLsizei>(a[2]),
                                 static_cast<GLsizei>(a[3]));
        break;
      case kGetFloatv: glGetFloatv(e(0), m); break;
      case kBindTexture: glBindTexture(e(0), static_cast<GLuint>(a[1])); break;
      case kTexEnvi: glTexEnvi(e(0), e(1), static_cast<GLint>(a[2])); break;
      case kTexParameteri: glTexParameteri(e(0), e(1), static_cast<GLint>(a[2])); break;
      case kLookAt: gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
      case kPerspective: gluPerspective(a[0], a[1], a[2], a[3]); break;
      case kUnknown: break;
    }
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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
  cli::Parser p("kelvra-tool bench", "[--frames N] [--data FILE]",
                "Time each scene's frames offscreen against a replay of the same GL calls straight into the "
                "driver. The table goes to standard output.");
  p.option("frames", 0, "N", "frames played per scene, 2 to 100000", "240");
  declareData(p);
  return p;
}

int bench(const cli::Parser& p) {
  int64_t framesValue = 240;
  if (!p.integer("frames", 2, 100000, &framesValue)) return cli::kUsage;
  const int frames = static_cast<int>(framesValue);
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
      for (int f = 0; f < frames; ++f) {
        rec.clear();
        rec.setRecording(f % every == 0);
        sceneTable[s].frame(step);
        if (f % every != 0) continue;
        std::vector<ReplayCall> calls;
        calls.reserve(rec.calls().size());
        for (const GlCall& c : rec.calls()) {
          ReplayCall r{fnOf(c.name), {0}};
          for (size_t k = 0; k < c.args.size() && k < 9; ++k) r.a[k] = c.args[k];
          calls.push_back(r);
        }
        sampled[s].push_back(std::move(calls));
      }
    }
  }

  // Pass 2: the same frames for real, timed; then the floor.
  struct Row {
    double ms, floorMs;
  };
  std::vector<Row> rows;
  resetSharedState();
  loadAll();
  for (int s = 0; s < kSceneCount; ++s) {
    if (s > 0) sceneTable[s - 1].release();
    sceneTable[s].start();
    glFinish();
    const float step = sceneTable[s].durationSeconds / static_cast<float>(frames);
    std::vector<double> ours, floor;
    for (int f = 0; f < frames; ++f) {
      auto t0 = Clock::now();
      sceneTable[s].frame(step);
      glFinish();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ours.push_back(ms);
    }
    for (const auto& calls : sampled[s]) {
      auto t0 = Clock::now();
      replay(calls);
      platform().swapBuffers(demoDC);
      glFinish();
      floor.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    rows.push_back({median(ours), median(floor)});
  }
  closeHeadlessWindow();

  double worstFps = 1e18, worstRatio = 0;
  quiet.reset();
  std::FILE* out = stdout;
  std::fprintf(out, "%-10s %10s %9s %10s %7s\n", "scene", "ms/frame", "fps", "floor ms", "ratio");
  for (int s = 0; s < kSceneCount; ++s) {
    double fps = rows[s].ms > 0 ? 1000.0 / rows[s].ms : 0;
    double ratio = rows[s].floorMs > 0 ? rows[s].ms / rows[s].floorMs : 0;
    worstFps = std::min(worstFps, fps);
    worstRatio = std::max(worstRatio, ratio);
    std::fprintf(out, "%-10s %10.3f %9.0f %10.3f %7.2f\n", sceneName(s), rows[s].ms, fps, rows[s].floorMs, ratio);
  }
  std::fprintf(out, "worst scene fps: %.0f\n", worstFps);
  std::fprintf(out, "worst scene / floor: %.2f\n", worstRatio);
  return 0;
}

ToolCommandRegistrar benchCommand({"bench", "time each scene's frames offscreen against a replay of its GL calls",
                                   benchParser, bench});

}  // namespace
