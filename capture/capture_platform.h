// Capture runs the real demo on a virtual clock: the performance counter
// moves exactly one frame per presented frame, every frame is read back
// before its swap, and the music is decoded to samples instead of played.
// The demo itself cannot tell the difference.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/forwarding_platform.h"

class VirtualTimePlatform : public ForwardingPlatform {
 public:
  // Called with each finished frame: its index and its RGB rows, bottom row
  // first as GL reads them (empty without read-back).
  using FrameSink = std::function<void(int64_t frame, int width, int height, const std::vector<uint8_t>& rgb)>;

  // readBack decides, frame by frame, whether the pixels are read.
  using ReadBack = std::function<bool(int64_t frame)>;
  // The clock runs at fps / fpsDen frames per second.
  VirtualTimePlatform(Platform& inner, int fps, FrameSink sink, ReadBack readBack = nullptr, int fpsDen = 1);

  int fps() const { return fps_; }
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

 private:
  static constexpr int64_t kTicksPerFrame = 1000000;
  int fps_;
  int fpsDen_ = 1;
  FrameSink sink_;
  ReadBack readBack_;
  int64_t frames_ = 0;
  HWND window_ = nullptr;
  int width_ = 0, height_ = 0;
  volatile std::sig_atomic_t stop_ = 0;
  bool stopDelivered_ = false;
  std::vector<uint8_t> pixels_;
};

// The audio library of a capture: streams are decoded whole, to 44.1 kHz
// stereo 16-bit samples, and nothing is played.
class PcmCaptureAudio : public AudioLibrary {
 public:
  static constexpr int kRate = 44100;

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
  std::string error_;
};

// Samples (per channel) due before frame n starts:
// floor(n * 44100 * fpsDen / fps), exact at any rational rate.
// Frame n's own share is samplesBeforeFrame(n + 1) - samplesBeforeFrame(n).
int64_t samplesBeforeFrame(int64_t frame, int fps, int fpsDen = 1);
