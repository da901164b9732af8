// Capture: the real demo on virtual time is deterministic, frame-exact in
// its sound, and matches the pictures recorded by the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/test_support.h"
#include "tools/lib/png.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = KELVRA_TOOL;

// A coarse picture of a frame: the mean colour of each cell of a grid, by
// default 40 x 30 cells, 20 x 20 pixels each at 800 x 600.
// The same build draws the same pixels on every run; between builds and
// drivers Mesa's rounding moves a cell's mean by a unit or two, while a frame
// moved by two pixels moves the cells along its edges by 15 or more, and a
// moved sprite moves some cell by much more.
using Signature = std::vector<int>;
constexpr int kCols = 40, kRows = 30, kTolerance = 6;
// Pictures drawn at another size, or through a lossy codec, are compared on
// 50 x 50 pixel cells, where resampling averages out.
constexpr int kCoarseCols = 16, kCoarseRows = 12;

Signature signature(int w, int h, const std::vector<uint8_t>& rgba, int cols = kCols, int rows = kRows) {
  Signature s(cols * rows * 3, 0);
  std::vector<long> sum(s.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int cell = (y * rows / h) * cols + x * cols / w;
      for (int c = 0; c < 3; ++c) sum[cell * 3 + c] += rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
    }
  const long perCell = static_cast<long>(w / cols) * (h / rows);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int>(sum[i] / perCell);
  return s;
}

// The largest difference of one cell's channel, and which cell it is.
struct Difference {
  int worst = 0;
  int cell = -1;
};

Difference difference(const Signature& a, const Signature& b) {
  Difference d;
  if (a.size() != b.size()) return {255, -1};
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > d.worst) d = {std::abs(a[i] - b[i]), static_cast<int>(i / 3)};
  return d;
}

int distance(const Signature& a, const Signature& b) { return difference(a, b).worst; }

// The picture moved by (dx, dy) pixels, its edge rows and columns repeated.
std::vector<uint8_t> shifted(int w, int h, const std::vector<uint8_t>& rgba, int dx, int dy) {
  std::vector<uint8_t> out(rgba.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(x - dx, 0, w - 1), sy = std::clamp(y - dy, 0, h - 1);
      std::memcpy(&out[(static_cast<size_t>(y) * w + x) * 4], &rgba[(static_cast<size_t>(sy) * w + sx) * 4], 4);
    }
  return out;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

Picture readPicture(const std::string& png) {
  Picture p;
  std::string error;
  if (!readPngRgba(png, &p.w, &p.h, &p.rgba, &error)) ADD_FAILURE() << error;
  return p;
}

bool haveFfmpeg() { return runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status == 0; }

RunResult capture(const std::string& dir, const std::string& args) {
  return runCommand(kTool + " capture --data " + demoArchive() + " " + args, dir, {}, 1200);
}

// "index hash" lines, then "audio hash".
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(CaptureTest, TwoCapturesOfTheSameSpanAreIdentical) {
  TempDir t;
  // 5 fps over the first minute: the title and most of the garden, every
  // frame read back and hashed, and the sound.
  for (const char* run : {"a.txt", "b.txt"}) {
    RunResult r = capture(t.path(), std::string("--fps 5 --end 60 --hashes ") + run);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::vector<std::string> a = lines(t.file("a.txt")), b = lines(t.file("b.txt"));
  ASSERT_EQ(a.size(), 301u);
  EXPECT_EQ(a.back().rfind("audio ", 0), 0u) << a.back();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) EXPECT_EQ(a[i], b[i]);
  // The hashes follow the pixels: the title's fades and the garden's
  // insects make most frames differ from the one before.
  std::set<std::string> distinct;
  for (size_t i = 0; i + 1 < a.size(); ++i) distinct.insert(a[i].substr(a[i].find(' ')));
  EXPECT_GT(distinct.size(), 100u);
}

TEST(CaptureTest, TheWavIsTheMusicUpToTheLastFramesShare) {
  // Frame n ends at sample floor((n + 1) * 44100 * den / num): 13 fps does
  // not divide 44,100, so there the shares are rounded and the total is not a
  // multiple of any one share. Broadcast rates run at exactly N * 1000 / 1001
  // frames per second: 30 frames at 29.97 last 1.001 s.
  struct Case {
    const char* fps;
    const char* end;
    long frames;
    uint32_t samples;
  } cases[] = {{"7", "3", 21, 132300},     {"60", "1", 60, 44100},          {"24", "0.5", 12, 22050},
               {"13", "0.5", 7, 23746},    {"29.97", "1", 30, 44144},       {"30000/1001", "1", 30, 44144},
               {"59.94", "0.5", 30, 22072}};
  const std::vector<int16_t> song = demoMusicSamples(132300);
  ASSERT_EQ(song.size(), 2u * 132300) << "the archive's music did not decode";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    TempDir t;
    RunResult r = capture(t.path(), std::string("--fps ") + c.fps + " --end " + c.end + " --frames out");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> wav = readFile(t.file("out/audio.wav"));
    ASSERT_GE(wav.size(), 44u);
    const uint32_t dataBytes = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
    EXPECT_EQ(dataBytes, wav.size() - 44);
    ASSERT_EQ(dataBytes / 4, c.samples) << c.fps;
    // The music from its first sample, not from some frame into it.
    size_t firstDifference = song.size();
    for (size_t i = 0; i < 2u * c.samples; ++i)
      if (static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8) != song[i]) {
        firstDifference = i;
        break;
      }
    EXPECT_EQ(firstDifference, song.size()) << c.fps << " fps: differs from the song at sample " << firstDifference / 2;
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(t.file("out"))) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, static_cast<size_t>(c.frames));
  }
}

