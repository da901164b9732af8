// The demo binary on real screens (Xvfb) and its command line: the picture
// fills any screen between black bars, the options a player expects, and
// the cases where it must end at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kDemo = KELVRA_BIN;

// Missing tools skip a test on a developer's machine; in CI, where
// scripts/install-deps.sh installs them, they are a fault.
bool missingTools(const std::string& tools) {
  std::string check;
  for (size_t at = 0; at < tools.size();) {
    size_t end = std::min(tools.find(' ', at), tools.size());
    check += (check.empty() ? "" : " && ") + std::string("command -v ") + tools.substr(at, end - at);
    at = end + 1;
  }
  return runCommand("sh -c '" + check + "'").status != 0;
}
bool inCI() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}
#define REQUIRE_TOOLS(tools)                                                                 \
  do {                                                                                       \
    if (missingTools(tools)) {                                                               \
      if (inCI()) FAIL() << "not installed (CI is set, where install-deps.sh installs them): " \
                         << tools;                                                           \
      GTEST_SKIP() << "not installed: " << tools;                                            \
    }                                                                                        \
  } while (0)

// Starts the demo on the given screen, waits for its window and `wait`
// seconds, runs before.sh if there is one, takes the screen as raw RGB
// (shot.rgb) and as shot.png, reports the window's geometry and position,
// runs after.sh if there is one, and reports the exit status after Escape.
const char* kShotScript = R"SH(#!/bin/sh
demo=$1; wait_s=$2; size=$3; shift 3
export SDL_AUDIODRIVER=dummy
"$demo" "$@" & pid=$!
win=$(xdotool search --sync --name '^Kelvra$' | head -1)
sleep "$wait_s"
if [ -f before.sh ]; then . ./before.sh; sleep 1; fi
xdotool getwindowgeometry "$win" | sed -n 's/ *Geometry: /geometry=/p; s/ *Position: \([0-9]*\),\([0-9]*\).*/position=\1 \2/p'
ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 -f rawvideo -pix_fmt rgb24 shot.rgb
ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY" -frames:v 1 shot.png
if [ -f after.sh ]; then
  . ./after.sh; sleep 1
  xdotool getwindowgeometry "$win" | sed -n 's/ *Geometry: /after=/p'
fi
xdotool key Escape
wait $pid; echo "status=$?"
)SH";

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::string out;
  int maxAt(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  // The brightest channel anywhere in a column or row.
  int column(int x) const {
    int m = 0;
    for (int y = 0; y < height; ++y) m = std::max(m, maxAt(x, y));
    return m;
  }
  int row(int y) const {
    int m = 0;
    for (int x = 0; x < width; ++x) m = std::max(m, maxAt(x, y));
    return m;
  }
};

Shot playAndShoot(const TempDir& t, int width, int height, int waitSeconds, const std::string& options = "",
                  const std::vector<std::string>& env = {}) {
  writeFile(t.file("shot.sh"), std::string(kShotScript));
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  RunResult r = runCommand("xvfb-run -a -s '-screen 0 " + size + "x24' sh shot.sh " + kDemo + " " +
                               std::to_string(waitSeconds) + " " + size + " " + options,
                           t.path(), env, 180);
  Shot s;
  s.out = r.out + r.err;
  s.width = width, s.height = height;
  s.rgb = readFile(t.file("shot.rgb"));
  EXPECT_EQ(s.rgb.size(), static_cast<size_t>(width) * height * 3) << s.out;
  if (s.rgb.size() != static_cast<size_t>(width) * height * 3) s.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  return s;
}

// The title's background covers its whole picture from about 16 s on.
constexpr int kFullPictureWait = 18;

