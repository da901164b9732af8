// The recorder behind the GL seam: the trace line of every kind of argument,
// texture labels, recording switched off, and the dummy GL's answers.
#include <gtest/gtest.h>

#include "platform/gl_recorder.h"

namespace {

// Each case clears the recorder, makes one call through the qgl table and expects exactly one
// recorded line: floats carry enough digits to round-trip (0.6f prints as 0.600000024), known
// enums print by name and unknown ones in hex.
TEST(GlRecorder, PrintsEachKindOfArgumentInTheTraceFormat) {
  GlRecorder rec;
  // An empty label means none, so texture 8 is traced without the trailing "# ..." comment that
  // texture 7 gets.
  rec.textureLabel = [](GLuint name) { return name == 7 ? std::string("textures/intro/logo.pcx") : std::string(); };
  const GLfloat v[3] = {0.1f, -2.0f, 1e-9f};
  // Filled by the dummy glGenTextures case and checked after the loop.
  GLuint names[2];
  struct Case {
    std::function<void()> call;
    const char* line;
  };
  const Case cases[] = {
      {[] { qgl.glTranslatef(0, -75, 0); }, "glTranslatef(0, -75, 0)"},
      {[] { qgl.glColor4f(1, 1, 1, 0.6f); }, "glColor4f(1, 1, 1, 0.600000024)"},  // the float, exactly
      {[] { qgl.glAlphaFunc(GL_LESS, 0.35f); }, "glAlphaFunc(GL_LESS, 0.349999994)"},
      {[] { qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE); }, "glBlendFunc(GL_SRC_ALPHA, GL_ONE)"},
      {[] { qgl.glDepthMask(GL_FALSE); }, "glDepthMask(GL_FALSE)"},
      {[] { qgl.glDepthMask(GL_TRUE); }, "glDepthMask(GL_TRUE)"},
      {[] { qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); },
       "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"},
      {[] { qgl.glEnable(0x8B31); }, "glEnable(0x8B31)"},  // no name known: hex
      {[&] { qgl.glVertex3fv(v); }, "glVertex3fv({0.100000001, -2, 9.99999972e-10})"},
      {[] { qgl.glBindTexture(GL_TEXTURE_2D, 7); }, "glBindTexture(GL_TEXTURE_2D, 7)  # textures/intro/logo.pcx"},
      {[] { qgl.glBindTexture(GL_TEXTURE_2D, 8); }, "glBindTexture(GL_TEXTURE_2D, 8)"},  // no image: no label
      {[] { qgl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); },
       "glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)"},
      {[] { qgl.gluLookAt(0, 0, 0, 0, 0, 250, 0, 1, 0); }, "gluLookAt(0, 0, 0, 0, 0, 250, 0, 1, 0)"},
      {[] { qgl.gluPerspective(90, 1.3333334f, 4, 4096); }, "gluPerspective(90, 1.33333337, 4, 4096)"},
      {[&] { qgl.glGenTextures(2, names); }, "glGenTextures(2, {1, 2})"},
      {[] { qgl.glViewport(0, 0, 800, 600); }, "glViewport(0, 0, 800, 600)"},
      {[] { qgl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr); },
       "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL)"},
  };
  for (const Case& c : cases) {
    // Clearing first makes calls()[0] the current case's call, whatever the earlier cases left
    // behind.
    rec.clear();
    c.call();
    ASSERT_EQ(rec.calls().size(), 1u) << c.line;
    EXPECT_EQ(rec.calls()[0].text, c.line);
  }
  // The dummy GL's answer to glGenTextures(2, names) is names 1 and 2, the same values the trace
  // line shows.
  EXPECT_EQ(names[0], 1u);
  EXPECT_EQ(names[1], 2u);
}

TEST(GlRecorder, EachCallKeepsItsIdentityAndName) {
  GlRecorder rec;
  qgl.glBegin(GL_QUADS);
  qgl.gluLookAt(0, 0, 0, 0, 0, 1, 0, 1, 0);
  qgl.glEnd();
  ASSERT_EQ(rec.calls().size(), 3u);
  const GlFn expected[] = {GlFn::glBegin, GlFn::gluLookAt, GlFn::glEnd};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rec.calls()[i].fn, expected[i]);
    EXPECT_EQ(rec.calls()[i].name, glFnName(expected[i]));
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the name followed by "(".
    EXPECT_EQ(rec.calls()[i].text.rfind(rec.calls()[i].name + "(", 0), 0u) << rec.calls()[i].text;
  }
  EXPECT_EQ(rec.count(GlFn::gluLookAt), 1u);
}

TEST(GlRecorder, RecordingOffStillFollowsTheMatrices) {
  GlRecorder rec;
  // With recording off the translate leaves no trace line, yet the recorder's modelview matrix
  // still takes it.
  rec.setRecording(false);
  qgl.glTranslatef(1, 2, 3);
  rec.setRecording(true);
  EXPECT_TRUE(rec.calls().empty());
  GLfloat m[16];
  qgl.glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // Column-major layout puts the translation's x and z at elements 12 and 14.
  EXPECT_EQ(m[12], 1.0f);
  EXPECT_EQ(m[14], 3.0f);
  // Only the two matrices are answered; other queries are left alone.
  GLfloat colour[4] = {-1, -1, -1, -1};
  qgl.glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], -1.0f);
  // Only the two queries made after recording was switched back on are counted; the translate is
  // not.
  EXPECT_EQ(rec.count("glGetFloatv"), 2u);
}

TEST(GlRecorder, RemovesItselfFromTheTable) {
  // A copy of the table taken before any recorder is installed, for comparison once it is gone.
  const Qgl before = qgl;
  {
    GlRecorder rec;
    EXPECT_NE(qgl.glBegin, before.glBegin);
    // Only one recorder may be installed at a time; a second construction throws.
    EXPECT_THROW(GlRecorder second, std::logic_error);
  }
  EXPECT_EQ(qgl.glBegin, before.glBegin);
}

}  // namespace
