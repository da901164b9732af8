// Capture: the demo on the virtual-time platform; see capture.h.
#include "capture/capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "assets/archive.h"
#include "capture/capture_platform.h"
#include "platform/screen_map.h"
#include "scenes/scene_table.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/sequencer.h"

namespace {
// Set only while WinMain runs inside runCapture, so stopCapture outside a capture does nothing.
VirtualTimePlatform* g_running = nullptr;
}

void stopCapture() {
  if (g_running) g_running->requestStop();
}

const char* sceneName(int row) {
  static const char* const names[] = {"title", "garden", "comic", "flare", "greetings", "ending"};
  // Rows outside 0 to 5 name the end of the demo.
  return row >= 0 && row < 6 ? names[row] : "end";
}

CaptureResult runCapture(const CaptureOptions& options, const CaptureCallback& onFrame) {
  // Headless whatever the environment says: a capture never opens a window.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Static because archiveFileName keeps pointing into this string after runCapture returns.
  static std::string data;
  data = options.data;
  archiveFileName = data.c_str();

  // endFrame wins over endSeconds; seconds round to the nearest frame, so 10 seconds at 30000 /
  // 1001 fps gives 299.7 + 0.5, truncated to frame 300.
  const int64_t endFrame =
      options.endFrame >= 0    ? options.endFrame
      : options.endSeconds < 0 ? -1
                               : static_cast<int64_t>(options.endSeconds * options.fps / options.fpsDen + 0.5);
  // The sink reads self only when the platform calls it from a swap, which happens after self is
  // set below.
  VirtualTimePlatform* self = nullptr;
  PcmCaptureAudio audio(options.audio);
  std::vector<int16_t> share;
  auto sink = [&](int64_t index, int w, int h, std::vector<uint8_t>& rgb) {
    share.clear();
    if (options.audio) {
      const std::vector<int16_t>& music = audio.played();
      // Sample-frame positions are doubled because the music is interleaved stereo: a frame
      // running from sample frame 735 to 1470 takes values 1470 to 2940.
      const size_t from = static_cast<size_t>(samplesBeforeFrame(index, options.fps, options.fpsDen)) * 2;
      const size_t to = static_cast<size_t>(samplesBeforeFrame(index + 1, options.fps, options.fpsDen)) * 2;
      // Zero-filled first, so any part past the end of the played music stays silent.
      share.assign(to - from, 0);
      if (from < music.size()) std::copy(music.begin() + from, music.begin() + std::min(to, music.size()), share.begin());
    }
    bool more = !onFrame || onFrame(CapturedFrame{index, w, h, rgb, &rgb, sceneIndex, share});
    // Stopping after index endFrame - 1 delivers exactly frames 0 to endFrame - 1.
    if (!more || (endFrame >= 0 && index + 1 >= endFrame)) self->requestStop();
  };
  VirtualTimePlatform::ReadBack readBack = options.wanted;
  // The platform reads every frame when its ReadBack is empty, so turning read-back off needs a
  // callable that always answers false.
  if (!options.readBack) readBack = [](int64_t) { return false; };
  VirtualTimePlatform vt(*sdlPlatform(), options.fps, sink, readBack, options.fastForward && options.readBack);
  self = &vt;
  const ScreenMap mapBefore = screenMap();
  // A window of the capture's own size, whatever the display offers, drawn
  // at its full size (never drawn small and scaled up).
  const DemoOptions optionsBefore = demoOptions;
  demoOptions.screen = DemoOptions::Screen::Window;
  demoOptions.windowWidth = options.width > 0 ? options.width : kPictureWidth;
  demoOptions.windowHeight = options.height > 0 ? options.height : kPictureHeight;
  demoOptions.renderSize = DemoOptions::RenderSize::Native;
  // Set before the platform is installed and WinMain starts; prepareFrame picks drawing or
  // skipping for frame 0 before anything is drawn.
  vt.setRateDenominator(options.fpsDen);
  if (options.width > 0 && options.height > 0) vt.setDrawableSize(options.width, options.height);
  vt.setReadBackRgba(options.rgba);
  vt.prepareFrame();
  setPlatform(&vt);
  setAudioLibrary(&audio);
  g_running = &vt;
  CaptureResult result;
  sceneTableWriter = writeSceneTable;
  result.status = WinMain(nullptr, nullptr, nullptr, 0);
  // Puts back the screen map, options, platform and audio library changed above.
  g_running = nullptr;
  setScreenMap(mapBefore);
  demoOptions = optionsBefore;
  setPlatform(nullptr);
  setAudioLibrary(nullptr);

  result.frames = vt.framesPresented();
  const VirtualTimePlatform::Timing& timing = vt.timing();
  result.startUpSeconds = timing.startUp;
  result.sceneSeconds = timing.scene;
  result.readBackSeconds = timing.readBack;
  result.sinkSeconds = timing.sink;
  result.swapSeconds = timing.swap;
  if (!options.audio) return result;
  // Trimmed or zero-padded to where the last frame's share ends, so the total matches the
  // per-frame shares exactly.
  const size_t wanted = static_cast<size_t>(samplesBeforeFrame(result.frames, options.fps, options.fpsDen)) * 2;
  result.audio.assign(audio.played().begin(), audio.played().begin() + std::min(wanted, audio.played().size()));
  result.audio.resize(wanted, 0);
  return result;
}

std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgb, int width, int height, int channels) {
  std::vector<uint8_t> out(rgb.size());
  const size_t row = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * row], &rgb[static_cast<size_t>(height - 1 - y) * row], row);
  return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& stereo, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return *error = "cannot write " + path, false;
  const uint32_t dataBytes = static_cast<uint32_t>(stereo.size() * 2);
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts the 36 header bytes after this field plus the sample data.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(44100);
  // Byte rate and block align follow from 16-bit stereo: 4 bytes per sample frame, 176400 bytes
  // per second.
  u32(44100 * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  // Each sample goes out low byte first, whatever the host's byte order.
  for (int16_t s : stereo) u16(static_cast<uint16_t>(s));
  bool ok = !std::ferror(f);
  // fclose runs even after a write error, and its own failure also counts.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = "write failed: " + path;
  return ok;
}
