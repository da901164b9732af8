// Virtual time, frame read-back and decoded music for captures.
#include "capture/capture_platform.h"

#include <SDL.h>

#include "platform/mp3.h"
#include "platform/qgl.h"
#include "platform/screen_map.h"
#include "platform/state_only_gl.h"

// drawing_ keeps the GL table in effect at construction, the one used for drawn frames; skipping
// also needs a ReadBack to say which frames are wanted.
VirtualTimePlatform::VirtualTimePlatform(Platform& inner, int fps, FrameSink sink, ReadBack readBack,
                                         bool skipUnread)
    : ForwardingPlatform(inner),
      fps_(fps),
      sink_(std::move(sink)),
      readBack_(std::move(readBack)),
      created_(std::chrono::steady_clock::now()),
      skipUnread_(skipUnread && readBack_),
      drawing_(qgl) {}

VirtualTimePlatform::~VirtualTimePlatform() {
  // Otherwise a run stopped during skipped frames would leave the state-only table installed and
  // presentation held.
  if (skipping_) qgl = drawing_;
  holdPresentation(false);
}

void VirtualTimePlatform::prepareFrame() {
  // Decides for frames_, the next frame to draw, so it must run before that frame's drawing:
  // runCapture calls it before WinMain, and each swap calls it after counting.
  const bool skip = skipUnread_ && !readBack_(frames_);
  // Tables switch only on a change, so a stretch of skipped frames wraps drawing_ once.
  if (skip == skipping_) return;
  skipping_ = skip;
  qgl = skip ? stateOnlyGl(drawing_) : drawing_;
  holdPresentation(skip);
}

HWND VirtualTimePlatform::createWindow(const char* className, const char* title, uint32_t style, int x, int y,
                                       int width, int height) {
  // With a drawable size set, the window takes that size whatever the demo asks for, and the
  // screen map fits the picture into it.
  if (drawableW_ > 0) {
    width = drawableW_, height = drawableH_;
    setScreenMap(fitPicture(width, height));
  }
  window_ = ForwardingPlatform::createWindow(className, title, style, x, y, width, height);
  width_ = width, height_ = height;
  return window_;
}

void VirtualTimePlatform::setDrawableSize(int width, int height) { drawableW_ = width, drawableH_ = height; }

namespace {
double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
}  // namespace

bool VirtualTimePlatform::swapBuffers(HDC dc) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  // The first swap measures start-up from construction; each later one adds the time since the
  // previous swap ended to the scene total.
  if (frames_ == 0) timing_.startUp = secondsBetween(created_, t0);
  else timing_.scene += secondsBetween(lastSwap_, t0);
  none_.clear();
  // A skipped frame is neither read nor really swapped, yet it is counted, so the virtual clock
  // keeps its pace.
  if (skipping_) {
    if (sink_) sink_(frames_, width_, height_, none_);
    ++frames_;
    prepareFrame();
    lastSwap_ = Clock::now();
    return true;
  }
  const bool read = !readBack_ || readBack_(frames_);
  if (read) {
    // Every byte is read over, so a buffer of the right size is reused as is.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 3);
    // Rows are packed with no padding: at width 802 each row is 2406 bytes, not 2408, matching the
    // buffer's size.
    qgl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (drawableW_ > 0) {
      // The whole drawable, bars and all (the shell painted them before the
      // swap): read with the map set aside, so that the origin stays the
      // drawable's corner.
      const ScreenMap placed = screenMap();
      setScreenMap({placed.drawableW, placed.drawableH, 0, 0, kPictureWidth, kPictureHeight});
      qgl.glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
      setScreenMap(placed);
    } else {
      qgl.glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }
  }
  const Clock::time_point t1 = Clock::now();
  // Frames that are not read reach the sink with the empty buffer.
  if (sink_) sink_(frames_, width_, height_, read ? pixels_ : none_);
  const Clock::time_point t2 = Clock::now();
  // Counted before the real swap and prepareFrame, so the clock and the skip choice already refer
  // to the next frame.
  ++frames_;
  const bool swapped = ForwardingPlatform::swapBuffers(dc);
  prepareFrame();
  lastSwap_ = Clock::now();
  timing_.readBack += secondsBetween(t0, t1);
  timing_.sink += secondsBetween(t1, t2);
  timing_.swap += secondsBetween(t2, lastSwap_);
  return swapped;
}