TEST(ScreenTest, WideScreenIsFilledBetweenBlackColumns) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg");
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  Shot s = playAndShoot(t, 1920, 1080, kFullPictureWait);
  EXPECT_NE(s.out.find("geometry=1920x1080"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("status=27"), std::string::npos) << s.out;
  for (int x : {0, 120, 238, 239, 1680, 1681, 1800, 1919}) EXPECT_LE(s.column(x), 4) << "column " << x;
  for (int x : {241, 600, 960, 1300, 1678}) EXPECT_GT(s.column(x), 40) << "column " << x;
  for (int y : {0, 1079}) EXPECT_GT(s.row(y), 40) << "row " << y << ": the picture fills the height";
}

TEST(ScreenTest, TallScreenIsFilledBetweenBlackBands) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg");
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  Shot s = playAndShoot(t, 1080, 1920, kFullPictureWait);
  EXPECT_NE(s.out.find("geometry=1080x1920"), std::string::npos) << s.out;
  // 1080 x 810 in the middle: rows 555 to 1364 (X counts rows from the top).
  for (int y : {0, 300, 553, 554, 1365, 1366, 1919}) EXPECT_LE(s.row(y), 4) << "row " << y;
  for (int y : {556, 900, 1363}) EXPECT_GT(s.row(y), 40) << "row " << y;
  for (int x : {0, 1079}) EXPECT_GT(s.column(x), 40) << "column " << x << ": the picture fills the width";
}

TEST(ScreenTest, WindowOptionOpensAWindowOfThatSize) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg");
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  Shot s = playAndShoot(t, 1920, 1080, 2, "--window");
  EXPECT_NE(s.out.find("geometry=800x600"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("status=27"), std::string::npos) << s.out;
  Shot sized = playAndShoot(t, 1920, 1080, 2, "--window --size 640x360");
  EXPECT_NE(sized.out.find("geometry=640x360"), std::string::npos) << sized.out;
}

TEST(ScreenTest, ResizedWindowRescalesThePicture) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg");
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  // Run by the script before the screenshot and after it ($win: the window).
  writeFile(t.file("before.sh"), std::string("xdotool windowsize $win 1000 500\n"));
  Shot s = playAndShoot(t, 1920, 1080, kFullPictureWait - 1, "--window");
  ASSERT_NE(s.out.find("geometry=1000x500"), std::string::npos) << s.out;
  int wx = -1, wy = -1;
  ASSERT_EQ(std::sscanf(s.out.c_str() + s.out.find("position="), "position=%d %d", &wx, &wy), 2) << s.out;
  // 1000 x 500 holds a 667 x 500 picture from x = 166.
  for (int x : {0, 100, 164, 834, 900, 999}) {
    int m = 0;
    for (int y = 0; y < 500; ++y) m = std::max(m, s.maxAt(wx + x, wy + y));
    EXPECT_LE(m, 4) << "window column " << x;
  }
  for (int x : {168, 500, 831}) {
    int m = 0;
    for (int y = 0; y < 500; ++y) m = std::max(m, s.maxAt(wx + x, wy + y));
    EXPECT_GT(m, 40) << "window column " << x;
  }
  EXPECT_NE(s.out.find("status=27"), std::string::npos) << s.out;
}

// A picture as raw RGB through ffmpeg, after an optional filter.
std::vector<uint8_t> rgbOf(const TempDir& t, const std::string& png, const std::string& filter = "") {
  fs::remove(t.file("decoded.rgb"));
  runCommand("ffmpeg -loglevel error -y -i " + png + (filter.empty() ? "" : " -vf " + filter) +
                 " -f rawvideo -pix_fmt rgb24 decoded.rgb",
             t.path());
  return readFile(t.file("decoded.rgb"));
}

// The mean and the largest difference of two RGB pictures of one width over
// their first `rows` rows.
struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int rows) {
  Difference d;
  const size_t n = static_cast<size_t>(width) * rows * 3;
  if (a.size() < n || b.size() < n) return {255, 255};
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const int v = std::abs(a[i] - b[i]);
    sum += v;
    d.largest = std::max(d.largest, v);
  }
  d.mean = sum / static_cast<double>(n);
  return d;
}