// Frames of the whole demo captured at 10 fps that show each scene's
// content, three or four a scene; the project has looked at every one.
// KELVRA_UPDATE_GOLDEN=1 records them anew and lists what changed.
const std::string kGolden = std::string(KELVRA_SOURCE_DIR) + "/tests/golden/capture10.txt";
const std::string kGoldenHeader = "# fps 10, mean RGB of 40 x 30 cells of 20 x 20 pixels";
const int kGoldenFrames[] = {
    79,   169,  229,         // title: the logo, the title over its rays, with its subtitle
    414,  499,  644,         // garden: leaves and ladybirds, the name, the walker and the fly
    699,  749,  959,         // comic: the skyline, two panels with their balloons
    1034, 1079, 1174, 1209,  // flare: the burst, the flash, the names, the figure
    1239, 1309, 1414,        // greetings: three slides
    1469, 1529, 1569,        // ending: the cup, the heart with the credit, the last card
};

// "16.9 s": where frame n of a 10 fps capture is.
std::string at(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", n / 10.0);
  return text;
}

std::map<int, Signature> readGolden(std::string* header) {
  std::map<int, Signature> golden;
  std::ifstream in(kGolden);
  std::string line;
  if (in && std::getline(in, line)) *header = line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int n;
    if (!(ls >> n)) continue;
    Signature s;
    for (int v; ls >> v;) s.push_back(v);
    golden[n] = s;
  }
  return golden;
}

