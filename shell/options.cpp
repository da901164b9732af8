// The demo's options, on the parser kelvra-tool uses, so both programs
// follow the same conventions (help, version, usage errors with status 2).
#include "shell/options.h"

#include <sys/stat.h>

#include "cli/parser.h"

// parseDemoOptions fills this from main; WinMain reads the start fields, and the player reads
// verbose.
DemoOptions demoOptions;

int parseDemoOptions(int argc, char** argv, DemoOptions* out) {
  cli::Parser p("kelvra",
                "[--fullscreen | --window [--size WxH]] [--display N] [--no-vsync] [--render-size SIZE] "
                "[--data FILE] [--start T] [--paused] [--verbose]",
                "Plays the demo. By default it takes the whole screen: an 800x600 16-bit mode where the display "
                "has one, otherwise full screen at the desktop's own resolution with the picture as large as it "
                "fits. Escape or closing the window ends it; Alt+Enter switches between full screen and a window.");
  p.oneLineErrors()
      .flag("fullscreen", 0, "full screen (the default)")
      .flag("window", 0, "a window the user can resize; the picture follows its size")
      .option("size", 0, "WxH", "the window's size", "800x600")
      .option("display", 0, "N", "the display to play on, from 0", "0")
      .flag("no-vsync", 0, "do not wait for the display's refresh")
      .option("render-size", 0, "SIZE",
              "native: draw at the screen's resolution; 800x600: draw at 800x600 and scale the picture up; "
              "auto: native unless a software renderer cannot keep up",
              "auto")
      .option("data", 0, "FILE", "the archive to play (default: data.dat here, else the installed copy)")
      .flag("verbose", 'v',
            "say on standard error how the screen was taken: the path (mode switch, desktop full screen or "
            "window), the drawable and the picture's place in it, the renderer, the size drawn at and vsync; "
            "again at each resize; after each seek, where it landed and how long it took")
      .option("start", 0, "T", "begin at T seconds (83.5) or minutes and seconds (1:23.5), exactly as a capture shows it")
      .flag("paused", 0, "begin paused (Space plays)")
      .note("Keys: Space pauses and plays; Left and Right seek 5 s; Page Up and Page Down go to the previous and "
            "next scene; Home starts again; F12 saves a screenshot (in the pictures folder); Alt+Enter switches "
            "between full screen and a window; Escape ends the demo.");
  int status = p.parse(argc, argv);
  if (status != cli::kRun) return status;
  if (!p.positionals().empty()) return p.usageError("unexpected argument '" + p.positionals().front() + "'");
  // Options are built in a fresh value and copied to *out only at the end, so any usage error
  // leaves *out untouched.
  DemoOptions o;
  if (p.has("window") && p.has("fullscreen")) return p.usageError("--window and --fullscreen exclude each other");
  if (p.has("window")) o.screen = DemoOptions::Screen::Window;
  // This is checked before the size is read, so --size without --window is refused rather than
  // ignored.
  if (p.has("size") && !p.has("window")) return p.usageError("--size needs --window");
  // A false return means the value is not WxH. The usage status is returned here without a second
  // message.
  if (!p.size("size", &o.windowWidth, &o.windowHeight)) return cli::kUsage;
  int64_t display = 0;
  // The display must be between 0 and 63 inclusive: --display 64 is refused, and without the
  // option it is "0".
  if (!p.integer("display", 0, 63, &display)) return cli::kUsage;
  o.display = static_cast<int>(display);
  o.vsync = !p.has("no-vsync");
  o.verbose = p.has("verbose");
  const std::string rs = p.value("render-size");
  // The values are matched exactly. "800x600" selects Picture (draw at 800x600, then scale up);
  // anything else, say "640x480", is a usage error that quotes the value.
  if (rs == "auto")
    o.renderSize = DemoOptions::RenderSize::Auto;
  else if (rs == "native")
    o.renderSize = DemoOptions::RenderSize::Native;
  else if (rs == "800x600")
    o.renderSize = DemoOptions::RenderSize::Picture;
  else
    return p.usageError("--render-size must be native, 800x600 or auto, not '" + rs + "'");
  // "83.5" and "1:23.5" both give 83.5 s, and 0 is accepted. A time past the end is later clamped
  // by seekDemo to the demo's length plus one second.
  if (!p.time("start", cli::Zero::Allowed, &o.startSeconds)) return cli::kUsage;
  o.startPaused = p.has("paused");
  if (p.has("data")) {
    o.data = p.value("data");
    // An empty data string means "choose for me" to chooseArchive, so an explicitly empty --data
    // has to be refused here.
    if (o.data.empty()) return p.usageError("--data needs a file name");
  }
  *out = o;
  return cli::kRun;
}

std::string chooseArchive(const DemoOptions& options, const char* installedCopy) {
  if (!options.data.empty()) return options.data;
  struct stat st;
  // A local data.dat wins. With no installed path (installedArchive gives "" when readlink fails),
  // the local name is the answer too.
  if (stat("data.dat", &st) == 0 || !installedCopy || !*installedCopy) return "data.dat";
  if (stat(installedCopy, &st) == 0) return installedCopy;
  // When neither file exists, the local name is returned, the same as in the first case.
  return "data.dat";
}
