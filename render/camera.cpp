// Cameras: each scene's fixed viewpoint and projection, loaded into GL's two
// matrix stacks.
#include "render/camera.h"

#include <cstdlib>

#include "platform/qgl.h"

CameraContext* cameraNew(uint8_t mode) {
  auto* camera = static_cast<CameraContext*>(std::calloc(1, sizeof(CameraContext)));
  if (!camera) return nullptr;
  camera->lookAt = mode;
  camera->nearPlane = 4.0f;
  camera->farPlane = 4096.0f;
  return camera;
}

CameraContext* cameraSetPosition(CameraContext* camera, float x, float y, float z) {
  if (camera) {
    camera->position[0] = x;
    camera->position[1] = y;
    camera->position[2] = z;
  }
  return camera;
}

CameraContext* cameraSetTarget(CameraContext* camera, float x, float y, float z) {
  if (camera) {
    camera->target[0] = x;
    camera->target[1] = y;
    camera->target[2] = z;
  }
  return camera;
}

CameraContext* cameraSetRoll(CameraContext* camera, float degrees) {
  if (camera) camera->roll = degrees;
  return camera;
}

CameraContext* cameraSetPerspective(CameraContext* camera, float fovY, float aspect) {
  if (camera) {
    camera->fovY = fovY;
    camera->aspect = aspect;
  }
  return camera;
}

void cameraFree(CameraContext* camera) { std::free(camera); }

void applyView(const CameraContext* camera) {
  if (!camera) return;
  qgl.glMatrixMode(GL_MODELVIEW);
  qgl.glLoadIdentity();
  if (camera->roll != 0.0f) qgl.glRotatef(-camera->roll, 0.0f, 0.0f, 1.0f);
  // Eye and target are summed in single precision, then widened.
  float eye[3], centre[3];
  for (int i = 0; i < 3; ++i) {
    eye[i] = camera->position[i] + camera->offset[i];
    centre[i] = camera->target[i] + camera->offset[i];
  }
  if (camera->lookAt) {
    qgl.gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0.0, 1.0, 0.0);
  } else {
    // A camera without a target keeps GL's own direction (toward -z) and
    // only moves to its eye point.
    qgl.glTranslatef(-eye[0], -eye[1], -eye[2]);
  }
}

void applyProjection(const CameraContext* camera) {
  if (!camera) return;
  qgl.glMatrixMode(GL_PROJECTION);
  qgl.glLoadIdentity();
  qgl.gluPerspective(camera->fovY, camera->aspect, camera->nearPlane, camera->farPlane);
}