// Paused at --start T, the screen shows exactly the frame kelvra-tool render
// draws for that moment: drawn at the screen's resolution it is the same
// picture; drawn at 800 x 600 and scaled up it is that picture scaled. F12
// saves it at the screen's size, without the paused line.
TEST(ScreenTest, CentredPictureIsTheRenderedFrameAndF12SavesIt) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg");
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  const std::string tool = KELVRA_TOOL;
  ASSERT_EQ(runCommand(tool + " render --at 40 --size 1920x1080 --data data.dat -o native.png", t.path()).status, 0);
  ASSERT_EQ(runCommand(tool + " render --at 40 --data data.dat -o small.png", t.path()).status, 0);
  const std::vector<uint8_t> native = rgbOf(t, "native.png");
  const std::vector<uint8_t> scaled = rgbOf(t, "small.png", "scale=1440:1080:flags=bilinear,pad=1920:1080:240:0");
  ASSERT_EQ(native.size(), 1920u * 1080 * 3);
  ASSERT_EQ(scaled.size(), native.size());
  struct Case {
    const char* options;
    const std::vector<uint8_t>* expected;
    double meanTolerance;  // 0: equal
  } cases[] = {
      {"--render-size native", &native, 0},
      {"--render-size 800x600", &scaled, 1.0},
  };
  // The paused line sits at the picture's lower left, below these rows.
  constexpr int kRowsAboveTheLine = 960;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove_all(t.file("pictures"));
    fs::create_directory(t.file("pictures"));
    writeFile(t.file("before.sh"), std::string("xdotool key F12\n"));
    Shot s = playAndShoot(t, 1920, 1080, 3, std::string("--start 40 --paused ") + c.options,
                          {"XDG_PICTURES_DIR=" + t.file("pictures")});
    EXPECT_NE(s.out.find("status=27"), std::string::npos) << s.out;
    const Difference onScreen = differenceOf(s.rgb, *c.expected, 1920, kRowsAboveTheLine);
    const Difference everywhere = differenceOf(s.rgb, *c.expected, 1920, 1080);
    std::printf("%s: on screen mean %.3f, largest %d\n", c.options, onScreen.mean, onScreen.largest);
    if (c.meanTolerance == 0) {
      EXPECT_EQ(onScreen.largest, 0);
    } else {
      EXPECT_LE(onScreen.mean, c.meanTolerance);
    }
    EXPECT_GT(everywhere.mean, onScreen.mean) << "the paused line is missing";
    for (int x : {0, 120, 239, 1680, 1919}) EXPECT_LE(s.column(x), 4) << "column " << x;

    const std::string saved = t.file("pictures/kelvra-0m40.000s.png");
    ASSERT_TRUE(fs::exists(saved)) << s.out;
    EXPECT_NE(s.out.find("screenshot saved to " + saved), std::string::npos) << s.out;
    const std::vector<uint8_t> shot = rgbOf(t, saved);
    ASSERT_EQ(shot.size(), native.size()) << "the screenshot is not the screen's size";
    const Difference file = differenceOf(shot, *c.expected, 1920, 1080);
    if (c.meanTolerance == 0) {
      EXPECT_EQ(file.largest, 0);
    } else {
      EXPECT_LE(file.mean, c.meanTolerance);
    }
    EXPECT_GT(*std::max_element(shot.begin(), shot.end()), 40) << "a blank screenshot";
  }
}

