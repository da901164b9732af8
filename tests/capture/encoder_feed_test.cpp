// The encoder's feeding thread: frames reach the pipe whole and in order, and
// an encoder that stops reading stops the feed with a reason.
#include "capture/encoder_feed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <utility>

namespace {

// Holds both pipe ends and closes any still at or above 0 on destruction. std::exchange(fd, -1)
// gives an end to the feed or closes it, so the Pipe never closes that end a second time.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
};

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// The reader drains the pipe on its own thread, because the 3 MiB frame exceeds what the pipe
// holds. readAll ends only when the feed's write end closes, since p.fds[1] no longer holds it.
TEST(EncoderFeedTest, FramesGoOutWholeAndInOrder) {
  Pipe p;
  std::string got;
  std::thread reader([&] { got = readAll(p.fds[0]); });
  {
    EncoderFeed feed(std::exchange(p.fds[1], -1), 2);
    std::vector<uint8_t> big(3 << 20, 'b');  // beyond what the pipe holds
    for (const char* frame : {"ab", "cd", "e"}) {
      std::vector<uint8_t> bytes(frame, frame + std::char_traits<char>::length(frame));
      ASSERT_TRUE(feed.pushSwap(bytes));
    }
    ASSERT_TRUE(feed.pushSwap(big));
    ASSERT_TRUE(feed.push("!", 1));
    ASSERT_TRUE(feed.finish()) << feed.error();
  }
  reader.join();
  EXPECT_EQ(got, "abcde" + std::string(3 << 20, 'b') + "!");
}

// SIGPIPE is ignored so a write to a pipe whose read end is closed returns an error instead of
// ending the process. Up to 50 pushes are tried until one is refused.
TEST(EncoderFeedTest, AnEncoderThatStopsReadingStopsTheFeed) {
  std::signal(SIGPIPE, SIG_IGN);
  Pipe p;
  close(std::exchange(p.fds[0], -1));
  EncoderFeed feed(std::exchange(p.fds[1], -1), 1);
  bool refused = false;
  for (int i = 0; i < 50 && !refused; ++i) refused = !feed.push("frame", 5);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(feed.finish());
  EXPECT_NE(feed.error().find("stopped taking frames"), std::string::npos) << feed.error();
}

}  // namespace
