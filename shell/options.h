// The demo's command line: how it takes the screen, and which archive it
// plays. Read once at start-up; the window module follows it.
#pragma once

#include <string>

struct DemoOptions {
  enum class Screen { Fullscreen, Window };
  enum class RenderSize { Auto, Native, Picture };
  Screen screen = Screen::Fullscreen;
  int windowWidth = 800, windowHeight = 600;
  int display = 0;
  bool vsync = true;
  RenderSize renderSize = RenderSize::Auto;
  bool verbose = false;  // say how the screen was taken, on standard error
  std::string data;  // empty: "data.dat" here, then the installed copy
  double startSeconds = 0;  // where playing begins; past the end, its last frame
  bool startPaused = false;
};

extern DemoOptions demoOptions;

// Fills *out from the command line. cli::kRun to go on; otherwise the exit
// status (help and version printed, or a usage error with status 2).
int parseDemoOptions(int argc, char** argv, DemoOptions* out);

// The archive to play: the --data file, else "data.dat" in the working
// folder when it exists, else the installed copy (when there is one).
std::string chooseArchive(const DemoOptions& options, const char* installedCopy);
