// The options the frame tools share (trace, render, capture, storyboard,
// bench), declared once so they read and check the same way everywhere.
#pragma once

#include <string>

#include "capture/scene_runner.h"
#include "cli/parser.h"

// --data FILE (default data.dat).
void declareData(cli::Parser& p);
// --scene SCENE and --time T; `extra` ends their help ("", " (required)").
void declareSceneFrame(cli::Parser& p, const char* extra);

// Reads --scene, --time and --data into *out. --time keeps single
// precision straight from the text, as the sequencer hands frameDelta over.
// cli::kRun, or the status after printing why.
int readSceneFrame(const cli::Parser& p, SceneFrameRequest* out);
