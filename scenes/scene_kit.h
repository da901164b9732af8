// What the six scenes do alike, in the one call order they share: loading
// a list of images under one error message, building the scene's camera,
// and the frame's opening (view, clear) and closing (flush, present).
// Steps a scene orders its own way stay in that scene.
#pragma once

#include "render/camera.h"

// Loads every path from the archive into ids[], then, when any load failed,
// stops the demo with `message`: all loads are tried before any result is
// looked at, so one message covers however many images are missing.
void loadSceneImages(const char* const* paths, int count, int* ids, const char* message);

// A look-at camera with the demo's 90-degree, 4:3 perspective and no roll,
// at `eyeZ` on the z axis looking at `targetZ`.
CameraContext* makeSceneCamera(float eyeZ, float targetZ);

// Loads the camera's view, then clears colour and depth.
void openFrame(const CameraContext* camera);
// Flushes and presents the frame.
void closeFrame();
