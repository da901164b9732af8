// Capture runs the real demo on a virtual clock: the performance counter
// moves exactly one frame per presented frame, every frame is read back
// before its swap, and the music is decoded to samples instead of played.
// The demo itself cannot tell the difference.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/forwarding_platform.h"
#include "platform/qgl.h"

class VirtualTimePlatform : public ForwardingPlatform {
 public:
  // Called with each finished frame: its index and its RGB rows, bottom row
  // first as GL reads them (empty without read-back).
  // The sink may swap the buffer for another (of any size) to keep the
  // pixels without a copy.
  using FrameSink = std::function<void(int64_t frame, int width, int height, std::vector<uint8_t>& rgb)>;

  // readBack decides, frame by frame, whether the pixels are read. With
  // skipUnread, a frame that is not read back runs on the state-only GL: its
  // scene state, clock and random draws come out as if drawn, but nothing is
  // rasterised and the window's buffers are not swapped.
  using ReadBack = std::function<bool(int64_t frame)>;
  VirtualTimePlatform(Platform& inner, int fps, FrameSink sink, ReadBack readBack = nullptr, bool skipUnread = false);
  ~VirtualTimePlatform() override;

  // Draws into a drawable of this size instead of the window the demo asks
  // for: the picture is placed by the screen map (4:3, centred, black bars),
  // and read-back takes the whole drawable. Call before the demo starts.
  void setDrawableSize(int width, int height);

  // Puts the table the next frame runs on into `qgl`; the caller does this
  // once before the demo starts. The destructor restores the drawing table.
  void prepareFrame();

  // Where a run's wall time went, in seconds: from the first frame on, the
  // scenes' work and GL calls (between swaps), the read-back (which also
  // waits for the rasteriser), the frame sink and the swaps; before it, the
  // start-up (window, loading every scene's pictures).
  struct Timing {
    double startUp = 0, scene = 0, readBack = 0, sink = 0, swap = 0;
  };
  const Timing& timing() const { return timing_; }

  int fps() const { return fps_; }
  // A rate of fps / den frames per second (1 unless set); before the run.
  void setRateDenominator(int den) { den_ = den < 1 ? 1 : den; }
  int64_t framesPresented() const { return frames_; }
  // Ends the run like a window close: the demo sees WM_CLOSE at its next
  // look at the message queue. Safe from a signal handler.
  void requestStop() { stop_ = 1; }

  HWND createWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height) override;
  bool swapBuffers(HDC dc) override;
  bool peekMessage(MSG* msg, bool remove) override;
  int messageBox(const char* text, const char* caption, uint32_t style) override;
  void queryPerformanceFrequency(int64_t* out) override;
  void queryPerformanceCounter(int64_t* out) override;
  // Nothing is shown, so no swap ever waits for a display's refresh.
  bool setSwapInterval(int) override { return ForwardingPlatform::setSwapInterval(0); }

 private:
  static constexpr int64_t kTicksPerFrame = 1000000;
  int fps_;
  int den_ = 1;
  FrameSink sink_;
  ReadBack readBack_;
  int64_t frames_ = 0;
  HWND window_ = nullptr;
  int width_ = 0, height_ = 0;
  int drawableW_ = 0, drawableH_ = 0;  // 0: the window's own size
  volatile std::sig_atomic_t stop_ = 0;
  bool stopDelivered_ = false;
  std::vector<uint8_t> pixels_, none_;
  Timing timing_;
  std::chrono::steady_clock::time_point created_, lastSwap_;
  bool skipUnread_;
  bool skipping_ = false;
  Qgl drawing_;
};

// The audio library of a capture: streams are decoded whole, to 44.1 kHz
// stereo 16-bit samples, and nothing is played.
class PcmCaptureAudio : public AudioLibrary {
 public:
  static constexpr int kRate = 44100;
  // decode false: streams are checked (the header must parse) but not
  // decoded, for runs that want pictures only.
  explicit PcmCaptureAudio(bool decode = true) : decode_(decode) {}

  uint32_t getVersion() override { return kAudioLibraryVersion; }
  int init(int device, uint32_t frequency, uint32_t flags, HWND window) override;
  int start() override { return 1; }
  int streamFree(uint32_t stream) override;
  uint32_t streamCreateFile(int memory, const char* file, uint32_t offset, uint32_t length, uint32_t flags) override;
  int streamPlay(uint32_t stream, int flush, uint32_t flags) override;
  int free() override { return 1; }

  // The played stream's samples, interleaved stereo; empty until play.
  const std::vector<int16_t>& played() const { return played_; }
  const std::string& error() const { return error_; }

 private:
  std::vector<int16_t> pcm_, played_;
  bool created_ = false;
  bool decode_;
  std::string error_;
};

// Samples (per channel) due before frame n starts at fps / den frames per
// second: floor(n * 44100 * den / fps), in exact integers. Frame n's own
// share is samplesBeforeFrame(n + 1) - samplesBeforeFrame(n).
int64_t samplesBeforeFrame(int64_t frame, int fps, int den = 1);
