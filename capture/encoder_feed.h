// Hands finished frames (or their sound) to the encoder process on a thread of its own, so
// that the demo draws the next frame while the previous ones travel down the
// pipe: a few frames are queued, and drawing waits only when the encoder
// falls that far behind.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class EncoderFeed {
 public:
  // Writes to fd through a queue of `depth` frames, and closes fd once the
  // last queued frame is written (or a write fails): the end of the pipe is
  // the end of the stream for the encoder. The pipe is widened where the
  // kernel allows, so a frame goes in few writes.
  EncoderFeed(int fd, size_t depth = 4);
  ~EncoderFeed();
  EncoderFeed(const EncoderFeed&) = delete;
  EncoderFeed& operator=(const EncoderFeed&) = delete;

  // Queues a copy of the frame; false once the encoder has stopped taking
  // frames (the reason is in error()).
  bool push(const void* data, size_t bytes);
  bool push(const std::vector<uint8_t>& frame) { return push(frame.data(), frame.size()); }
  // Queues the frame without a copy: `frame` is swapped for a written
  // buffer (or an empty one) that the caller may reuse.
  bool pushSwap(std::vector<uint8_t>& frame);
  // Ends the stream once everything queued is written, without waiting.
  void close();
  // close(), then waits until the stream has ended; false on a write failure.
  bool finish();
  const std::string& error() const { return error_; }

  // Seconds the drawing side spent waiting for a free slot (the encoder
  // being slower than the demo), and the writer's seconds blocked in write.
  double waitSeconds() const { return waitSeconds_; }
  double writeSeconds() const { return writeSeconds_; }

 private:
  void run();

  int fd_;
  size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;  // frames to write, oldest first
  std::vector<std::vector<uint8_t>> spare_;  // written buffers for reuse
  bool closing_ = false, failed_ = false;
  std::string error_;
  double waitSeconds_ = 0, writeSeconds_ = 0;
  std::thread writer_;
};