// --verbose says which way the screen was taken; each screen is one the
// demo meets: the classic 16-bit 800 x 600 one, where it switches to that
// mode, a modern desktop's, and a 16-bit screen with no 800 x 600 mode.
TEST(ScreenTest, VerboseSaysWhichPathTheScreenTook) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool");
  struct Case {
    std::string screen;
    std::string path, drawable;
  } cases[] = {
      {"800x600x16", "kelvra: screen: mode switch, mode 800x600 16-bit",
       "kelvra: drawable 800x600 (full screen), picture 800x600 at 0,0, drawn at 800x600\n"},
      {"1920x1080x24", "kelvra: screen: desktop full screen, no mode change (desktop 1920x1080)\n",
       "kelvra: drawable 1920x1080 (full screen), picture 1440x1080 at 240,0, drawn at "},
      {"1024x768x16", "kelvra: screen: desktop full screen, no mode change (desktop 1024x768)\n",
       "kelvra: drawable 1024x768 (full screen), picture 1024x768 at 0,0, drawn at "},
  };
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  writeFile(t.file("verbose.sh"), std::string(R"SH(#!/bin/sh
export SDL_AUDIODRIVER=dummy
"$@" & pid=$!
xdotool search --sync --name '^Kelvra$' >/dev/null
sleep 1
xdotool key Escape
wait $pid; echo "status=$?"
)SH"));
  for (const Case& c : cases) {
    RunResult r = runCommand("xvfb-run -a -s '-screen 0 " + c.screen + "' sh verbose.sh " + kDemo + " --verbose",
                             t.path(), {}, 60);
    EXPECT_NE(r.out.find("status=27"), std::string::npos) << c.screen << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.path), std::string::npos) << c.screen << "\n" << r.err;
    EXPECT_NE(r.err.find(c.drawable), std::string::npos) << c.screen << "\n" << r.err;
    for (const char* said : {"kelvra: renderer: ", "kelvra: vsync: "})
      EXPECT_NE(r.err.find(said), std::string::npos) << c.screen << "\n" << r.err;
  }
  // Without --verbose the demo says nothing.
  RunResult quiet = runCommand("xvfb-run -a -s '-screen 0 800x600x16' sh verbose.sh " + kDemo, t.path(), {}, 60);
  EXPECT_NE(quiet.out.find("status=27"), std::string::npos) << quiet.out << quiet.err;
  EXPECT_EQ(quiet.err.find("kelvra: "), std::string::npos) << quiet.err;
}

// Alt+Enter needs a window manager to resize the window: SDL asks for full
// screen through _NET_WM_STATE_FULLSCREEN, as on any desktop. The script
// starts one (openbox) on a 1920 x 1080 screen, takes the screen in each of
// three states (full screen, window, full screen again) as shotN.rgb with
// the window's place and size, and reports the status after Escape.
const char* kToggleScript = R"SH(#!/bin/sh
demo=$1; shift
export SDL_AUDIODRIVER=dummy
openbox --sm-disable >/dev/null 2>&1 & wm=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "no window manager"; kill $wm; exit 1; }; sleep 0.1
done
"$demo" "$@" & pid=$!
win=$(xdotool search --sync --name '^Kelvra$' | head -1)
sleep 6  # the title has faded in
for n in 1 2 3; do
  [ $n -gt 1 ] && { xdotool key alt+Return; sleep 2; }
  xwininfo -id "$win" | sed -n "s/ *Absolute upper-left X: */x$n=/p; s/ *Absolute upper-left Y: */y$n=/p;
                              s/ *Width: */w$n=/p; s/ *Height: */h$n=/p"
  ffmpeg -loglevel error -y -f x11grab -video_size 1920x1080 -i "$DISPLAY" -frames:v 1 -f rawvideo \
    -pix_fmt rgb24 shot$n.rgb
done
xdotool key Escape
wait $pid; echo "status=$?"
kill $wm; wait $wm
)SH";

int valueAfter(const std::string& out, const std::string& key) {
  size_t at = out.find("\n" + key + "=");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size() + 2);
}

