// kelvra-tool capture: the whole demo to a video (or PNG frames and a WAV),
// frame-exact on a virtual clock.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "tools/command.h"
#include "capture/capture.h"
#include "tools/lib/png.h"
#include "capture/process.h"

namespace fs = std::filesystem;

namespace {

// Frames of a whole run at this rate: the scene durations plus one switching
// step per scene.
int64_t expectedFrames(int fps) { return static_cast<int64_t>(161.55 * fps) + 6; }

class Progress {
 public:
  Progress(int64_t total, int fps)
      : total_(total), fps_(fps), start_(std::chrono::steady_clock::now()), tty_(isatty(2)) {}
  // On a terminal the bar redraws in place; into a log it is a line per tenth.
  void update(int64_t frame, int scene, bool force = false) {
    if (!force && (tty_ ? frame % 15 != 0 : total_ < 10 || frame % (total_ / 10) != 0)) return;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double done = total_ > 0 ? std::min(1.0, static_cast<double>(frame) / total_) : 0;
    double eta = done > 0 ? elapsed * (1 - done) / done : 0;
    char bar[31];
    int filled = static_cast<int>(done * 30);
    for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '-';
    bar[30] = 0;
    std::fprintf(stderr, "%scapture [%s] %6lld/%lld frames %7.2f s  %-9s ETA %d:%02d %s", tty_ ? "\r" : "", bar,
                 static_cast<long long>(frame), static_cast<long long>(total_), static_cast<double>(frame) / fps_,
                 sceneName(scene), static_cast<int>(eta) / 60, static_cast<int>(eta) % 60, tty_ ? "" : "\n");
    std::fflush(stderr);
  }
  void finish() {
    if (tty_) std::fprintf(stderr, "\n");
  }