// Says, frame by frame, what a re-recording changes, and writes the file.
std::string rerecord(const std::map<int, Signature>& now) {
  std::string header;
  const std::map<int, Signature> before = readGolden(&header);
  std::ostringstream report;
  int changed = 0;
  if (header != kGoldenHeader) report << "  the format changed: every frame is recorded anew\n";
  for (const auto& [n, s] : now) {
    auto old = before.find(n);
    if (old == before.end()) {
      report << "  frame " << n << " (" << at(n) << "): new\n";
      ++changed;
      continue;
    }
    Difference d = difference(s, old->second);
    if (d.worst == 0) continue;
    ++changed;
    report << "  frame " << n << " (" << at(n) << "): changed by up to " << d.worst;
    if (d.cell >= 0) report << " at pixels (" << d.cell % kCols * 20 << ", " << d.cell / kCols * 20 << ")";
    report << (d.worst > kTolerance ? ", beyond the tolerance\n" : ", within the tolerance\n");
  }
  for (const auto& [n, s] : before)
    if (!now.count(n)) report << "  frame " << n << ": dropped\n", ++changed;
  std::error_code ec;
  fs::create_directories(fs::path(kGolden).parent_path(), ec);
  std::ofstream out(kGolden);
  out << kGoldenHeader << '\n';
  for (const auto& [n, s] : now) {
    out << n;
    for (int v : s) out << ' ' << v;
    out << '\n';
  }
  out.close();
  if (!out) ADD_FAILURE() << "could not write " << kGolden;
  std::ostringstream all;
  all << "RE-RECORDED " << kGolden << ": " << changed << " of " << now.size() << " frames changed\n" << report.str();
  return all.str();
}

// One pass over the whole demo on a fixed step: the real main loop,
// sequencer and scenes play every scene to its end (in the sanitizer build
// under AddressSanitizer and UndefinedBehaviorSanitizer), and the frames
// that show each scene's content match their recorded signatures.
TEST(CaptureTest, WholeDemoOnAFixedStepMatchesTheRecordedPictures) {
  TempDir t;
  std::string pick;
  for (int n : kGoldenFrames) pick += (pick.empty() ? "" : ",") + std::to_string(n);
  RunResult r = capture(t.path(), "--fps 10 --frames f --pick " + pick);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1616 frames at 10 fps"), std::string::npos) << r.err;
  EXPECT_FALSE(sanitizerSpoke(r.err)) << r.err;

  std::map<int, Signature> now;
  for (int n : kGoldenFrames) {
    char name[64];
    std::snprintf(name, sizeof name, "f/frame_%06d.png", n);
    Picture p = readPicture(t.file(name));
    now[n] = signature(p.w, p.h, p.rgba);
    // Each chosen frame has enough in it that the signature sees it moved
    // by two pixels, either way, with room to spare.
    EXPECT_GE(distance(now[n], signature(p.w, p.h, shifted(p.w, p.h, p.rgba, 2, 0))), 2 * kTolerance) << n;
    EXPECT_GE(distance(now[n], signature(p.w, p.h, shifted(p.w, p.h, p.rgba, 0, 2))), 2 * kTolerance) << n;
  }
  if (std::getenv("KELVRA_UPDATE_GOLDEN")) {
    const std::string report = rerecord(now);
    std::fprintf(stderr, "\n********\n%s********\n", report.c_str());
    GTEST_SKIP() << report;
  }
  std::string header;
  const std::map<int, Signature> golden = readGolden(&header);
  ASSERT_EQ(header, kGoldenHeader) << kGolden << " is missing or in another format; KELVRA_UPDATE_GOLDEN=1 records it";
  for (int n : kGoldenFrames) {
    auto want = golden.find(n);
    ASSERT_NE(want, golden.end()) << "frame " << n << " is not recorded";
    Difference d = difference(now[n], want->second);
    EXPECT_LE(d.worst, kTolerance) << "frame " << n << " (" << at(n) << ") differs by " << d.worst
                                   << " at pixels (" << d.cell % kCols * 20 << ", " << d.cell / kCols * 20 << ")";
  }
  EXPECT_EQ(golden.size(), std::size(kGoldenFrames)) << "recorded frames that are no longer compared";
}

