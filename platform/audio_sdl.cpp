// The audio library over SDL2 audio: one output device at the asked rate,
// and MP3 streams decoded by libmpg123 as the device pulls samples.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/audio.h"
#include "platform/host.h"
#include "platform/mp3.h"

namespace {

// Positions are counted in sample frames at this rate, whatever the file's.
constexpr uint64_t kPositionRate = 44100;

// Keeps standard error quiet while it lives: the sound libraries below SDL
// print their own diagnostics there when there is no device, and the demo
// says what went wrong in one line of its own.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

struct Stream {
  Mp3Decoder decoder;
  SDL_AudioStream* convert = nullptr;  // file format -> device format
  bool playing = false;
  bool paused = false;
  // The position last set (in 44.1 kHz sample frames), and the device's
  // sample frames of this stream handed to the output since then.
  uint64_t setPosition = 0;
  uint64_t framesOut = 0;
  ~Stream() {
    if (convert) SDL_FreeAudioStream(convert);
  }
};

class SdlAudio final : public AudioLibrary {
 public:
  uint32_t getVersion() override { return kAudioLibraryVersion; }

  int init(int, uint32_t frequency, uint32_t, HWND) override {
    if (device_) return 1;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      setFatalCause(SDL_GetError());
      return 0;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(frequency);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 2048;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      setFatalCause(SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    spec_ = have;
    return 1;
  }

  int start() override {
    if (device_) SDL_PauseAudioDevice(device_, 0);
    return device_ ? 1 : 0;
  }

  int streamFree(uint32_t handle) override {
    lock();
    bool found = streams_.erase(handle) > 0;
    unlock();
    return found ? 1 : 0;
  }

  uint32_t streamCreateFile(int memory, const char* file, uint32_t offset, uint32_t length, uint32_t) override {
    if (memory || !file || !device_) return 0;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readFileRange(file, offset, length, &bytes, &error)) return 0;
    auto s = std::make_unique<Stream>();
    if (!s->decoder.open(std::move(bytes))) return 0;
    s->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(s->decoder.channels()), s->decoder.rate(),
                                    spec_.format, spec_.channels, spec_.freq);
    if (!s->convert) return 0;
    lock();
    uint32_t handle = nextHandle_++;
    streams_[handle] = std::move(s);
    unlock();
    return handle;
  }

  int streamPlay(uint32_t handle, int, uint32_t) override {
    lock();
    auto it = streams_.find(handle);
    bool ok = it != streams_.end();
    if (ok) it->second->playing = true;
    unlock();
    if (ok) SDL_PauseAudioDevice(device_, 0);
    return ok ? 1 : 0;
  }

  int channelPause(uint32_t handle) override { return withStream(handle, [](Stream& s) { s.paused = true; }); }

  int channelResume(uint32_t handle) override { return withStream(handle, [](Stream& s) { s.paused = false; }); }

  int channelSetPosition(uint32_t handle, uint64_t frame) override {
    return withStream(handle, [&](Stream& s) {
      // Far beyond any song; it keeps the rate conversion inside 64 bits.
      const uint64_t kFar = uint64_t{1} << 40;
      if (frame > kFar) frame = kFar;
      s.decoder.seek(static_cast<int64_t>(frame * static_cast<uint64_t>(s.decoder.rate()) / kPositionRate));
      // Samples already converted belong to the old place.
      SDL_AudioStreamClear(s.convert);
      s.setPosition = frame;
      s.framesOut = 0;
    });
  }

  int64_t channelGetPosition(uint32_t handle) override {
    int64_t position = -1;
    withStream(handle, [&](Stream& s) {
      const uint64_t rate = spec_.freq > 0 ? static_cast<uint64_t>(spec_.freq) : kPositionRate;
      position = static_cast<int64_t>(s.setPosition + s.framesOut * kPositionRate / rate);
    });
    return position;
  }

  int free() override {
    if (!device_) return 0;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    streams_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
  }

 private:
  void lock() {
    if (device_) SDL_LockAudioDevice(device_);
  }
  void unlock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }

  // Runs `f` on a stream under the device lock; 0 when there is no such
  // stream.
  template <typename F>
  int withStream(uint32_t handle, F f) {
    lock();
    auto it = streams_.find(handle);
    const bool found = it != streams_.end();
    if (found) f(*it->second);
    unlock();
    return found ? 1 : 0;
  }

  // Runs on SDL's audio thread with the device lock held.
  static void SDLCALL callback(void* user, Uint8* out, int len) {
    auto* self = static_cast<SdlAudio*>(user);
    SDL_memset(out, self->spec_.silence, static_cast<size_t>(len));
    for (auto& entry : self->streams_) {
      Stream& s = *entry.second;
      if (!s.playing) continue;
      if (s.paused) break;  // silence, and the decoder stays where it is
      uint8_t buf[8192];
      while (SDL_AudioStreamAvailable(s.convert) < len) {
        size_t got = s.decoder.read(buf, sizeof buf);
        if (got == 0) {
          SDL_AudioStreamFlush(s.convert);
          break;
        }
        SDL_AudioStreamPut(s.convert, buf, static_cast<int>(got));
      }
      const int got = SDL_AudioStreamGet(s.convert, out, len);
      const int frameBytes = SDL_AUDIO_BITSIZE(self->spec_.format) / 8 * self->spec_.channels;
      if (got > 0 && frameBytes > 0) s.framesOut += static_cast<uint64_t>(got / frameBytes);
      break;  // one music stream
    }
  }

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::map<uint32_t, std::unique_ptr<Stream>> streams_;
  uint32_t nextHandle_ = 1;
};

AudioLibrary* g_audio = nullptr;

}  // namespace

AudioLibrary& audioLibrary() {
  static SdlAudio sdl;
  return g_audio ? *g_audio : sdl;
}

void setAudioLibrary(AudioLibrary* lib) { g_audio = lib; }
