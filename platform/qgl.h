// The one door to OpenGL and GLU. Every GL and GLU call of the program goes
// through the `qgl` table, so that a recorder can stand between the program
// and the driver (tests, frame traces, capture floors). By default the table
// points straight at Mesa's entry points.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

// X(return type, name, parameter list, argument list, argument kinds)
// Kinds, one letter per argument, tell the recorder how to print it:
//   e GL enum   f float   d double   i int   u unsigned   b boolean
//   m clear mask   v three floats by pointer   p opaque pointer
//   g texture names written by glGenTextures
#define KELVRA_GL_CALLS(X)                                                                  \
  X(void, glBegin, (GLenum mode), (mode), "e")                                              \
  X(void, glEnd, (void), (), "")                                                            \
  X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t), "ff")                               \
  X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), "fff")                  \
  X(void, glVertex3fv, (const GLfloat* v), (v), "v")                                        \
  X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), "ffff")     \
  X(void, glPushMatrix, (void), (), "")                                                     \
  X(void, glPopMatrix, (void), (), "")                                                      \
  X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), "fff")                \
  X(void, glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z), "ffff")     \
  X(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), "fff")                    \
  X(void, glMatrixMode, (GLenum mode), (mode), "e")                                         \
  X(void, glLoadIdentity, (void), (), "")                                                   \
  X(void, glEnable, (GLenum cap), (cap), "e")                                               \
  X(void, glDisable, (GLenum cap), (cap), "e")                                              \
  X(void, glBlendFunc, (GLenum s, GLenum d), (s, d), "ee")                                  \
  X(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref), "ef")                      \
  X(void, glDepthMask, (GLboolean flag), (flag), "b")                                       \
  X(void, glDepthFunc, (GLenum func), (func), "e")                                          \
  X(void, glShadeModel, (GLenum mode), (mode), "e")                                         \
  X(void, glClear, (GLbitfield mask), (mask), "m")                                          \
  X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a), "ffff") \
  X(void, glFlush, (void), (), "")                                                          \
  X(void, glFinish, (void), (), "")                                                         \
  X(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h), "iiii")       \
  X(void, glGetFloatv, (GLenum pname, GLfloat* out), (pname, out), "ep")                    \
  X(void, glGenTextures, (GLsizei n, GLuint* names), (n, names), "ig")                      \
  X(void, glBindTexture, (GLenum target, GLuint name), (target, name), "eu")                \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param), "eee") \
  X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param), "eee") \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param), "ei")                 \
  X(void, glTexImage2D,                                                                     \
    (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,  \
     GLenum format, GLenum type, const GLvoid* pixels),                                     \
    (target, level, internalFormat, w, h, border, format, type, pixels), "eieiiieep")       \
  X(void, glReadPixels,                                                                     \
    (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels),   \
    (x, y, w, h, format, type, pixels), "iiiieep")                                          \
  X(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),  \
    (fovy, aspect, zNear, zFar), "dddd")                                                    \
  X(void, gluLookAt,                                                                        \
    (GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,          \
     GLdouble ux, GLdouble uy, GLdouble uz),                                                \
    (ex, ey, ez, cx, cy, cz, ux, uy, uz), "ddddddddd")                                      \
  X(GLint, gluBuild2DMipmaps,                                                               \
    (GLenum target, GLint internalFormat, GLsizei w, GLsizei h, GLenum format, GLenum type, \
     const void* data),                                                                     \
    (target, internalFormat, w, h, format, type, data), "eeiieep")

// The identity of each call in the list, in the list's order. Code that
// must handle every call (a replay) switches over it with no default, so a
// call added to the list is a compile error there until it is handled.
enum class GlFn : unsigned char {
#define KELVRA_QGL_ENUM(ret, name, params, args, kinds) name,
  KELVRA_GL_CALLS(KELVRA_QGL_ENUM)
#undef KELVRA_QGL_ENUM
};

// The call's name as the program spells it ("glBegin", "gluLookAt").
constexpr const char* glFnName(GlFn fn) {
  switch (fn) {
#define KELVRA_QGL_NAME(ret, name, params, args, kinds) \
  case GlFn::name:                                      \
    return #name;
    KELVRA_GL_CALLS(KELVRA_QGL_NAME)
#undef KELVRA_QGL_NAME
  }
  return "?";
}

struct Qgl {
#define KELVRA_QGL_MEMBER(ret, name, params, args, kinds) ret(*name) params;
  KELVRA_GL_CALLS(KELVRA_QGL_MEMBER)
#undef KELVRA_QGL_MEMBER
};

// The live table. Starts out pointing at Mesa.
extern Qgl qgl;

// A table whose every entry is the real library function.
const Qgl& qglMesa();