bool VirtualTimePlatform::peekMessage(MSG* msg, bool remove) {
  // After a stop request WM_CLOSE is offered once: peeks that do not remove it see it again, and
  // after its removal the wrapped platform answers.
  if (stop_ && !stopDelivered_) {
    if (remove) stopDelivered_ = true;
    *msg = MSG{window_, WM_CLOSE, 0, 0};
    return true;
  }
  return ForwardingPlatform::peekMessage(msg, remove);
}

// Nobody watches a capture: a fatal message goes to stderr only.
int VirtualTimePlatform::messageBox(const char*, const char*, uint32_t) { return 0; }

void VirtualTimePlatform::queryPerformanceFrequency(int64_t* out) { *out = kTicksPerFrame * fps_; }

// Together with the frequency, frame n reads as n x den / fps seconds: at 30000 / 1001, frame
// 30000 is 1001 seconds. Time stands still within a frame.
void VirtualTimePlatform::queryPerformanceCounter(int64_t* out) { *out = frames_ * kTicksPerFrame * den_; }

int PcmCaptureAudio::init(int, uint32_t, uint32_t, HWND) { return 1; }

int PcmCaptureAudio::streamFree(uint32_t stream) {
  // Only handle 1 exists, and only after a stream has been created.
  if (stream != 1 || !created_) return 0;
  created_ = false;
  pcm_.clear();
  return 1;
}

uint32_t PcmCaptureAudio::streamCreateFile(int memory, const char* file, uint32_t offset, uint32_t length,
                                           uint32_t) {
  // Memory streams are refused; the file range is read and the whole song decoded up front,
  // converted to stereo at kRate.
  if (memory || !file) return 0;
  std::vector<uint8_t> bytes;
  if (!readFileRange(file, offset, length, &bytes, &error_)) return 0;
  Mp3Decoder mp3;
  if (!mp3.open(std::move(bytes))) {
    error_ = mp3.error();
    return 0;
  }
  SDL_AudioStream* convert =
      SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(mp3.channels()), mp3.rate(), AUDIO_S16SYS, 2, kRate);
  if (!convert) return error_ = SDL_GetError(), 0;
  pcm_.clear();
  // Without decoding, the song is still opened and checked, and the handle is valid but holds no
  // samples.
  if (!decode_) {
    SDL_FreeAudioStream(convert);
    created_ = true;
    return 1;
  }
  uint8_t buf[16384];
  for (;;) {
    size_t got = mp3.read(buf, sizeof buf);
    if (got == 0) break;
    SDL_AudioStreamPut(convert, buf, static_cast<int>(got));
  }
  SDL_AudioStreamFlush(convert);
  pcm_.resize(static_cast<size_t>(SDL_AudioStreamAvailable(convert)) / 2);
  SDL_AudioStreamGet(convert, pcm_.data(), static_cast<int>(pcm_.size() * 2));
  SDL_FreeAudioStream(convert);
  created_ = true;
  return 1;
}

int PcmCaptureAudio::streamPlay(uint32_t stream, int, uint32_t) {
  if (stream != 1 || !created_) return 0;
  // Playing copies the decoded samples into played_, which is what a capture reads.
  played_ = pcm_;
  return 1;
}

int64_t samplesBeforeFrame(int64_t frame, int fps, int den) {
  // Integer division floors each start and each share is the difference of two starts, so the
  // shares add up to the total with no drift.
  return frame * PcmCaptureAudio::kRate * den / fps;
}
