// The real demo binary, run as a user runs it: missing or broken archives,
// a whole run with the disk audio driver, and Escape under a real X server.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"
#include "art/art.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

const std::string kDemo = KELVRA_BIN;
const std::string kTool = KELVRA_TOOL;
const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

const std::string& generatedArchive() {
  static const std::string path = demoArchive();
  return path;
}

TEST(DemoTest, ArchiveProblemsEndWithTheirMessage) {
  std::vector<uint8_t> noMusic;
  std::string error;
  ASSERT_TRUE(buildPack(generateArt(), &noMusic, &error)) << error;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // empty: no data.dat at all
    const char* message;
  } cases[] = {
      {"no data.dat", {}, "Error opening PAK file"},
      {"magic KCAP", {'K', 'C', 'A', 'P', 12, 0, 0, 0, 0, 0, 0, 0}, "Error opening PAK file"},
      {"no music entry", noMusic, "Can't create stream"},
  };
  for (const auto& c : cases) {
    TempDir t;
    if (!c.bytes.empty()) writeFile(t.file("data.dat"), c.bytes);
    RunResult r = runCommand(kDemo, t.path(), kHeadless, 120);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("Error: ") + c.message + "\n"), std::string::npos) << c.what << "\n" << r.err;
  }
}

TEST(DemoTest, FullRunPlaysTheTimetableAndTheMusic) {
  TempDir t;
  fs::copy_file(generatedArchive(), t.file("data.dat"));
  RunResult r = runCommand(kDemo, t.path(),
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + t.file("out.raw"),
                            "SDL_DISKAUDIODELAY=0"},
                           300);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(r.seconds, 161.5);
  EXPECT_LE(r.seconds, 165.0);
  // 16-bit stereo at 44.1 kHz: at least 160 s of it reached the device.
  EXPECT_GE(fs::file_size(t.file("out.raw")), 160ull * 44100 * 4);
  std::printf("full run: %.2f s\n", r.seconds);
}

TEST(DemoTest, EscapeUnderXEndsWithinASecond) {
  if (runCommand("sh -c 'command -v Xvfb && command -v xdotool && command -v xvfb-run'").status != 0)
    GTEST_SKIP() << "Xvfb, xvfb-run or xdotool not installed";
  TempDir t;
  fs::copy_file(generatedArchive(), t.file("data.dat"));
  // Starts the demo on a 16-bit 800x600 screen, waits for its window and a
  // few frames, sends Escape and reports the milliseconds until it exited.
  writeFile(t.file("escape.sh"), std::string(R"SH(#!/bin/sh
export SDL_AUDIODRIVER=dummy
"$1" & pid=$!
xdotool search --sync --name '^Kelvra$' >/dev/null
sleep 2
start=$(date +%s%N)
xdotool key Escape
wait $pid; status=$?
end=$(date +%s%N)
echo "status=$status ms=$(( (end - start) / 1000000 ))"
)SH"));
  RunResult r = runCommand("xvfb-run -a -s '-screen 0 800x600x16' sh escape.sh " + kDemo, t.path(), {}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int status = -1, ms = -1;
  ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("status="), "status=%d ms=%d", &status, &ms), 2) << r.out;
  EXPECT_EQ(status, 27);
  EXPECT_LT(ms, 1000);
}

}  // namespace
