// Cameras: creation defaults, and the exact calls with which a camera
// replaces the modelview and projection matrices.
#include <gtest/gtest.h>

#include <cstring>

#include "render/camera.h"
#include "tests/render/render_fixture.h"

namespace {

using rendertest::lines;
using rendertest::RecordedTest;
using Lines = std::vector<std::string>;

// A new camera has only its mode flag and the near and far planes (4 and 4096) set. Everything
// else starts at zero.
TEST(Camera, NewCameraIsZeroButForModeAndClipPlanes) {
  CameraContext* c = cameraNew(kCameraLookAt);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->lookAt, 1);
  EXPECT_EQ(c->nearPlane, 4.0f);
  EXPECT_EQ(c->farPlane, 4096.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c->position[i], 0.0f);
    EXPECT_EQ(c->target[i], 0.0f);
    EXPECT_EQ(c->offset[i], 0.0f);
  }
  EXPECT_EQ(c->roll, 0.0f);
  EXPECT_EQ(c->fovY, 0.0f);
  EXPECT_EQ(c->aspect, 0.0f);
  // The setters chain: each hands back the camera it was given.
  EXPECT_EQ(cameraSetTarget(cameraSetPosition(cameraSetRoll(cameraSetPerspective(c, 90.0f, 1.3333334f), 7.0f), 1, 2,
                                              3),
                            4, 5, 6),
            c);
  EXPECT_EQ(c->fovY, 90.0f);
  uint32_t aspectBits;
  // The aspect is compared bit for bit, so 1.3333334f must be stored exactly as it was passed.
  std::memcpy(&aspectBits, &c->aspect, 4);
  EXPECT_EQ(aspectBits, 0x3FAAAAABu);
  EXPECT_EQ(c->roll, 7.0f);
  EXPECT_EQ(c->position[2], 3.0f);
  EXPECT_EQ(c->target[0], 4.0f);
  cameraFree(c);
}

// Each setter returns null for a null camera, and drawing or freeing one records no GL calls.
TEST(Camera, SettersAndDrawingIgnoreAMissingCamera) {
  GlRecorder rec;
  EXPECT_EQ(cameraSetPosition(nullptr, 1, 2, 3), nullptr);
  EXPECT_EQ(cameraSetTarget(nullptr, 1, 2, 3), nullptr);
  EXPECT_EQ(cameraSetRoll(nullptr, 1), nullptr);
  EXPECT_EQ(cameraSetPerspective(nullptr, 90, 1), nullptr);
  applyView(nullptr);
  applyProjection(nullptr);
  cameraFree(nullptr);
  EXPECT_TRUE(rec.calls().empty());
}

class CameraView : public RecordedTest {};

TEST_F(CameraView, LoadsTheViewWithTheExactCalls) {
  struct Case {
    const char* what;
    uint8_t mode;
    float position[3], target[3], roll, offset[3];
    Lines expected;
  };
  // The offset case shifts both points: eye (10, 0, 0) + (1, 2, 3) = (11, 2, 3) and target (10, 0,
  // 100) + (1, 2, 3) = (11, 2, 103). Without look-at, (5, 6, 7) + (1, 1, 1) is undone as
  // glTranslatef(-6, -7, -8). Summed in float, 0.1f + 0.2f prints as 0.300000012.
  const Case cases[] = {
      {"toward +z, no roll: no rotation at all",
       1,
       {0, 0, 0},
       {0, 0, 250},
       0.0f,
       {0, 0, 0},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "gluLookAt(0, 0, 0, 0, 0, 250, 0, 1, 0)"}},
      {"negative zero is exactly zero",
       1,
       {0, 0, 0},
       {0, 0, -250},
       -0.0f,
       {0, 0, 0},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "gluLookAt(0, 0, 0, 0, 0, -250, 0, 1, 0)"}},
      {"roll turns the finished view the other way, before the look-at",
       1,
       {1, 2, 3},
       {4, 5, 6},
       90.0f,
       {0, 0, 0},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "glRotatef(-90, 0, 0, 1)",
        "gluLookAt(1, 2, 3, 4, 5, 6, 0, 1, 0)"}},
      {"any roll but zero rotates",
       1,
       {0, 0, 0},
       {0, 0, 1},
       1e-6f,
       {0, 0, 0},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "glRotatef(-9.99999997e-07, 0, 0, 1)",
        "gluLookAt(0, 0, 0, 0, 0, 1, 0, 1, 0)"}},
      {"offset moves eye and target together",
       1,
       {10, 0, 0},
       {10, 0, 100},
       0.0f,
       {1, 2, 3},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "gluLookAt(11, 2, 3, 11, 2, 103, 0, 1, 0)"}},
      {"sums are single precision before they widen",
       1,
       {0.1f, 0, 0},
       {0, 0, 1},
       0.0f,
       {0.2f, 0, 0},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "gluLookAt(0.300000012, 0, 0, 0.200000003, 0, 1, 0, 1, 0)"}},
      {"a camera without a target only moves to its eye",
       0,
       {5, 6, 7},
       {0, 0, 1},
       0.0f,
       {1, 1, 1},
       {"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()", "glTranslatef(-6, -7, -8)"}},
  };
  for (const Case& c : cases) {
    CameraContext* cam = cameraNew(c.mode);
    cameraSetPerspective(cam, 90.0f, 1.3333334f);
    cameraSetRoll(cam, c.roll);
    cameraSetPosition(cam, c.position[0], c.position[1], c.position[2]);
    cameraSetTarget(cam, c.target[0], c.target[1], c.target[2]);
    // The offset is written straight into the camera after the setters have run.
    for (int i = 0; i < 3; ++i) cam->offset[i] = c.offset[i];
    // The recorder is cleared, so only applyView's calls are compared.
    rec.clear();
    applyView(cam);
    EXPECT_EQ(lines(rec), c.expected) << c.what;
    cameraFree(cam);
  }
}

TEST_F(CameraView, ProjectionIsTheScenesPerspectiveAndStaysSelected) {
  CameraContext* cam = cameraNew(kCameraLookAt);
  cameraSetPerspective(cam, 90.0f, 1.3333334f);
  // The near and far planes passed to gluPerspective are the creation defaults, 4 and 4096.
  applyProjection(cam);
  EXPECT_EQ(lines(rec), (Lines{"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                               "gluPerspective(90, 1.33333337, 4, 4096)"}));
  // Passed as doubles, widened from the stored single-precision aspect.
  EXPECT_EQ(rec.calls().back().args[1], static_cast<double>(1.3333334f));
  // A 90-degree field: the y scale is cot(45°) = 1, the x scale 1 / aspect.
  EXPECT_NEAR(rec.projection()[5], 1.0f, 1e-6f);
  EXPECT_NEAR(rec.projection()[0], 0.75f, 1e-6f);
  // The projection stays selected: what comes next lands on it.
  qgl.glScalef(2, 2, 2);
  // The scale doubles the projection's y scale from 1 to 2, while the modelview stays identity.
  EXPECT_NEAR(rec.projection()[5], 2.0f, 1e-6f);
  EXPECT_EQ(rec.modelview()[0], 1.0f);
  cameraFree(cam);
}

}  // namespace
