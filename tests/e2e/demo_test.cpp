// The real demo binary, run as a user runs it: Escape under a real X server.
// Broken archives are in broken_data_test.cpp, the whole run in real time in
// tests/realtime.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kDemo = KELVRA_BIN;

const std::string& generatedArchive() {
  static const std::string path = demoArchive();
  return path;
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
