// Records every call that passes through the `qgl` table: its name, its
// numeric arguments and the printed line of a frame trace. On its own it is
// a dummy GL: it keeps the matrix stacks (so glGetFloatv answers) and hands
// out texture names. With forwarding on, each call also goes on to the table
// that was live before the recorder was installed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qgl.h"

// The dummy GL's state as a draw (glBegin) found it. Matrices are
// column-major, as GL keeps them. `model` is the modelview since the view
// was loaded (glLoadIdentity or gluLookAt): where the draw sits in world
// space, with the camera left out.
struct GlState {
  std::array<float, 16> modelview, projection, model;
  std::vector<GLenum> enabled;  // switches on, in the order they were enabled
  bool isEnabled(GLenum cap) const;
  // A point of the draw in world space: model * (x, y, z, 1).
  std::array<float, 3> world(float x, float y, float z) const;
};

struct GlCall {
  GlFn fn;
  std::string name;          // glFnName(fn), kept for readable comparisons
  std::vector<double> args;  // numeric arguments in order; arrays flattened
  std::string text;          // the trace line
  std::shared_ptr<const GlState> state;  // glBegin only; see GlState
};

class GlRecorder {
 public:
  // Installs itself into `qgl` until destroyed. Only one at a time.
  explicit GlRecorder(bool forward = false);
  ~GlRecorder();
  GlRecorder(const GlRecorder&) = delete;
  GlRecorder& operator=(const GlRecorder&) = delete;

  const std::vector<GlCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // Stop or resume keeping calls (the dummy state still follows them).
  void setRecording(bool on) { recording_ = on; }
  bool forwarding() const { return forward_; }

  // Names of the recorded calls, in order.
  std::vector<std::string> names() const;
  // Calls with this name, in order.
  std::vector<GlCall> named(const std::string& name) const;
  size_t count(const std::string& name) const;
  size_t count(GlFn fn) const;

  // Labels glBindTexture lines ("  # path"); empty string means no label.
  std::function<std::string(GLuint)> textureLabel;

  // Dummy state, valid when not forwarding.
  const float* modelview() const;
  const float* projection() const;
  bool enabled(GLenum cap) const;

  // Internal: called by the recording stubs.
  void add(GlCall call);
  void track(GlCall& call, const void* ptrArg);
  const Qgl& next() const { return next_; }
  static GlRecorder* current();

 private:
  bool forward_;
  bool recording_ = true;
  Qgl next_;
  std::vector<GlCall> calls_;
  // dummy GL state
  GLenum matrixMode_ = GL_MODELVIEW;
  std::vector<std::vector<float>> modelviewStack_;
  std::vector<std::vector<float>> projectionStack_;
  std::vector<std::vector<float>> modelStack_;  // beside the modelview stack
  std::vector<GLenum> enabled_;
  GLuint nextTexture_ = 1;

 public:
  // used by the stubs
  GLuint newTextureName() { return nextTexture_++; }
  std::vector<std::vector<float>>& stack();
  // The top matrices a transform applies to: the projection, or the
  // modelview and the model beside it.
  std::vector<std::vector<float>*> topMatrices();
};

// Name of a GL enum as printed in traces ("GL_QUADS"), or hex when unknown.
std::string glEnumName(GLenum value);