TEST(CaptureTest, TheToleranceStillCatchesAMovedSprite) {
  // A garden frame with its insects out, and the same frame with a 64-pixel
  // patch (one insect's size) moved 48 pixels to the side.
  TempDir t;
  const std::string render = kTool + " render --scene 1 --time 15.4 --data " + demoArchive();
  ASSERT_EQ(runCommand(render + " -o f.png", t.path(), {}, 600).status, 0);
  Picture p = readPicture(t.file("f.png"));
  const int w = p.w, h = p.h;
  const std::vector<uint8_t>& rgba = p.rgba;
  Signature original = signature(w, h, rgba);
  // The patch with the most detail: where a sprite sits.
  int bestX = 0, bestY = 0;
  long bestVar = -1;
  for (int y = 0; y + 64 <= h; y += 32)
    for (int x = 0; x + 64 + 48 <= w; x += 32) {
      long sum = 0, sq = 0;
      for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
          int v = rgba[((y + j) * w + x + i) * 4 + 1];
          sum += v, sq += v * v;
        }
      long var = sq - sum * sum / 4096;
      if (var > bestVar) bestVar = var, bestX = x, bestY = y;
    }
  std::vector<uint8_t> moved = rgba;
  for (int j = 0; j < 64; ++j)
    for (int i = 0; i < 64; ++i)
      for (int c = 0; c < 4; ++c)
        moved[((bestY + j) * w + bestX + 48 + i) * 4 + c] = rgba[((bestY + j) * w + bestX + i) * 4 + c];
  EXPECT_GT(distance(original, signature(w, h, moved)), kTolerance);
  // ... while the same frame drawn again stays within it.
  ASSERT_EQ(runCommand(render + " -o g.png", t.path(), {}, 600).status, 0);
  Picture again = readPicture(t.file("g.png"));
  EXPECT_LE(distance(original, signature(again.w, again.h, again.rgba)), kTolerance);
}

