// A video capture's parts: how the frames are split, the forked processes
// that draw them (order, how many at once, failures, Ctrl-C) and the list
// that joins them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/lib/forked_jobs.h"
#include "tools/lib/video_capture.h"

namespace {

TEST(PlanPartsTest, PartsShrinkTowardsTheEndAndCoverEveryFrame) {
  struct Case {
    int64_t frames;
    int jobs;
    int64_t minFrames;
    std::vector<std::pair<int64_t, int64_t>> want;
  };
  const Case cases[] = {
      {1500, 1, 600, {{0, -1}}},                          // one process: one part
      {500, 4, 600, {{0, -1}}},                           // too short to split
      {1500, 2, 600, {{0, 600}, {600, -1}}},              // a tail under the minimum joins the last part
      {10, 2, 2, {{0, 3}, {3, 5}, {5, 7}, {7, -1}}},      // a quarter of what is left, at least 2
      {12, 3, 2, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, -1}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const CapturePart& p : planParts(c.frames, c.jobs, c.minFrames)) got.emplace_back(p.from, p.to);
    EXPECT_EQ(got, c.want) << c.frames << " frames, " << c.jobs << " jobs";
  }
  // The whole demo at 60 fps on two cores.
  const std::vector<CapturePart> parts = planParts(9699, 2, 600);
  ASSERT_GT(parts.size(), 4u);
  EXPECT_EQ(parts[0].from, 0);
  EXPECT_EQ(parts[0].to, 2425);
  for (size_t i = 1; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].from, parts[i - 1].to);
    if (i + 1 < parts.size()) {
      EXPECT_GE(parts[i].to - parts[i].from, 600);
      EXPECT_LE(parts[i].to - parts[i].from, parts[i - 1].to - parts[i - 1].from);
    }
  }
  EXPECT_EQ(parts.back().to, -1);
  EXPECT_GE(9699 - parts.back().from, 600);
}

TEST(PlanPartsTest, ConcatListQuotesTheName) {
  EXPECT_EQ(concatListLine("a.mp4"), "file 'a.mp4'");
  EXPECT_EQ(concatListLine("it's here.mp4"), "file 'it'\\''s here.mp4'");
}

TEST(ForkedJobsTest, JobsStartInTurnAtMostNAtOnceAndTheirLinesArrive) {
  std::vector<ForkedBody> jobs;
  for (int i = 0; i < 5; ++i)
    jobs.push_back([i](int report) {
      reportLine(report, "start " + std::to_string(i));
      usleep(100000);
      reportLine(report, "end " + std::to_string(i));
      return 0;
    });
  std::vector<std::string> lines;
  int open = 0, most = 0;
  const std::vector<int> status = runForked(jobs, 2, [&](size_t job, const std::string& line) {
    EXPECT_EQ(line.back() - '0', static_cast<int>(job)) << line;
    open += line.compare(0, 5, "start") == 0 ? 1 : -1;
    most = std::max(most, open);
    if (line.compare(0, 5, "start") == 0) lines.push_back(line);
  });
  EXPECT_EQ(status, std::vector<int>(5, 0));
  EXPECT_EQ(open, 0);
  EXPECT_EQ(most, 2);
  // Jobs 0 and 1 first; after that two may start in the same moment, and
  // their lines arrive in either order.
  ASSERT_EQ(lines.size(), 5u);
  std::sort(lines.begin(), lines.begin() + 2);
  EXPECT_EQ(lines[0], "start 0");
  EXPECT_EQ(lines[1], "start 1");
}

TEST(ForkedJobsTest, AFailedOrKilledJobStopsTheOnesNotYetStarted) {
  struct Case {
    const char* what;
    ForkedBody failing;
    int status;
  };
  const Case cases[] = {
      {"exit status 3", [](int) { return 3; }, 3},
      {"killed", [](int) { return raise(SIGKILL); }, -1},
      {"exception", [](int) -> int { throw std::runtime_error("no"); }, 1},
  };
  for (const Case& c : cases) {
    std::vector<ForkedBody> jobs = {[](int) { return 0; }, c.failing, [](int) { return 0; }, [](int) { return 0; }};
    EXPECT_EQ(runForked(jobs, 1, nullptr), (std::vector<int>{0, c.status, -1, -1})) << c.what;
  }
}

volatile std::sig_atomic_t g_stopped = 0;

TEST(ForkedJobsTest, CtrlCReachesTheRunningJobsAndNoOtherStarts) {
  bool interrupted = false;
  int ready = 0;
  std::vector<ForkedBody> jobs(3, [](int report) {
    g_stopped = 0;
    std::signal(SIGINT, [](int) { g_stopped = 1; });
    reportLine(report, "ready");
    for (int i = 0; i < 1000 && !g_stopped; ++i) usleep(10000);
    reportLine(report, g_stopped ? "stopped" : "not stopped");
    return 0;
  });
  std::vector<std::string> lines;
  const std::vector<int> status = runForked(
      jobs, 2,
      [&](size_t job, const std::string& line) {
        lines.push_back(std::to_string(job) + " " + line);
        // Once both have their handler: before it a SIGINT would kill them.
        if (line == "ready" && ++ready == 2) {
          interrupted = true;
          interruptForked();
        }
      },
      [&] { return interrupted; });
  EXPECT_EQ(status, (std::vector<int>{0, 0, -1}));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"0 ready", "0 stopped", "1 ready", "1 stopped"}));
}

}  // namespace
