// Capture: the real demo on virtual time is deterministic, frame-exact in
// its sound, and matches the pictures recorded by the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/test_support.h"
#include "tools/lib/png.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = KELVRA_TOOL;

// A coarse picture of a frame: the mean colour of each cell of a 16 x 12
// grid. Mesa's rounding moves these by a unit or two; a moved sprite moves
// some cell by much more.
using Signature = std::vector<int>;
constexpr int kCols = 16, kRows = 12, kTolerance = 6;

Signature signature(int w, int h, const std::vector<uint8_t>& rgba) {
  Signature s(kCols * kRows * 3, 0);
  std::vector<long> sum(s.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int cell = (y * kRows / h) * kCols + x * kCols / w;
      for (int c = 0; c < 3; ++c) sum[cell * 3 + c] += rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
    }
  const long perCell = static_cast<long>(w / kCols) * (h / kRows);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int>(sum[i] / perCell);
  return s;
}

int distance(const Signature& a, const Signature& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return a.size() == b.size() ? worst : 255;
}

Signature signatureOf(const std::string& png) {
  int w, h;
  std::vector<uint8_t> rgba;
  std::string error;
  if (!readPngRgba(png, &w, &h, &rgba, &error)) ADD_FAILURE() << error;
  return signature(w, h, rgba);
}

RunResult capture(const std::string& dir, const std::string& args) {
  return runCommand(kTool + " capture --data " + demoArchive() + " " + args, dir, {}, 1200);
}

TEST(CaptureTest, TwoCapturesOfTheSameSpanAreIdentical) {
  TempDir t;
  // 5 fps over the first minute: the title and most of the garden.
  for (const char* run : {"a", "b"}) {
    RunResult r = capture(t.path(), std::string("--fps 5 --end 60 --frames ") + run);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  size_t frames = 0, differing = 0;
  for (const auto& entry : fs::directory_iterator(t.file("a"))) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    ++frames;
    if (readFile(entry.path().string()) != readFile(t.file("b/" + name))) ++differing;
  }
  EXPECT_EQ(frames, 300u);
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(readFile(t.file("a/audio.wav")), readFile(t.file("b/audio.wav")));
}

TEST(CaptureTest, TheWavHoldsExactlyTheFramesShareOfSamples) {
  // Broadcast rates run at exactly N * 1000 / 1001 frames per second:
  // 30 frames at 29.97 last 1.001 s, floor(30 * 44100 * 1001 / 30000) samples.
  struct Case {
    const char* fps;
    double end;
    long frames;
    uint32_t samples;
  } cases[] = {{"7", 3.0, 21, 132300}, {"60", 1.0, 60, 44100}, {"24", 0.5, 12, 22050},
               {"29.97", 1.0, 30, 44144}, {"30000/1001", 1.0, 30, 44144}, {"59.94", 0.5, 30, 22072}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    TempDir t;
    RunResult r = capture(t.path(), std::string("--fps ") + c.fps + " --end " + std::to_string(c.end) +
                                        " --frames out");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> wav = readFile(t.file("out/audio.wav"));
    ASSERT_GE(wav.size(), 44u);
    const uint32_t dataBytes = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
    EXPECT_EQ(dataBytes, wav.size() - 44);
    EXPECT_EQ(dataBytes / 4, c.samples) << c.fps;
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(t.file("out"))) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, static_cast<size_t>(c.frames));
  }
}

// Frames of a 60 fps capture that the project has looked at, one or more
// per scene. KELVRA_UPDATE_GOLDEN=1 records them anew.
const std::string kGolden = std::string(KELVRA_SOURCE_DIR) + "/tests/golden/capture60.txt";
const int kGoldenFrames[] = {239, 599, 899, 1559, 1799, 2399, 3599, 4199, 4799, 5399, 5999, 6599, 6899,
                             7499, 7979, 8579, 8999, 9359};

TEST(CaptureTest, FramesMatchTheRecordedPictures) {
  TempDir t;
  std::string pick;
  for (int n : kGoldenFrames) pick += (pick.empty() ? "" : ",") + std::to_string(n);
  RunResult r = capture(t.path(), "--fps 60 --end 156.1 --frames f --pick " + pick);
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<int, Signature> now;
  for (int n : kGoldenFrames) {
    char name[64];
    std::snprintf(name, sizeof name, "f/frame_%06d.png", n);
    now[n] = signatureOf(t.file(name));
  }
  if (std::getenv("KELVRA_UPDATE_GOLDEN")) {
    std::ofstream out(kGolden);
    for (const auto& [n, s] : now) {
      out << n;
      for (int v : s) out << ' ' << v;
      out << '\n';
    }
    GTEST_SKIP() << "recorded " << kGolden;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << "no recorded pictures at " << kGolden;
  std::string line;
  size_t compared = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    int n;
    ls >> n;
    Signature want;
    for (int v; ls >> v;) want.push_back(v);
    ASSERT_TRUE(now.count(n)) << "frame " << n;
    EXPECT_LE(distance(now[n], want), kTolerance) << "frame " << n;
    ++compared;
  }
  EXPECT_EQ(compared, std::size(kGoldenFrames));
}

TEST(CaptureTest, TheToleranceStillCatchesAMovedSprite) {
  // A garden frame, and the same frame with a 64-pixel patch (one insect's
  // size) moved 48 pixels to the side.
  TempDir t;
  ASSERT_EQ(runCommand(kTool + " render --at 40 --data " + demoArchive() + " -o f.png", t.path(), {}, 600).status, 0);
  int w, h;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(readPngRgba(t.file("f.png"), &w, &h, &rgba, &error)) << error;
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
  // ... while the same frame captured again stays within it.
  ASSERT_EQ(runCommand(kTool + " render --at 40 --data " + demoArchive() + " -o g.png", t.path(), {}, 600).status, 0);
  EXPECT_LE(distance(original, signatureOf(t.file("g.png"))), kTolerance);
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
  if (runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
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
  EXPECT_LE(distance(signature(picture.w, picture.h, picture.px), signature(small.w, small.h, small.px)), kTolerance);

  // A video at that size, with its sound; its frame at 0.5 s against the
  // default capture's.
  if (runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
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
  EXPECT_LE(distance(signature(inner.w, inner.h, inner.px), signature(smallFrame.w, smallFrame.h, smallFrame.px)),
            kTolerance);
}

// Masters: FFV1 keeps every frame's RGB exactly, FLAC the music.
TEST(CaptureTest, LosslessKeepsTheFramesExactly) {
  if (runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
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
  };
  for (const auto& c : cases) {
    TempDir t;
    RunResult r = capture(t.path(), c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(fs::exists(t.file("out.mp4")) || fs::exists(t.file("out.mkv"))) << c.args;
  }
}

TEST(CaptureTest, ABroadcastRateIsKeptExactInTheVideo) {
  if (runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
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
  if (runCommand("sh -c 'command -v ffmpeg && command -v ffprobe'").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed";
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
