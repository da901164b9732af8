// bench: its table and the two lines other tools read, and frame-by-frame
// ratios that compare like with like.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "capture/scene_runner.h"
#include "platform/gl_recorder.h"
#include "platform/win.h"
#include "shell/window.h"
#include "tests/support/test_support.h"
#include "tools/lib/frame_bench.h"

namespace {

TEST(BenchTest, PrintsARowPerSceneAndTheTwoSummaryLines) {
  // With --size, two more columns: each scene's frame time and fps drawn at
  // that size; the summary lines stay the 800 x 600 ones.
  const struct {
    const char* args;
    int numbers;  // per scene row
    const char* heading;
  } cases[] = {{"", 5, "IQR"}, {" --size 320x240", 7, "fps 320x240"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir t;
    RunResult r = runCommand(std::string(KELVRA_TOOL) + " bench --frames 4 --data " + demoArchive() + c.args, t.path(),
                             {}, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 9u) << r.out;  // heading, six scenes, two summary lines
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(std::string(c.heading) + "$"))) << lines[0];
    const char* scenes[] = {"title", "garden", "comic", "flare", "greetings", "ending"};
    for (int s = 0; s < 6; ++s)
      EXPECT_TRUE(std::regex_match(lines[1 + s], std::regex(std::string(scenes[s]) + " +([0-9.]+ +){" +
                                                            std::to_string(c.numbers - 1) + "}[0-9.]+")))
          << lines[1 + s];
    EXPECT_TRUE(std::regex_match(lines[7], std::regex("worst scene fps: [0-9]+"))) << lines[7];
    EXPECT_TRUE(std::regex_match(lines[8], std::regex("worst scene / floor: [0-9]+\\.[0-9]{2}"))) << lines[8];
  }
}

// A scene whose frames alternate between one quad and hundreds of blended
// full-screen ones, sampled only on its cheap frames: each ratio still sets
// a frame against its own replay. The frame also checks that the replay
// before it left the GL state as it found it.
TEST(BenchTest, AlternatingCheapAndDearFramesStillCompareLikeWithLike) {
  std::string error;
  ASSERT_TRUE(openHeadlessWindow(&error)) << error;
  constexpr int kFrames = 48;
  int frameNo = 0, leaks = 0;
  auto frame = [&] {
    GLfloat clear[4] = {0, 0, 0, 0};
    qgl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    if (frameNo > 0 && !GlRecorder::current() && clear[0] != static_cast<float>(frameNo - 1) / kFrames) ++leaks;
    qgl.glClearColor(static_cast<float>(frameNo) / kFrames, 0, 0, 1);
    qgl.glClear(GL_COLOR_BUFFER_BIT);
    qgl.glEnable(GL_BLEND);
    qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const int quads = frameNo % 2 ? 300 : 1;
    for (int q = 0; q < quads; ++q) {
      qgl.glBegin(GL_QUADS);
      qgl.glColor4f(0.01f, 0.01f, 0.01f, 0.5f);
      qgl.glVertex3f(-1, -1, 0);
      qgl.glVertex3f(1, -1, 0);
      qgl.glVertex3f(1, 1, 0);
      qgl.glVertex3f(-1, 1, 0);
      qgl.glEnd();
    }
    qgl.glDisable(GL_BLEND);
    ++frameNo;
    // A scene's frame presents itself, as its replay does.
    if (!GlRecorder::current()) platform().swapBuffers(demoDC);
  };
  std::vector<std::vector<ReplayCall>> sampled(kFrames);
  {
    GlRecorder rec;
    for (int i = 0; i < kFrames; ++i) {
      rec.clear();
      frame();
      if (i % 2 == 0) sampled[i] = toReplay(rec.calls());
    }
  }
  frameNo = 0;
  const FrameBench b = benchFrames(kFrames, frame, sampled, [] { platform().swapBuffers(demoDC); });
  closeHeadlessWindow();
  EXPECT_EQ(leaks, 0);
  EXPECT_EQ(b.sampled, static_cast<size_t>(kFrames / 2));
  // Like with like: near 1, where the median of all frames against the
  // median of the sampled ones is more than 3 times off. The margin is for
  // a busy machine (the suite runs two tests at a time on two cores): there
  // one run measured 0.47.
  EXPECT_GT(b.ratio, 0.4);
  EXPECT_LT(b.ratio, 2.5);
  EXPECT_GT(b.msPerFrame / b.floorMs, 3.0);
}

TEST(BenchTest, Quantiles) {
  const struct {
    std::vector<double> values;
    double q, want;
  } cases[] = {
      {{}, 0.5, 0}, {{4}, 0.25, 4}, {{3, 1, 2}, 0.5, 2}, {{1, 2, 3, 4}, 0.5, 2.5}, {{1, 2, 3, 4, 5}, 0.75, 4},
      {{1, 2, 3, 4}, 0.25, 1.75},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(quantile(c.values, c.q), c.want);
}

}  // namespace