TEST(ScreenTest, AltEnterSwitchesBetweenFullScreenAndAWindow) {
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool ffmpeg openbox xprop xwininfo");
  // From full screen to a window of the default size and back; from a
  // window of its own size (the picture between bars in it) to full screen
  // and back to that size.
  const struct {
    std::string options;
    bool startsFull;
    int windowW, windowH;
    std::string windowSaid;  // what --verbose says of the window's picture
  } cases[] = {
      {"", true, 800, 600, "kelvra: drawable 800x600 (window), picture 800x600 at 0,0"},
      {"--window --size 1000x500", false, 1000, 500, "kelvra: drawable 1000x500 (window), picture 667x500 at 166,0"},
  };
  const std::string kFullSaid = "kelvra: drawable 1920x1080 (full screen), picture 1440x1080 at 240,0";
  for (const auto& c : cases) {
    TempDir t;
    fs::copy_file(demoArchive(), t.file("data.dat"));
    writeFile(t.file("toggle.sh"), std::string(kToggleScript));
    RunResult r = runCommand("xvfb-run -a -s '-screen 0 1920x1080x24' sh toggle.sh " + kDemo + " --verbose " +
                                 c.options,
                             t.path(), {}, 120);
    const std::string out = "\n" + r.out;
    ASSERT_NE(out.find("status=27"), std::string::npos) << c.options << "\n" << r.out << r.err;
    // Each state as the demo says it placed the picture, in order.
    size_t at = 0;
    for (int n = 1; n <= 3; ++n) {
      const bool full = (n == 2) != c.startsFull;
      at = r.err.find(full ? kFullSaid : c.windowSaid, at);
      ASSERT_NE(at, std::string::npos) << c.options << " state " << n << "\n" << r.err;
      ++at;
    }
    for (int n = 1; n <= 3; ++n) {
      const bool full = (n == 2) != c.startsFull;
      const std::string k = std::to_string(n);
      const int x = valueAfter(out, "x" + k), y = valueAfter(out, "y" + k);
      const int w = valueAfter(out, "w" + k), h = valueAfter(out, "h" + k);
      Shot s;
      s.width = 1920, s.height = 1080;
      s.rgb = readFile(t.file("shot" + k + ".rgb"));
      ASSERT_EQ(s.rgb.size(), 1920u * 1080 * 3) << "shot " << n << "\n" << r.out << r.err;
      if (!full) {
        // The window: its own size, inside the screen, and not blank.
        EXPECT_EQ(w, c.windowW) << c.options << "\n" << r.out;
        EXPECT_EQ(h, c.windowH) << c.options << "\n" << r.out;
        EXPECT_GT(x, 0) << r.out;
        EXPECT_GT(y, 0) << r.out;
        EXPECT_LE(x + w, 1920) << r.out;
        EXPECT_LE(y + h, 1080) << r.out;
        if (w != c.windowW || h != c.windowH || x < 0 || y < 0 || x + w > 1920 || y + h > 1080) continue;
        int brightest = 0;
        for (int yy = y; yy < y + h; yy += 2)
          for (int xx = x; xx < x + w; xx += 2) brightest = std::max(brightest, s.maxAt(xx, yy));
        EXPECT_GT(brightest, 40) << c.options << " shot " << n << ": the window shows nothing";
      } else {
        // The whole screen, black columns 240 pixels wide and a picture
        // between them.
        EXPECT_EQ(x, 0) << r.out;
        EXPECT_EQ(y, 0) << r.out;
        EXPECT_EQ(w, 1920) << r.out;
        EXPECT_EQ(h, 1080) << r.out;
        for (int col : {0, 120, 238, 1681, 1800, 1919})
          EXPECT_LE(s.column(col), 4) << c.options << " shot " << n << " column " << col;
        int brightest = 0;
        for (int col = 242; col < 1678; col += 4) brightest = std::max(brightest, s.column(col));
        EXPECT_GT(brightest, 40) << c.options << " shot " << n << ": the picture is blank";
      }
    }
  }
}