// render --at reaches its frame without drawing the ones before it; what it
// draws must still be, byte for byte, the frame a full capture draws there.
TEST(CaptureTest, RenderAtDrawsTheCapturesFrameInEveryScene) {
  constexpr int kFps = 5;
  const double times[] = {13, 40, 85, 110, 135, 155};  // one in each scene
  TempDir t;
  std::string pick;
  for (double at : times) pick += (pick.empty() ? "" : ",") + std::to_string(std::llround(at * kFps) - 1);
  RunResult full = capture(t.path(), "--fps " + std::to_string(kFps) + " --end 155.2 --frames full --pick " + pick);
  ASSERT_EQ(full.status, 0) << full.err;
  for (double at : times) {
    const std::string png = "at" + std::to_string(static_cast<int>(at)) + ".png";
    RunResult r = runCommand(kTool + " render --at " + std::to_string(at) + " --fps " + std::to_string(kFps) +
                                 " --data " + demoArchive() + " -o " + png,
                             t.path(), {}, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    char name[64];
    std::snprintf(name, sizeof name, "full/frame_%06lld.png", std::llround(at * kFps) - 1);
    const std::vector<uint8_t> want = readFile(t.file(name));
    ASSERT_FALSE(want.empty()) << name;
    EXPECT_TRUE(readFile(t.file(png)) == want) << "render --at " << at << " differs from " << name;
  }
}

TEST(CaptureTest, FiveSecondVideoHasPictureAndSound) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  RunResult r = capture(t.path(), "--end 5 -o out.mp4");
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult probe = runCommand("ffprobe -v error -show_entries stream=codec_type,width,height,r_frame_rate "
                               "-of default=noprint_wrappers=1 out.mp4",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find("codec_type=video"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("width=800"), std::string::npos);
  EXPECT_NE(probe.out.find("height=600"), std::string::npos);
  EXPECT_NE(probe.out.find("r_frame_rate=60/1"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("codec_type=audio"), std::string::npos) << probe.out;
  // Only the video is left: the intermediate files are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

// The H.264 video's pictures are the capture's own, up to compression: the
// right way up, channels in place, the colour matrix the file declares. The
// title's logo at 10 s has saturated colour all over.
TEST(CaptureTest, TheVideosFramesAreTheCapturesPictures) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  ASSERT_EQ(capture(t.path(), "--end 10 -o out.mp4").status, 0);
  RunResult r = runCommand(kTool + " render --at 10 --data " + demoArchive() + " -o want.png", t.path(), {}, 600);
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult probe = runCommand("ffprobe -v error -select_streams v -show_entries stream=pix_fmt,color_space,"
                               "color_range -of default=noprint_wrappers=1 out.mp4",
                               t.path());
  for (const char* want : {"pix_fmt=yuv420p", "color_space=smpte170m", "color_range=tv"})
    EXPECT_NE(probe.out.find(want), std::string::npos) << want << " in " << probe.out;
  // The last frame, 599, is the one render --at 10 draws.
  r = runCommand("ffmpeg -v error -i out.mp4 -vf \"select=eq(n\\,599)\" -frames:v 1 -pix_fmt rgba -f rawvideo "
                 "got.rgba",
                 t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> got = readFile(t.file("got.rgba"));
  const Picture want = readPicture(t.file("want.png"));
  ASSERT_EQ(got.size(), want.rgba.size());
  long total = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (i % 4 != 3) total += std::abs(got[i] - want.rgba[i]);
  EXPECT_LE(total / static_cast<double>(800 * 600 * 3), 2.0) << "mean difference per channel";
  const Difference d = difference(signature(800, 600, got), signature(800, 600, want.rgba));
  EXPECT_LE(d.worst, kTolerance) << "cell " << d.cell;
}

// At a bigger size the picture is drawn there, 4:3 between black bars, and
// shows what the 800 x 600 frame shows.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // The brightest channel value in columns [x0, x1).
  int brightestIn(int x0, int x1) const {
    int most = 0;
    for (int y = 0; y < h; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) most = std::max<int>(most, px[(static_cast<size_t>(y) * w + x) * 4 + c]);
    return most;
  }
  Rgba crop(int x0, int cw) const {
    Rgba out{cw, h, std::vector<uint8_t>(static_cast<size_t>(cw) * h * 4)};
    for (int y = 0; y < h; ++y)
      std::copy_n(&px[(static_cast<size_t>(y) * w + x0) * 4], cw * 4, &out.px[static_cast<size_t>(y) * cw * 4]);
    return out;
  }
};

Rgba decodedFrameAt(const std::string& dir, const std::string& video, const std::string& at, int w, int h) {
  Rgba f{w, h, {}};
  RunResult r = runCommand("ffmpeg -v error -ss " + at + " -i " + video + " -frames:v 1 -pix_fmt rgba -f rawvideo " +
                               video + ".rgba",
                           dir);
  if (r.status != 0) ADD_FAILURE() << r.err;
  f.px = readFile(dir + "/" + video + ".rgba");
  if (f.px.size() != static_cast<size_t>(w) * h * 4) ADD_FAILURE() << video << ": " << f.px.size() << " bytes";
  return f;
}

TEST(CaptureTest, BiggerSizesDrawThePictureBetweenBlackBars) {
  TempDir t;
  // render --at: exact pixels, bars of exactly nothing.
  for (const char* size : {"", " --size 1920x1080"}) {
    RunResult r = runCommand(kTool + " render --at 40 --data " + demoArchive() + size + " -o " +
                                 (*size ? "big.png" : "default.png"),
                             t.path(), {}, 600);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Rgba big, small;
  std::string error;
  ASSERT_TRUE(readPngRgba(t.file("big.png"), &big.w, &big.h, &big.px, &error)) << error;
  ASSERT_TRUE(readPngRgba(t.file("default.png"), &small.w, &small.h, &small.px, &error)) << error;
  ASSERT_EQ(big.w, 1920);
  ASSERT_EQ(big.h, 1080);
  EXPECT_EQ(big.brightestIn(0, 240), 0);
  EXPECT_EQ(big.brightestIn(1680, 1920), 0);
  EXPECT_GT(big.brightestIn(240, 250), 0);  // the picture reaches the bars
  const Rgba picture = big.crop(240, 1440);
  EXPECT_LE(distance(signature(picture.w, picture.h, picture.px, kCoarseCols, kCoarseRows),
                     signature(small.w, small.h, small.px, kCoarseCols, kCoarseRows)),
            kTolerance);

  // A video at that size, with its sound; its frame at 0.5 s against the
  // default capture's.
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_EQ(capture(t.path(), "--end 1 --size 1920x1080 -o big.mp4").status, 0);
  ASSERT_EQ(capture(t.path(), "--end 1 -o default.mp4").status, 0);
  RunResult probe = runCommand("ffprobe -v error -show_entries stream=codec_type,width,height "
                               "-of default=noprint_wrappers=1 big.mp4",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  for (const char* want : {"codec_type=video", "width=1920", "height=1080", "codec_type=audio"})
    EXPECT_NE(probe.out.find(want), std::string::npos) << want << " in " << probe.out;
  const Rgba bigFrame = decodedFrameAt(t.path(), "big.mp4", "0.5", 1920, 1080);
  const Rgba smallFrame = decodedFrameAt(t.path(), "default.mp4", "0.5", 800, 600);
  if (bigFrame.px.empty() || smallFrame.px.empty()) return;
  // H.264 leaves a little noise in the black.
  EXPECT_LE(bigFrame.brightestIn(0, 236), 8);
  EXPECT_LE(bigFrame.brightestIn(1684, 1920), 8);
  const Rgba inner = bigFrame.crop(240, 1440);
  EXPECT_LE(distance(signature(inner.w, inner.h, inner.px, kCoarseCols, kCoarseRows),
                     signature(smallFrame.w, smallFrame.h, smallFrame.px, kCoarseCols, kCoarseRows)),
            kTolerance);
}

// Masters: FFV1 keeps every frame's RGB exactly, FLAC the music.
TEST(CaptureTest, LosslessKeepsTheFramesExactly) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  RunResult r = capture(t.path(), "--end 1 --lossless -o master.mkv");
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult probe = runCommand("ffprobe -v error -show_entries stream=codec_name,width,height:format=format_name "
                               "-of default=noprint_wrappers=1 master.mkv",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  for (const char* want : {"codec_name=ffv1", "codec_name=flac", "width=800", "height=600", "format_name=matroska"})
    EXPECT_NE(probe.out.find(want), std::string::npos) << want << " in " << probe.out;
  ASSERT_EQ(capture(t.path(), "--end 1 --frames f --pick 0,59").status, 0);
  ASSERT_EQ(runCommand("ffmpeg -v error -i master.mkv -pix_fmt rgba -f rawvideo decoded.rgba", t.path()).status, 0);
  const std::vector<uint8_t> decoded = readFile(t.file("decoded.rgba"));
  const size_t frameBytes = 800 * 600 * 4;
  ASSERT_EQ(decoded.size(), 60 * frameBytes);
  for (int n : {0, 59}) {
    int w, h;
    std::vector<uint8_t> png;
    std::string error;
    char name[64];
    std::snprintf(name, sizeof name, "f/frame_%06d.png", n);
    ASSERT_TRUE(readPngRgba(t.file(name), &w, &h, &png, &error)) << error;
    ASSERT_EQ(png.size(), frameBytes);
    EXPECT_TRUE(std::equal(png.begin(), png.end(), decoded.begin() + n * frameBytes)) << "frame " << n;
  }
  // The sound travels beside the frames, a frame's share at a time: it must
  // add up to exactly the samples of the WAV that --frames writes.
  ASSERT_EQ(runCommand("ffmpeg -v error -i master.mkv -map 0:a -f s16le sound.raw", t.path()).status, 0);
  const std::vector<uint8_t> wav = readFile(t.file("f/audio.wav")), sound = readFile(t.file("sound.raw"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(sound.size(), wav.size() - 44);
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), sound.begin(), sound.end()));
}

TEST(CaptureTest, SizeAndCodecChoicesAreChecked) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--crf 52 -o out.mp4", "--crf wants 0 to 51"},
      {"--crf -1 -o out.mp4", "--crf wants 0 to 51"},
      {"--crf 20x -o out.mp4", "--crf wants 0 to 51"},
      {"--crf 20 --lossless -o out.mkv", "exclude each other"},
      {"--lossless --frames f", "go with -o OUT"},
      {"--size 1921x1080 -o out.mp4", "even sides"},
      {"--size 8194x4320 -o out.mp4", "8192x8192"},
      {"--size 1920 -o out.mp4", "not a size"},
      {"--jobs 0 -o out.mp4", "--jobs wants 1 to 64"},
      {"--jobs 65 -o out.mp4", "--jobs wants 1 to 64"},
      {"--jobs 2 --frames f", "--jobs goes with -o OUT"},
  };
  for (const auto& c : cases) {
    TempDir t;
    RunResult r = capture(t.path(), c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(fs::exists(t.file("out.mp4")) || fs::exists(t.file("out.mkv"))) << c.args;
  }
}

// "stream pts hash" for every decoded frame and sound packet of a video.
std::vector<std::string> decodedFrames(const std::string& dir, const std::string& video) {
  RunResult r = runCommand("ffmpeg -v error -i " + video + " -f framemd5 -", dir);
  if (r.status != 0) ADD_FAILURE() << r.err;
  std::vector<std::string> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string stream, dts, pts, duration, size, hash;
    std::getline(fields, stream, ',');
    std::getline(fields, dts, ',');
    std::getline(fields, pts, ',');
    std::getline(fields, duration, ',');
    std::getline(fields, size, ',');
    std::getline(fields, hash, ',');
    out.push_back(std::to_string(std::atoi(stream.c_str())) + " " + std::to_string(std::atoll(pts.c_str())) + hash);
  }
  return out;
}

// A video is drawn in parts, each process fast-forwarding to its first
// frame, and joined without encoding again: the file must hold exactly the
// frames of one run from the start, with no frame lost or repeated at a
// seam. At 10 fps, 25 s is 250 frames in two parts.
TEST(CaptureTest, APartedVideoHoldsTheFramesOfOneRunWithoutASeam) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  RunResult r = capture(t.path(), "--fps 10 --end 25 --lossless --jobs 2 --stats -o parts.mkv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("in 2 parts"), std::string::npos) << r.err;
  r = capture(t.path(), "--fps 10 --end 25 --lossless --jobs 1 --stats -o whole.mkv");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("in 1 part,"), std::string::npos) << r.err;
  const std::vector<std::string> parts = decodedFrames(t.path(), "parts.mkv");
  EXPECT_EQ(std::count_if(parts.begin(), parts.end(), [](const std::string& l) { return l[0] == '0'; }), 250);
  EXPECT_TRUE(parts == decodedFrames(t.path(), "whole.mkv")) << "pictures, times or sound differ";

  // H.264 with B-frames: every frame once, on the frame rate, sound to the end.
  r = capture(t.path(), "--fps 10 --end 25 --jobs 2 -o parts.mp4");
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult probe = runCommand("ffprobe -v error -select_streams v -show_entries frame=pts -of csv=p=0 parts.mp4",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  std::vector<long long> pts;
  std::istringstream in(probe.out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) pts.push_back(std::atoll(line.c_str()));
  ASSERT_EQ(pts.size(), 250u);
  for (size_t i = 1; i < pts.size(); ++i) ASSERT_EQ(pts[i] - pts[i - 1], pts[1] - pts[0]) << "frame " << i;
  probe = runCommand("ffprobe -v error -select_streams a -show_entries stream=duration -of csv=p=0 parts.mp4",
                     t.path());
  EXPECT_NEAR(std::atof(probe.out.c_str()), 25.0, 0.05) << probe.out;
  // Only the videos are left: the parts, the sound and the list are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 3);
}

// An encoder that fails, at the start or only when joining the parts, makes
// a clear error and leaves nothing behind: no video, no scratch file.
TEST(CaptureTest, AFailingEncoderLeavesNothingBehind) {
  const RunResult which = runCommand("sh -c 'command -v ffmpeg'");
  if (which.status != 0) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string ffmpeg = which.out.substr(0, which.out.find('\n'));
  const struct {
    const char* what;
    std::string script;
    const char* message;
  } cases[] = {
      {"always", "exit 1\n", "ffmpeg"},
      {"joining", "case \"$*\" in *concat*) exit 1;; esac\nexec " + ffmpeg + " \"$@\"\n", "joining"},
  };
  for (const auto& c : cases) {
    TempDir t;
    fs::create_directories(t.file("bin"));
    writeFile(t.file("bin/ffmpeg"), "#!/bin/sh\n" + c.script);
    fs::permissions(t.file("bin/ffmpeg"), fs::perms::owner_all);
    fs::create_directories(t.file("out"));
    RunResult r = runCommand("env PATH=" + t.file("bin") + ":/usr/bin:/bin " + kTool + " capture --data " +
                                 demoArchive() + " --fps 10 --end 25 --jobs 2 -o out/video.mp4",
                             t.path(), {}, 600);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(t.file("out"))) << c.what;
  }
}

