// The scenes' shared steps; see scene_kit.h.
#include "scenes/scene_kit.h"

#include "assets/images.h"
#include "platform/host.h"
#include "platform/qgl.h"

// A negative id marks a failed load. Because all loads are tried before this check, ids[] is fully
// written even when the demo then stops.
void loadSceneImages(const char* const* paths, int count, int* ids, const char* message) {
  for (int i = 0; i < count; ++i) ids[i] = loadImage(paths[i], kFromArchive);
  for (int i = 0; i < count; ++i)
    if (ids[i] < 0) fatalError("%s", message);
}

CameraContext* makeSceneCamera(float eyeZ, float targetZ) {
  CameraContext* camera = cameraNew(kCameraLookAt);
  // 1.3333334f is the float nearest 4/3, the aspect of the 800x600 picture.
  cameraSetPerspective(camera, 90.0f, 1.3333334f);
  cameraSetRoll(camera, 0.0f);
  cameraSetPosition(camera, 0.0f, 0.0f, eyeZ);
  cameraSetTarget(camera, 0.0f, 0.0f, targetZ);
  return camera;
}

void openFrame(const CameraContext* camera) {
  applyView(camera);
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void closeFrame() {
  // The flush comes before the present, so every queued GL command reaches the frame that is
  // shown.
  qgl.glFlush();
  presentFrame();
}
