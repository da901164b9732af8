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
#include <memory>

#include "assets/archive.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"
#include "platform/rand.h"
#include "shell/sequencer.h"
#include "shell/window.h"
#include "tools/command.h"
#include "capture/capture.h"
#include "capture/scene_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ReplayCall {
  GlFn fn;
  double a[9];
};

// Straight into Mesa, as a program with no scene logic would issue them.
void replay(const std::vector<ReplayCall>& calls) {
  float m[16];
  for (const ReplayCall& c : calls) {
    const double* a = c.a;
    auto f = [&](int i) { return static_cast<GLfloat>(a[i]); };
    auto e = [&](int i) { return static_cast<GLenum>(a[i]); };
    switch (c.fn) {
      case GlFn::glBegin: glBegin(e(0)); break;
      case GlFn::glEnd: glEnd(); break;
      case GlFn::glTexCoord2f: glTexCoord2f(f(0), f(1)); break;
      case GlFn::glVertex3f: glVertex3f(f(0), f(1), f(2)); break;
      case GlFn::glVertex3fv: {
        GLfloat v[3] = {f(0), f(1), f(2)};
        glVertex3fv(v);
        break;
      }
      case GlFn::glColor4f: glColor4f(f(0), f(1), f(2), f(3)); break;
      case GlFn::glPushMatrix: glPushMatrix(); break;
      case GlFn::glPopMatrix: glPopMatrix(); break;
      case GlFn::glTranslatef: glTranslatef(f(0), f(1), f(2)); break;
      case GlFn::glRotatef: glRotatef(f(0), f(1), f(2), f(3)); break;
      case GlFn::glScalef: glScalef(f(0), f(1), f(2)); break;
      case GlFn::glMatrixMode: glMatrixMode(e(0)); break;
      case GlFn::glLoadIdentity: glLoadIdentity(); break;
      case GlFn::glEnable: glEnable(e(0)); break;
      case GlFn::glDisable: glDisable(e(0)); break;
      case GlFn::glBlendFunc: glBlendFunc(e(0), e(1)); break;
      case GlFn::glAlphaFunc: glAlphaFunc(e(0), f(1)); break;
      case GlFn::glDepthMask: glDepthMask(static_cast<GLboolean>(a[0])); break;
      case GlFn::glDepthFunc: glDepthFunc(e(0)); break;
      case GlFn::glShadeModel: glShadeModel(e(0)); break;
      case GlFn::glClear: glClear(static_cast<GLbitfield>(a[0])); break;
      case GlFn::glClearColor: glClearColor(f(0), f(1), f(2), f(3)); break;
      case GlFn::glFlush: glFlush(); break;
      case GlFn::glViewport: glViewport(static_cast<GLint>(a[0]), static_cast<GLint>(a[1]), static_cast<GLsizei>(a[2]),
                                 static_cast<GLsizei>(a[3]));
        break;
      case GlFn::glGetFloatv: glGetFloatv(e(0), m); break;
      case GlFn::glBindTexture: glBindTexture(e(0), static_cast<GLuint>(a[1])); break;
      case GlFn::glTexEnvi: glTexEnvi(e(0), e(1), static_cast<GLint>(a[2])); break;
      case GlFn::glTexParameteri: glTexParameteri(e(0), e(1), static_cast<GLint>(a[2])); break;
      case GlFn::gluLookAt: gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
      case GlFn::gluPerspective: gluPerspective(a[0], a[1], a[2], a[3]); break;
      case GlFn::glFinish: glFinish(); break;
      case GlFn::glPixelStorei: glPixelStorei(e(0), static_cast<GLint>(a[1])); break;
      // Texture creation and uploads belong to loading, and read-back to
      // capture; a frame has none, and the record keeps no pixels to resend.
      case GlFn::glGenTextures:
      case GlFn::glTexImage2D:
      case GlFn::glReadPixels:
      case GlFn::gluBuild2DMipmaps: break;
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

int bench(const std::vector<std::string>& args) {
  int frames = 240;
  std::string data = "data.dat";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--frames" && i + 1 < args.size()) frames = std::atoi(args[++i].c_str());
    else if (args[i] == "--data" && i + 1 < args.size()) data = args[++i];
    else return toolError("bench", "unexpected argument " + args[i]);
  }
  if (frames < 2 || frames > 100000) return toolError("bench", "--frames wants a number from 2 to 100000");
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
          ReplayCall r{c.fn, {0}};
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

ToolCommandRegistrar benchCommand({"bench", "[--frames N] [--data FILE]",
                                   "time each scene's frames offscreen against a replay of the same GL calls", bench});

}  // namespace