TEST(CaptureTest, ABroadcastRateIsKeptExactInTheVideo) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  RunResult r = capture(t.path(), "--fps 29.97 --end 1 -o out.mp4");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("30 frames at 30000/1001 fps"), std::string::npos) << r.err;
  RunResult probe = runCommand("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate,nb_frames "
                               "-of default=noprint_wrappers=1 out.mp4",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find("r_frame_rate=30000/1001"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("nb_frames=30"), std::string::npos) << probe.out;
}

TEST(CaptureTest, CtrlCLeavesAPlayableFileAndSaysHowMuchItHolds) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir t;
  writeFile(t.file("interrupt.sh"), "#!/bin/sh\n\"$1\" capture --data \"$2\" -o out.mp4 2>log & pid=$!\n"
                                    "sleep 4\nkill -INT $pid\nwait $pid\necho status=$?\n");
  RunResult r = runCommand("sh interrupt.sh " + kTool + " " + demoArchive(), t.path(), {}, 300);
  ASSERT_EQ(r.status, 0) << r.err;
  // Interrupted is not success: 128 + SIGINT, and the summary says so.
  EXPECT_NE(r.out.find("status=130"), std::string::npos) << r.out;
  const std::vector<uint8_t> log = readFile(t.file("log"));
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("interrupted: "), std::string::npos) << text;
  EXPECT_NE(text.find(" of the demo's 2:41."), std::string::npos) << text;
  // interrupt.sh, log and the video; no intermediate files.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 3);
  RunResult probe = runCommand("ffprobe -v error -show_entries format=duration -show_entries stream=codec_type "
                               "-of default=noprint_wrappers=1 out.mp4",
                               t.path());
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.out.find("codec_type=video"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("codec_type=audio"), std::string::npos) << probe.out;
  double duration = 0;
  size_t at = probe.out.find("duration=");
  ASSERT_NE(at, std::string::npos);
  duration = std::atof(probe.out.c_str() + at + 9);
  EXPECT_GT(duration, 0.1);
  EXPECT_LT(duration, 150.0);  // it did stop early
}

TEST(CaptureTest, WithoutFfmpegItSaysSoAndSuggestsFrames) {
  TempDir t;
  RunResult r = runCommand("env PATH=/nonexistent " + kTool + " capture --data " + demoArchive() + " -o out.mp4",
                           t.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ffmpeg"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--frames"), std::string::npos) << r.err;
}

}  // namespace
