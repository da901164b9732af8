// The encoder's feeding thread; see encoder_feed.h.
#include "capture/encoder_feed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// Clamps depth to at least 1, because with 0 the free-slot test in push and pushSwap could never
// pass. From here on the writer thread owns fd, and run closes it when it returns.
EncoderFeed::EncoderFeed(int fd, size_t depth) : fd_(fd), depth_(depth < 1 ? 1 : depth) {
#ifdef F_SETPIPE_SZ
  // 1 MiB is the unprivileged ceiling; a refusal only costs more writes.
  fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
#endif
  // writer_ is the last member declared, so it is constructed last: the thread starts only after
  // the mutex, queue and fd are ready.
  writer_ = std::thread([this] { run(); });
}

// Destruction blocks until every queued frame is written or a write has failed.
EncoderFeed::~EncoderFeed() { finish(); }

bool EncoderFeed::push(const void* data, size_t bytes) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<uint8_t> buffer;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for a free slot or a failure. With depth 4, a fifth push waits until the writer takes
    // the oldest frame.
    changed_.wait(lock, [&] { return failed_ || queue_.size() < depth_; });
    if (failed_) return false;
    // Reuses a written buffer, so that assign can keep its capacity instead of allocating for
    // every frame.
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  waitSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
  const uint8_t* bytesIn = static_cast<const uint8_t*>(data);
  // The copy is made outside the lock, so the writer keeps writing meanwhile.
  buffer.assign(bytesIn, bytesIn + bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(buffer));
  }
  changed_.notify_all();
  return true;
}

bool EncoderFeed::pushSwap(std::vector<uint8_t>& frame) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<uint8_t> spare;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || queue_.size() < depth_; });
    if (failed_) return false;
    if (!spare_.empty()) {
      spare = std::move(spare_.back());
      spare_.pop_back();
    }
    waitSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
    // The caller's buffer moves into the queue. The caller gets back a spare, which is empty if no
    // frame has been written yet.
    queue_.push_back(std::move(frame));
  }
  frame = std::move(spare);
  changed_.notify_all();
  return true;
}

void EncoderFeed::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
}

bool EncoderFeed::finish() {
  close();
  if (writer_.joinable()) writer_.join();
  // join orders this read of failed_ after the writer's last change to it.
  return !failed_;
}

void EncoderFeed::run() {
  using Clock = std::chrono::steady_clock;
  // Closes fd on every return from run, whether it ends cleanly or fails, so the encoder always
  // sees its stream end.
  struct EndOfStream {
    int fd;
    ~EndOfStream() { ::close(fd); }
  } end{fd_};
  for (;;) {
    std::vector<uint8_t> frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      // closing_ ends the loop only once the queue is empty, so frames pushed before close are
      // still written.
      if (queue_.empty()) return;  // closing, and all written
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    const Clock::time_point start = Clock::now();
    std::string error;
    size_t done = 0;
    while (done < frame.size()) {
      ssize_t n = write(fd_, frame.data() + done, frame.size() - done);
      // Retries an interrupted write. A partial write continues from `done`.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that returns 0 is reported as EPIPE.
        error = std::string("the encoder stopped taking frames: ") + std::strerror(n < 0 ? errno : EPIPE);
        break;
      }
      done += static_cast<size_t>(n);
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      writeSeconds_ += took;
      if (!error.empty()) {
        failed_ = true;
        error_ = error;
        // Dropping the unwritten frames and setting failed_ makes every waiting or later push
        // return false.
        queue_.clear();
      } else {
        spare_.push_back(std::move(frame));
      }
    }
    changed_.notify_all();
    if (!error.empty()) return;
  }
}
