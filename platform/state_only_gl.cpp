// A dispatch table that keeps GL state and drops pixels.
#include "platform/state_only_gl.h"

namespace {
void noBegin(GLenum) {}
void noEnd() {}
void noVertex3f(GLfloat, GLfloat, GLfloat) {}
void noVertex3fv(const GLfloat*) {}
void noClear(GLbitfield) {}
void noFlush() {}
void noReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*) {}
}  // namespace

Qgl stateOnlyGl(const Qgl& real) {
  Qgl t = real;
  // Colour and texture coordinates stay: outside glBegin/glEnd they are the
  // current vertex attributes, which a later frame may inherit.
  t.glBegin = noBegin;
  t.glEnd = noEnd;
  t.glVertex3f = noVertex3f;
  t.glVertex3fv = noVertex3fv;
  t.glClear = noClear;
  t.glFlush = noFlush;
  t.glFinish = noFlush;
  t.glReadPixels = noReadPixels;
  return t;
}
