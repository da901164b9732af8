// kelvra-tool capture: the whole demo to a video (or PNG frames and a WAV),
// frame-exact on a virtual clock.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "tools/command.h"
#include "capture/capture.h"
#include "tools/lib/png.h"
#include "capture/encoder_feed.h"
#include "cli/values.h"
#include "capture/process.h"

namespace fs = std::filesystem;

namespace {

// Frames of a whole run at this rate: the scene durations plus one switching
// step per scene.
int64_t expectedFrames(double fps) { return static_cast<int64_t>(161.55 * fps) + 6; }

class Progress {
 public:
  Progress(int64_t total, double fps)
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
  double fps_;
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

bool isVideo(const std::string& out, const std::string& framesDir, bool null) {
  return !out.empty() && framesDir.empty() && !null;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system seconds of the children waited for so far.
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int capture(const std::vector<std::string>& args) {
  CaptureOptions options;
  std::string out, framesDir, hashesPath;
  bool null = false, lossless = false, stats = false;
  int crf = -1;  // -1: the default quality
  std::set<int64_t> picked;  // with --frames: only these frame numbers
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    try {
      if (a == "-o" && hasValue) out = args[++i];
      else if (a == "--fps" && hasValue) {
        std::string why;
        cli::Rational rate;
        if (!cli::parseRate(args[++i], &rate, &why)) return toolError("capture", "--fps: " + why);
        options.fps = static_cast<int>(rate.num), options.fpsDen = static_cast<int>(rate.den);
      }
      else if (a == "--end" && hasValue) options.endSeconds = std::stod(args[++i]);
      else if (a == "--frames" && hasValue) framesDir = args[++i];
      else if (a == "--data" && hasValue) options.data = args[++i];
      else if (a == "--hashes" && hasValue) hashesPath = args[++i];
      else if (a == "--null") null = true;
      else if (a == "--size" && hasValue) {
        std::string why;
        if (!cli::parseSize(args[++i], &options.width, &options.height, &why)) return toolError("capture", "--size: " + why);
      }
      else if (a == "--lossless") lossless = true;
      else if (a == "--stats") stats = true;
      else if (a == "--crf" && hasValue) {
        size_t used = 0;
        crf = std::stoi(args[i + 1], &used);
        if (used != args[i + 1].size() || crf < 0 || crf > 51) return toolError("capture", "--crf wants 0 to 51");
        ++i;
      }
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
  if (!picked.empty() && framesDir.empty() && hashesPath.empty())
    return toolError("capture", "--pick goes with --frames DIR or --hashes FILE");
  if (!hashesPath.empty() && (!out.empty() || null))
    return toolError("capture", "--hashes goes with --frames DIR or alone");
  if (options.width > 0 && (options.width > 8192 || options.height > 8192 || options.width < 16 ||
                            options.height < 16 || (isVideo(out, framesDir, null) && (options.width % 2 || options.height % 2))))
    return toolError("capture", "--size wants 16x16 to 8192x8192, even sides for a video");
  if (lossless && crf >= 0) return toolError("capture", "--crf and --lossless exclude each other");
  if ((lossless || crf >= 0) && (out.empty() || !framesDir.empty() || null))
    return toolError("capture", "--crf and --lossless choose the video's codec: they go with -o OUT");
  if (out.empty() && framesDir.empty() && !null && hashesPath.empty())
    return toolError("capture", "usage: kelvra-tool capture -o OUT.mp4 [--fps N] [--end SECONDS] [--frames DIR] "
                                "[--hashes FILE] [--data FILE]");
  if (!fs::exists(options.data)) return toolError("capture", "no archive at " + options.data);
  const bool video = isVideo(out, framesDir, null);
  if (video && !programOnPath("ffmpeg"))
    return toolError("capture", "ffmpeg not found: install it (apt-get install ffmpeg), or use --frames DIR to "
                                "write PNG frames and a WAV instead");
  std::string error;
  if (!framesDir.empty()) {
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    if (ec) return toolError("capture", "cannot make " + framesDir + ": " + ec.message());
  }

  // Frames and their shares of the music go to one ffmpeg, raw, through two
  // pipes fed from threads of their own, so the encoder works while the demo
  // draws. A stopped capture closes both pipes and still ends as a playable
  // file. The default is H.264 at CRF 18 (visually lossless for this
  // material) with the veryfast preset, which keeps up with the drawing on
  // two cores; --lossless keeps masters as FFV1 (RGB, exact) with FLAC.
  ChildWithPipe encoder;
  std::unique_ptr<EncoderFeed> feed, soundFeed;
  const std::string rateText = cli::Rational{options.fps, options.fpsDen}.text();
  const std::string videoSize = options.width > 0
                                    ? std::to_string(options.width) + "x" + std::to_string(options.height)
                                    : std::string("800x600");
  if (video) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     // Raw inputs need no probing; probing one pipe while the
                                     // other fills would stall both ends.
                                     "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo",
                                     "-pixel_format", "rgb24", "-video_size", videoSize, "-framerate",
                                     rateText, "-i", "pipe:0", "-probesize", "32",
                                     "-analyzeduration", "0", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i",
                                     "pipe:3", "-map", "0:v", "-map", "1:a", "-vf", "vflip"};
    const std::vector<std::string> codec =
        lossless ? std::vector<std::string>{"-c:v", "ffv1", "-level", "3", "-slices", "4", "-slicecrc", "1",
                                            "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"}
                 : std::vector<std::string>{"-c:v", "libx264", "-preset", "veryfast", "-crf",
                                            std::to_string(crf >= 0 ? crf : 18), "-pix_fmt", "yuv420p", "-c:a",
                                            "aac", "-b:a", "192k", "-movflags", "+faststart"};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(out);
    if (!spawnWithPipe(argv, &encoder, &error, true)) return toolError("capture", error);
    feed = std::make_unique<EncoderFeed>(fileno(encoder.in));
    // The sound runs ahead of the pictures by the encoder's delay; a deep
    // queue keeps the demo from ever waiting on it.
    soundFeed = std::make_unique<EncoderFeed>(fileno(encoder.extra), 1024);
  }

  std::signal(SIGINT, onInterrupt);
  std::signal(SIGPIPE, SIG_IGN);
  const double fps = static_cast<double>(options.fps) / options.fpsDen;
  const int64_t total = options.endSeconds >= 0 ? static_cast<int64_t>(options.endSeconds * fps + 0.5)
                                                : expectedFrames(fps);
  FILE* hashes = nullptr;
  if (!hashesPath.empty() && !(hashes = std::fopen(hashesPath.c_str(), "w")))
    return toolError("capture", "cannot write " + hashesPath);
  Progress progress(total, fps);
  const auto started = std::chrono::steady_clock::now();
  bool failed = false;
  options.readBack = !null;
  if (!picked.empty()) options.wanted = [&](int64_t n) { return picked.count(n) > 0; };
  CaptureResult result = runCapture(options, [&](const CapturedFrame& f) {
    progress.update(f.index + 1, f.scene);
    if (hashes && !f.rgbBottomUp.empty())
      std::fprintf(hashes, "%lld %016llx\n", static_cast<long long>(f.index),
                   static_cast<unsigned long long>(fnv1a(f.rgbBottomUp.data(), f.rgbBottomUp.size())));
    if (video) {
      if (!feed->pushSwap(*f.pixels) || !soundFeed->push(f.sound.data(), f.sound.size() * sizeof(int16_t))) {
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

  double encoderTail = 0, encoderCpu = 0;
  if (video) {
    const bool fed = feed->finish() && soundFeed->finish();
    if (!fed && !failed) failed = true, error = "ffmpeg stopped taking frames";
    const auto tailStart = std::chrono::steady_clock::now();
    const double childCpuBefore = childrenCpuSeconds();
    int rc = finishChild(&encoder);
    encoderCpu = childrenCpuSeconds() - childCpuBefore;
    encoderTail = secondsSince(tailStart);
    if (failed || rc != 0) {
      std::remove(out.c_str());
      return toolError("capture", error.empty() ? "ffmpeg failed encoding the capture" : error);
    }
  } else if (!framesDir.empty()) {
    if (failed) return toolError("capture", error);
    if (!writeWav((fs::path(framesDir) / "audio.wav").string(), result.audio, &error))
      return toolError("capture", error);
  }
  if (stats) {
    // Stages on the drawing side add up to its wall time; the encoder runs
    // beside them, so its CPU time overlaps theirs.
    const double total = secondsSince(started);
    std::fprintf(stderr, "time: %.2f s wall for %lld frames (%.1f frames/s)\n", total,
                 static_cast<long long>(result.frames), result.frames / std::max(total, 1e-9));
    auto line = [](const char* what, double seconds, const char* note) {
      std::fprintf(stderr, "  %-22s %8.2f s%s\n", what, seconds, note);
    };
    line("start-up", result.startUpSeconds, "  window, pictures, music");
    line("scenes and GL calls", result.sceneSeconds, "");
    line("read-back", result.readBackSeconds, "  includes waiting for the rasteriser");
    line("hand-off", result.sinkSeconds, video ? "  queueing frames and sound for the encoder" : "");
    line("swap", result.swapSeconds, "");
    if (video) {
      line("waiting for encoder", feed->waitSeconds(), "  part of hand-off");
      line("pipe writes", feed->writeSeconds(), "  on the feeding thread");
      line("encoder finishing", encoderTail, "  after the last frame");
      line("encoder CPU", encoderCpu, "  conversion and compression, beside the drawing");
    }
  }
  std::fprintf(stderr, "%lld frames at %s fps (%.2f s of demo)%s%s\n", static_cast<long long>(result.frames),
               rateText.c_str(), static_cast<double>(result.frames) / fps, video ? " -> " : "",
               video ? out.c_str() : "");
  return result.status == 0 ? 0 : 1;
}

ToolCommandRegistrar captureCommand(
    {"capture",
     "-o OUT.mp4 [--fps N] [--end SECONDS] [--size WxH] [--crf N | --lossless] [--frames DIR] [--hashes FILE] "
     "[--pick N,N,...] [--data FILE] [--null] [--stats]",
     "play the demo on a virtual clock into a video (H.264 + AAC via ffmpeg; --lossless: FFV1 + FLAC in "
     "Matroska), or PNG frames and a WAV, or a hash of each frame and of the sound",
     capture});

}  // namespace
