// The frame clock and scene sequencer on a scripted performance counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

namespace {

// Every Scripted callback appends here as its kind followed by its row number, and SetUp clears
// it, so each test compares only the calls it caused itself.
std::vector<std::string> events;
// Each frame callback's argument, in call order, so a test can check the seconds a row was handed.
std::vector<float> deltas;

// The table holds plain function pointers with no captures, so each row number gets its own
// instantiation and thus distinct callbacks that record which row was called.
template <int N>
struct Scripted {
  static void load() { events.push_back("load" + std::to_string(N)); }
  static void start() { events.push_back("start" + std::to_string(N)); }
  static void frame(float d) {
    events.push_back("frame" + std::to_string(N));
    deltas.push_back(d);
  }
  static void release() { events.push_back("release" + std::to_string(N)); }
};

// These add up to 26 + 43.25 + 28.9 + 24 + 24.4 + 15 = 161.55 s, the figure the whole-timetable
// test checks its step count against.
const float kDurations[kSceneCount] = {26.0f, 43.25f, 28.9f, 24.0f, 24.4f, 15.0f};

void scriptedRows(SceneEntry table[kSceneCount]) {
  table[0] = {Scripted<0>::load, Scripted<0>::start, Scripted<0>::frame, Scripted<0>::release, kDurations[0]};
  table[1] = {Scripted<1>::load, Scripted<1>::start, Scripted<1>::frame, Scripted<1>::release, kDurations[1]};
  table[2] = {Scripted<2>::load, Scripted<2>::start, Scripted<2>::frame, Scripted<2>::release, kDurations[2]};
  table[3] = {Scripted<3>::load, Scripted<3>::start, Scripted<3>::frame, Scripted<3>::release, kDurations[3]};
  table[4] = {Scripted<4>::load, Scripted<4>::start, Scripted<4>::frame, Scripted<4>::release, kDurations[4]};
  table[5] = {Scripted<5>::load, Scripted<5>::start, Scripted<5>::frame, Scripted<5>::release, kDurations[5]};
}

class SequencerTest : public ::testing::Test {
 protected:
  // A counter frequency of 1000 makes each scripted reading one millisecond, and exitFlag starts
  // at 1 so a test can see clockReset clear it.
  void SetUp() override {
    events.clear();
    deltas.clear();
    sequencerReset();
    exitFlag = 1;  // clockReset clears it
    fake.frequency = 1000;
    setPlatform(&fake);
  }
  // Detaching the fake keeps later code from reaching a fixture member that no longer exists.
  void TearDown() override { setPlatform(nullptr); }
  // Counter readings in ticks of 1 ms: clockReset reads the first.
  void readings(std::initializer_list<int64_t> ticks) { fake.counter = ticks; }
  FakePlatform fake;
};

TEST_F(SequencerTest, InitLoadsEveryRowInOrderThenStartsTheFirst) {
  sequencerInitWith(scriptedRows);
  EXPECT_EQ(events, (std::vector<std::string>{"load0", "load1", "load2", "load3", "load4", "load5", "start0"}));
}

// Comparing bit patterns rather than floats catches a literal that rounds to a neighbouring float,
// and memcpy reads the bits without breaking aliasing rules.
TEST_F(SequencerTest, DemoTableDurationsAreTheExactFloats) {
  SceneEntry rows[kSceneCount];
  writeSceneTable(rows);
  const uint32_t bits[kSceneCount] = {0x41D00000, 0x422D0000, 0x41E73333, 0x41C00000, 0x41C33333, 0x41700000};
  for (int i = 0; i < kSceneCount; ++i) {
    uint32_t b;
    std::memcpy(&b, &rows[i].durationSeconds, 4);
    EXPECT_EQ(b, bits[i]) << i;
    EXPECT_NE(rows[i].load, nullptr);
    EXPECT_NE(rows[i].start, nullptr);
    EXPECT_NE(rows[i].frame, nullptr);
    EXPECT_NE(rows[i].release, nullptr);
  }
}

// clockReset reads 5000 and the step reads 5250, so the delta is (5250 - 5000) / 1000 = 0.25 s;
// the third reading is never used.
TEST_F(SequencerTest, FirstDeltaIsCountedFromClockReset) {
  sequencerInitWith(scriptedRows);
  events.clear();
  readings({5000, 5250, 5500});
  clockReset();
  EXPECT_EQ(exitFlag, 0);
  sequencerStep();
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_FLOAT_EQ(deltas[0], 0.25f);
  EXPECT_FLOAT_EQ(sceneTime, 0.25f);
}

// Traced: the reset reads 0. The first step reads 25000, so sceneTime is 25 < 26 and frame0 draws.
// The second reads 27000, where sceneTime would be 27 >= 26, so row 0 is released and row 1
// started with no frame and the time back at 0. The third reads 27100 and draws frame1 at 0.1.
TEST_F(SequencerTest, SwitchingStepDrawsNothingAndDropsTheOvershoot) {
  sequencerInitWith(scriptedRows);
  events.clear();
  readings({0, 25000, 27000, 27100});  // 25 s, then 2 s (past 26), then 0.1 s
  clockReset();
  sequencerStep();
  sequencerStep();
  EXPECT_EQ(events, (std::vector<std::string>{"frame0", "release0", "start1"}));
  EXPECT_EQ(sceneIndex, 1);
  EXPECT_EQ(sceneTime, 0.0f);  // not the 1 s overshoot
  sequencerStep();
  EXPECT_EQ(events.back(), "frame1");
  EXPECT_FLOAT_EQ(sceneTime, 0.1f);  // the first frame's time is that step's delta
  EXPECT_FLOAT_EQ(deltas.back(), 0.1f);
}

// A 1000 s delta outruns several rows' durations, yet the step only moves from row 0 to row 1 and
// draws nothing.
TEST_F(SequencerTest, AtMostOneSwitchPerStep) {
  sequencerInitWith(scriptedRows);
  events.clear();
  readings({0, 1000000, 2000000});  // 1000 s steps
  clockReset();
  sequencerStep();
  EXPECT_EQ(events, (std::vector<std::string>{"release0", "start1"}));
  EXPECT_EQ(sceneIndex, 1);
}

// With one reading every delta is zero, so sceneTime is exactly what the test sets. One float
// below the stored 28.9f still draws, and the stored value itself switches rows, so the comparison
// is pinned at reaching the duration.
TEST_F(SequencerTest, DurationTestUsesTheStoredFloat) {
  sequencerInitWith(scriptedRows);
  sceneIndex = 2;
  readings({0});
  clockReset();
  events.clear();
  sceneTime = std::nextafter(28.899999618530273f, 0.0f);
  sequencerStep();  // zero delta
  EXPECT_EQ(events, std::vector<std::string>{"frame2"});
  sceneTime = 28.899999618530273f;
  sequencerStep();
  EXPECT_EQ(events.back(), "start3");
}

// NaN compares false against any duration, so the row is not left and its frame is still drawn.
TEST_F(SequencerTest, UnorderedTimeStillDraws) {
  sequencerInitWith(scriptedRows);
  readings({0});
  clockReset();
  events.clear();
  sceneTime = std::nanf("");
  sequencerStep();
  EXPECT_EQ(events, std::vector<std::string>{"frame0"});
}

// Row 5 is the last row: 16 s passes its 15 s, so it is released and the index moves past the
// table. exitFlag is then set instead of a row being started.
TEST_F(SequencerTest, AfterTheLastRowTheExitFlagIsSetAndNothingStarts) {
  sequencerInitWith(scriptedRows);
  sceneIndex = 5;
  readings({0, 16000});
  clockReset();
  events.clear();
  sequencerStep();
  EXPECT_EQ(events, std::vector<std::string>{"release5"});
  EXPECT_EQ(sceneIndex, 6);
  EXPECT_EQ(exitFlag, 1);
}

// Expect about 16155 frame steps of 10 ms plus one switching step for each of the six rows. The
// 0.08 s tolerance allows a step or so of float rounding per row, and the 20000 cap ends the loop
// if exitFlag is never set.
TEST_F(SequencerTest, WholeTimetableStepsThroughEveryRow) {
  sequencerInitWith(scriptedRows);
  // 10 ms steps: every row plays for its duration, then switches.
  fake.counter.clear();
  for (int64_t t = 0; t <= 170000; t += 10) fake.counter.push_back(t);
  clockReset();
  events.clear();
  int steps = 0;
  while (!exitFlag && steps < 20000) sequencerStep(), ++steps;
  EXPECT_EQ(exitFlag, 1);
  std::vector<std::string> switches;
  for (const auto& e : events)
    if (e.rfind("frame", 0) != 0) switches.push_back(e);
  EXPECT_EQ(switches, (std::vector<std::string>{"release0", "start1", "release1", "start2", "release2", "start3",
                                                "release3", "start4", "release4", "start5", "release5"}));
  // 161.55 s of frames plus one switching step per row
  EXPECT_NEAR(steps * 0.01, 161.55 + 0.06, 0.08);
}

}  // namespace