TEST(ScreenTest, CommandLine) {
  struct Case {
    std::string args, env;
    int status;
    std::string err;     // expected in standard error
    double maxSeconds;
  } cases[] = {
      {"--help", "", 0, "", 5},
      {"--version", "", 0, "", 5},
      {"--bogus", "", 2, "kelvra: unknown option --bogus (usage: kelvra ", 5},
      {"-x", "", 2, "kelvra: unknown option -x (usage: kelvra ", 5},
      {"--window=yes", "", 2, "--window takes no value", 5},
      {"--display", "", 2, "--display needs a value", 5},
      {"--data --window", "", 2, "--data needs a value", 5},
      {"--data=", "", 2, "--data needs a file name", 5},
      {"--display two", "", 2, "--display: ", 5},
      {"--window --size 640", "", 2, "--size: ", 5},
      {"stray", "", 2, "unexpected argument 'stray'", 5},
      {"--size 640x480", "", 2, "--size needs --window", 5},
      {"--window --size 0x10", "", 2, "--size", 5},
      {"--render-size huge", "", 2, "--render-size", 5},
      {"--display -1", "", 2, "--display", 5},
      {"--window --fullscreen", "", 2, "exclude", 5},
      {"", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 1, "kelvra-tool capture", 5},
      {"--display 5", "env SDL_VIDEODRIVER=offscreen", 1, "kelvra: there is no display 5\n", 5},
  };
  for (const Case& c : cases) {
    TempDir t;
    RunResult r = runCommand(c.env + " " + kDemo + " " + c.args, t.path(), {}, 30);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_LT(r.seconds, c.maxSeconds) << c.args;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("kelvra"), std::string::npos) << c.args;
    }
    if (c.status == 2) {
      // One line: the cause, then the usage and where to read more.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
      EXPECT_EQ(r.err.rfind("kelvra: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(" (usage: kelvra [--fullscreen | --window"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("; see kelvra --help)\n"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "") << c.args;
    }
  }
}

TEST(ScreenTest, SoftwareRendererIsRefusedOnEveryPath) {
  if (runCommand("sh -c 'grep -qs softpipe /usr/lib/*/dri/swrast_dri.so /usr/lib/*/libgallium*.so'").status != 0)
    GTEST_SKIP() << "Mesa's softpipe is not installed";
  TempDir t;
  fs::copy_file(demoArchive(), t.file("data.dat"));
  const std::string kMessage = "Error: Can't create an 800x600 OpenGL window with a 16-bit depth buffer\n";
  // Offscreen: only the windowed attempts reach a context.
  RunResult r = runCommand(kDemo, t.path(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "GALLIUM_DRIVER=softpipe"}, 60);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(kMessage), std::string::npos) << r.err;
  REQUIRE_TOOLS("Xvfb xvfb-run xdotool xwininfo");
  // A 16-bit screen: the mode switch, the desktop's full screen and the
  // window each get a fresh probe, and each refuses.
  // Where X has fonts for it, the error box opens and waits for a click:
  // the script presses its button, as a user would.
  writeFile(t.file("soft.sh"), std::string(R"SH(#!/bin/sh
export SDL_AUDIODRIVER=dummy GALLIUM_DRIVER=softpipe
"$1" & pid=$!
i=0
while ps -o stat= -p $pid | grep -qv Z && [ $i -lt 200 ]; do
  box=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Error".*/\1/p' | head -1)
  if [ -n "$box" ]; then
    echo "box=shown"; sleep 0.5
    xdotool windowfocus --sync "$box"; xdotool key Return
    break
  fi
  i=$((i + 1)); sleep 0.1
done
( sleep 15; kill $pid 2>/dev/null ) & guard=$!
wait $pid; echo "status=$?"
kill $guard 2>/dev/null
)SH"));
  r = runCommand("xvfb-run -a -s '-screen 0 800x600x16' sh soft.sh " + kDemo, t.path(), {}, 90);
  EXPECT_NE(r.out.find("status=1\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find(kMessage), std::string::npos) << r.err;
}

}  // namespace