 private:
  int64_t total_;
  int fps_;
  std::chrono::steady_clock::time_point start_;
  bool tty_;
};

void onInterrupt(int) { stopCapture(); }

// FNV-1a, 64 bits: enough to tell two captures' frames apart without
// writing pictures.
uint64_t fnv1a(const uint8_t* bytes, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

int capture(const std::vector<std::string>& args) {
  CaptureOptions options;
  std::string out, framesDir, hashesPath;
  bool null = false;
  std::set<int64_t> picked;  // with --frames: only these frame numbers
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    try {
      if (a == "-o" && hasValue) out = args[++i];
      else if (a == "--fps" && hasValue) options.fps = std::stoi(args[++i]);
      else if (a == "--end" && hasValue) options.endSeconds = std::stod(args[++i]);
      else if (a == "--frames" && hasValue) framesDir = args[++i];
      else if (a == "--data" && hasValue) options.data = args[++i];
      else if (a == "--hashes" && hasValue) hashesPath = args[++i];
      else if (a == "--null") null = true;
      else if (a == "--pick" && hasValue) {
        for (size_t at = 0, comma; at <= args[i + 1].size(); at = comma + 1) {
          comma = args[i + 1].find(',', at);
          if (comma == std::string::npos) comma = args[i + 1].size();
          picked.insert(std::stoll(args[i + 1].substr(at, comma - at)));
        }
        ++i;
      }
      else return toolError("capture", "unexpected argument " + a);
    } catch (const std::exception&) {
      return toolError("capture", "bad value for " + a);
    }
  }
  if (options.fps < 1 || options.fps > 1000) return toolError("capture", "--fps must be between 1 and 1000");
  if (!picked.empty() && framesDir.empty() && hashesPath.empty())
    return toolError("capture", "--pick goes with --frames DIR or --hashes FILE");
  if (!hashesPath.empty() && (!out.empty() || null))
    return toolError("capture", "--hashes goes with --frames DIR or alone");
  if (out.empty() && framesDir.empty() && !null && hashesPath.empty())
    return toolError("capture", "usage: kelvra-tool capture -o OUT.mp4 [--fps N] [--end SECONDS] [--frames DIR] "
                                "[--hashes FILE] [--data FILE]");
  if (!fs::exists(options.data)) return toolError("capture", "no archive at " + options.data);
  const bool video = !out.empty() && framesDir.empty() && !null;
  if (video && !programOnPath("ffmpeg"))
    return toolError("capture", "ffmpeg not found: install it (apt-get install ffmpeg), or use --frames DIR to "
                                "write PNG frames and a WAV instead");
  std::string error;
  if (!framesDir.empty()) {
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    if (ec) return toolError("capture", "cannot make " + framesDir + ": " + ec.message());
  }

  // Video goes to ffmpeg as raw frames, then gets the music in a second,
  // quick pass; an interrupted capture still ends as a playable file.
  const std::string videoTmp = out + ".video.mkv", wavTmp = out + ".audio.wav";
  ChildWithPipe encoder;
  if (video) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                     "-pixel_format", "rgb24", "-video_size", "800x600", "-framerate",
                                     std::to_string(options.fps), "-i", "pipe:0", "-vf", "vflip", "-c:v", "libx264",
                                     "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", videoTmp};
    if (!spawnWithPipe(argv, &encoder, &error)) return toolError("capture", error);
  }

  std::signal(SIGINT, onInterrupt);
  std::signal(SIGPIPE, SIG_IGN);
  const int64_t total = options.endSeconds >= 0 ? static_cast<int64_t>(options.endSeconds * options.fps + 0.5)
                                                : expectedFrames(options.fps);
  FILE* hashes = nullptr;
  if (!hashesPath.empty() && !(hashes = std::fopen(hashesPath.c_str(), "w")))
    return toolError("capture", "cannot write " + hashesPath);
  Progress progress(total, options.fps);
  bool failed = false;
  options.readBack = !null;
  if (!picked.empty()) options.wanted = [&](int64_t n) { return picked.count(n) > 0; };
  CaptureResult result = runCapture(options, [&](const CapturedFrame& f) {
    progress.update(f.index + 1, f.scene);
    if (hashes && !f.rgbBottomUp.empty())
      std::fprintf(hashes, "%lld %016llx\n", static_cast<long long>(f.index),
                   static_cast<unsigned long long>(fnv1a(f.rgbBottomUp.data(), f.rgbBottomUp.size())));
    if (video) {
      if (std::fwrite(f.rgbBottomUp.data(), 1, f.rgbBottomUp.size(), encoder.in) != f.rgbBottomUp.size()) {
        error = "ffmpeg stopped taking frames";
        failed = true;
        return false;
      }
    } else if (!framesDir.empty() && !f.rgbBottomUp.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(f.index));
      std::vector<uint8_t> top = flipRows(f.rgbBottomUp, f.width, f.height);
      if (!writePng((fs::path(framesDir) / name).string(), f.width, f.height, 3, top.data(), &error)) {
        failed = true;
        return false;
      }
    }
    return true;
  });
  progress.update(result.frames, 6, true);
  progress.finish();
  std::signal(SIGINT, SIG_DFL);
  if (hashes) {
    std::fprintf(hashes, "audio %016llx\n",
                 static_cast<unsigned long long>(fnv1a(reinterpret_cast<const uint8_t*>(result.audio.data()),
                                                       result.audio.size() * sizeof(int16_t))));
    if (std::fclose(hashes) != 0) return toolError("capture", "write failed: " + hashesPath);
  }

  if (video) {
    int rc = finishChild(&encoder);
    if (failed || rc != 0) return toolError("capture", error.empty() ? "ffmpeg failed encoding the frames" : error);
    if (!writeWav(wavTmp, result.audio, &error)) return toolError("capture", error);
    rc = runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", videoTmp, "-i", wavTmp,
                     "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k", "-movflags",
                     "+faststart", out});
    std::remove(videoTmp.c_str());
    std::remove(wavTmp.c_str());
    if (rc != 0) return toolError("capture", "ffmpeg failed adding the music");
  } else if (!framesDir.empty()) {
    if (failed) return toolError("capture", error);
    if (!writeWav((fs::path(framesDir) / "audio.wav").string(), result.audio, &error))
      return toolError("capture", error);
  }
  std::fprintf(stderr, "%lld frames at %d fps (%.2f s of demo)%s%s\n", static_cast<long long>(result.frames),
               options.fps, static_cast<double>(result.frames) / options.fps, video ? " -> " : "",
               video ? out.c_str() : "");
  return result.status == 0 ? 0 : 1;
}

ToolCommandRegistrar captureCommand(
    {"capture", "-o OUT.mp4 [--fps N] [--end SECONDS] [--frames DIR] [--hashes FILE] [--pick N,N,...] [--data FILE] "
                "[--null]",
     "play the demo on a virtual clock into a video (H.264 + AAC via ffmpeg), or PNG frames and a WAV, or a "
     "hash of each frame and of the sound",
     capture});

}  // namespace
