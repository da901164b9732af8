// `kelvra-tool render --at TIME`: the frame a capture at a given rate shows
// at that demo time.
#pragma once

#include <string>

#include "cli/values.h"

struct RenderAtRequest {
  double seconds = 0;     // demo time
  cli::Rational fps{60, 1};
  int width = 0, height = 0;  // 0: the demo's 800 x 600
  std::string data = "data.dat";
  std::string output;     // a PNG, or "-" for standard output
};

// Arguments already checked; returns the exit status.
int renderAt(const RenderAtRequest& request);
