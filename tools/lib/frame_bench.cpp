// Frame-by-frame scene timing against replayed calls; see frame_bench.h.
#include "tools/lib/frame_bench.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>

std::vector<ReplayCall> toReplay(const std::vector<GlCall>& calls) {
  std::vector<ReplayCall> out;
  out.reserve(calls.size());
  for (const GlCall& c : calls) {
    // Arguments beyond the ninth are dropped (gluLookAt needs all nine); unused slots stay zero.
    ReplayCall r{c.fn, {0}};
    for (size_t k = 0; k < c.args.size() && k < 9; ++k) r.a[k] = c.args[k];
    out.push_back(r);
  }
  return out;
}

void replay(const std::vector<ReplayCall>& calls) {
  // Scratch space for glGetFloatv; the values read back are never used.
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
      // The recorded first argument is the target and the second the texture name.
      case GlFn::glBindTexture: glBindTexture(e(0), static_cast<GLuint>(a[1])); break;
      case GlFn::glTexEnvi: glTexEnvi(e(0), e(1), static_cast<GLint>(a[2])); break;
      case GlFn::glTexParameteri: glTexParameteri(e(0), e(1), static_cast<GLint>(a[2])); break;
      case GlFn::gluLookAt: gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
      case GlFn::gluPerspective: gluPerspective(a[0], a[1], a[2], a[3]); break;
      case GlFn::glFinish: glFinish(); break;
      case GlFn::glPixelStorei: glPixelStorei(e(0), static_cast<GLint>(a[1])); break;
      // These cases do nothing during replay.
      case GlFn::glGenTextures:
      case GlFn::glTexImage2D:
      case GlFn::glReadPixels:
      case GlFn::gluBuild2DMipmaps: break;
    }
  }
}

// Sorts a copy and interpolates between neighbours: for {10, 20, 30, 40} and q = 0.5, at = 1.5, lo
// = 1, hi = 2, giving 20 + 10 × 0.5 = 25; q = 1 gives lo = hi = 3, so 40, and an empty list gives
// 0.
double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(at);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Replays from the current GL state and puts that state back afterwards, so
// the scene's own frame starts exactly where the replay started.
double timedReplay(const std::vector<ReplayCall>& calls, const std::function<void()>& present) {
  // The matrix mode is read first because the pushes below change it; it is set back before replay
  // so the calls start in the scene's own mode.
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  for (GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(stack);
    glPushMatrix();
  }
  glMatrixMode(static_cast<GLenum>(mode));
  // Drains earlier queued work so it is not counted in the replay's time.
  glFinish();
  const Clock::time_point start = Clock::now();
  replay(calls);
  present();
  // Waits for the replayed drawing and present to finish, so the time covers the GPU's work and
  // not just the queuing of calls.
  glFinish();
  const double ms = msSince(start);
  // The restore pops both matrix stacks and the attributes, then sets the mode again, undoing
  // exactly what was pushed before the replay.
  for (GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(stack);
    glPopMatrix();
  }
  glPopAttrib();
  glMatrixMode(static_cast<GLenum>(mode));
  return ms;
}

}  // namespace

FrameBench benchFrames(int count, const std::function<void()>& frame,
                       const std::vector<std::vector<ReplayCall>>& sampled, const std::function<void()>& present) {
  std::vector<double> all, floors, ratios;
  // Work queued before the bench must not fall into the first frame's time.
  glFinish();
  for (int i = 0; i < count; ++i) {
    // Frames past the end of `sampled`, or with an empty list, are timed without a replay.
    const bool sample = static_cast<size_t>(i) < sampled.size() && !sampled[i].empty();
    double floorMs = 0;
    // The replay runs just before its frame, from the state that frame starts from.
    if (sample) floorMs = timedReplay(sampled[i], present);
    const Clock::time_point start = Clock::now();
    frame();
    glFinish();
    const double ms = msSince(start);
    all.push_back(ms);
    // A replay time of zero would divide by zero, so such a frame counts only in the overall
    // median.
    if (sample && floorMs > 0) {
      floors.push_back(floorMs);
      ratios.push_back(ms / floorMs);
    }
  }
  FrameBench b;
  b.msPerFrame = quantile(all, 0.5);
  // With no frames, or a zero median, fps stays 0 and nothing is divided by zero.
  b.fps = b.msPerFrame > 0 ? 1000.0 / b.msPerFrame : 0;
  b.floorMs = quantile(floors, 0.5);
  b.ratio = quantile(ratios, 0.5);
  // The spread is the 75th minus the 25th percentile of the ratios; it is 0 when there are none.
  b.ratioIqr = quantile(ratios, 0.75) - quantile(ratios, 0.25);
  // Counts only the frames whose ratio was used, not every sampled frame.
  b.sampled = ratios.size();
  return b;
}
