// A scene's camera: a look-at viewpoint and a perspective projection.
#pragma once

#include <cstdint>

struct CameraContext {
  uint8_t lookAt;
  float position[3];
  float target[3];
  float roll;
  float offset[3];
  float fovY;
  float aspect;
  float nearPlane;
  float farPlane;
};

// Mode of cameraNew: the view is built with gluLookAt (every scene's camera).
constexpr uint8_t kCameraLookAt = 1;
CameraContext* cameraNew(uint8_t mode);
CameraContext* cameraSetPosition(CameraContext* camera, float x, float y, float z);
CameraContext* cameraSetTarget(CameraContext* camera, float x, float y, float z);
CameraContext* cameraSetRoll(CameraContext* camera, float degrees);
CameraContext* cameraSetPerspective(CameraContext* camera, float fovY, float aspect);
void cameraFree(CameraContext* camera);
void applyView(const CameraContext* camera);
void applyProjection(const CameraContext* camera);
