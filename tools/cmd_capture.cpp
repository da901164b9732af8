// kelvra-tool capture: the whole demo to a video (or PNG frames and a WAV),
// frame-exact on a virtual clock.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "tools/command.h"
#include "capture/capture.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "tools/lib/png.h"
#include "capture/encoder_feed.h"
#include "cli/values.h"
#include "capture/process.h"
#include "capture/yuv420.h"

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

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) {
  interrupted = 1;
  stopCapture();
}

// FNV-1a, 64 bits: enough to tell two captures' frames apart without
// writing pictures.
uint64_t fnv1a(const uint8_t* bytes, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// The name ffmpeg writes to until the video is complete: hidden, beside the
// output, and never shown to the user.
std::string partialName(const std::string& out) {
  const fs::path path(out);
  return (path.parent_path() / ("." + path.filename().string() + ".part" + std::to_string(getpid()) +
                                path.extension().string()))
      .string();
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

cli::Parser captureParser() {
  cli::Parser p("kelvra-tool capture",
                "(-o OUT.mp4 | --frames DIR [--pick N,N,...] | --hashes FILE | --null) [--fps RATE] [--end TIME] [--size WxH] "
                "[--crf N | --lossless] [--stats] [--data FILE]",
                "Play the demo on a virtual clock, frame-exact, into a video (H.264 and AAC through ffmpeg; with "
                "--lossless FFV1 and FLAC in Matroska), or into PNG frames and a WAV.");
  p.option("output", 'o', "OUT.mp4", "the video to write (.mp4, .mkv or .mov)")
      .option("frames", 0, "DIR", "write frame_NNNNNN.png and audio.wav into DIR instead of a video")
      .option("pick", 0, "N,N,...", "with --frames: write only these frame numbers (0 is the first)")
      .flag("null", 0, "write nothing: play and time the capture only")
      .option("fps", 0, "RATE", "frames per second: a whole number, 29.97, 59.94, 23.976 or N/M", "60")
      .option("end", 0, "TIME", "stop at this demo time, seconds or M:SS (default: the demo's end)")
      .option("size", 0, "WxH", "draw at this size, 4:3 between black bars; 16x16 to 8192x8192, even sides for a "
                                "video (default: 800x600)")
      .option("crf", 0, "N", "H.264 quality, 0 (best) to 51", "21")
      .flag("lossless", 0, "FFV1 (exact RGB) and FLAC in Matroska; name the output .mkv")
      .flag("stats", 0, "print where the time went")
      .option("hashes", 0, "FILE", "write a hash of each frame read back, and of the sound, to FILE (.txt); alone "
                                   "or beside --frames")
      .flag("force", 'f', "replace OUT.mp4, or write into a DIR that is not empty");
  declareData(p);
  p.note("An existing OUT.mp4, or a DIR that holds files, is never written over without --force. Ctrl-C stops "
         "the capture and still leaves a playable file; the status is then 130.");
  return p;
}

int capture(const cli::Parser& p) {
  CaptureOptions options;
  const std::string out = p.value("output"), framesDir = p.value("frames");
  const bool null = p.has("null"), force = p.has("force"), lossless = p.has("lossless"), stats = p.has("stats");
  const std::string hashesPath = p.value("hashes");
  const bool hashing = p.has("hashes");
  const int outputs = (p.has("output") ? 1 : 0) + (p.has("frames") ? 1 : 0) + (null ? 1 : 0);
  if (outputs == 0 && !hashing) return p.usageError("give --output FILE, --frames DIR, --hashes FILE or --null");
  if (outputs > 1) return p.usageError("--output, --frames and --null are different outputs; give one");
  const bool video = p.has("output");
  if (hashing && (video || null)) return p.usageError("--hashes goes with --frames DIR or alone");
  cli::Rational fps{60, 1};
  if (!p.rate("fps", &fps) || !p.time("end", cli::Zero::Refused, &options.endSeconds)) return cli::kUsage;
  const double length = demoLengthSeconds();
  if (options.endSeconds > length)
    return p.usageError("--end " + p.value("end") + " is after the demo's end (" + demoClock(length) + ")");
  options.fps = static_cast<int>(fps.num);
  options.fpsDen = static_cast<int>(fps.den);
  if (p.has("size")) {
    if (!p.size("size", &options.width, &options.height)) return cli::kUsage;
    if (options.width > 8192 || options.height > 8192 || options.width < 16 || options.height < 16 ||
        (video && (options.width % 2 || options.height % 2)))
      return p.usageError("--size wants 16x16 to 8192x8192, even sides for a video");
  }
  int crf = 21;
  if (p.has("crf")) {
    int64_t value = 0;
    std::string why;
    if (!cli::parseInteger(p.value("crf"), 0, 51, &value, &why))
      return p.usageError("--crf wants 0 to 51, not '" + p.value("crf") + "'");
    crf = static_cast<int>(value);
  }
  if (lossless && p.has("crf")) return p.usageError("--crf and --lossless exclude each other");
  if ((lossless || p.has("crf")) && !video)
    return p.usageError("--crf and --lossless choose the video's codec: they go with -o OUT");
  std::set<int64_t> picked;  // with --frames: only these frame numbers
  if (p.has("pick")) {
    if (framesDir.empty() && !hashing) return p.usageError("--pick goes with --frames DIR or --hashes FILE");
    const std::string list = p.value("pick");
    for (size_t at = 0, comma; at <= list.size(); at = comma + 1) {
      comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      int64_t n = 0;
      std::string why;
      if (!cli::parseInteger(list.substr(at, comma - at), 0, 100000000, &n, &why))
        return p.usageError("--pick: " + why);
      picked.insert(n);
    }
  }
  options.data = p.value("data");
  if (video) {
    const OutputRule rule = lossless ? OutputRule{{".mkv"}, "Matroska with --lossless", false}
                                     : OutputRule{{".mp4", ".mkv", ".mov"}, "a video", false};
    if (int rc = checkOutputPath(p, out, rule, force); rc != cli::kRun) return rc;
  } else if (!framesDir.empty()) {
    if (int rc = checkOutputFolder(p, framesDir, force); rc != cli::kRun) return rc;
  }
  if (hashing) {
    if (int rc = checkOutputPath(p, hashesPath, {{".txt"}, "a text file", false}, force); rc != cli::kRun) return rc;
  }
  if (int rc = checkArchivePath(p, options.data); rc != cli::kRun) return rc;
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
  // file. The encoder's CPU comes out of the same two cores that draw, so
  // the default spends little of it: H.264 at CRF 21 with x264's ultrafast
  // analysis plus CABAC and three B-frames, on one thread. On the demo that
  // is the PSNR of veryfast at CRF 18 (45.0 against 45.1 dB) for half its
  // encoder time, in a file a third bigger; x264's frame threads cost a
  // third more CPU for nothing here, as the drawing never waits for the
  // encoder. The sound's AAC uses FFmpeg's fast coder, which at 192 kb/s is
  // as good as the default one for half its time. --lossless keeps masters
  // as FFV1 (RGB, exact) with FLAC.
  // For H.264 the frames are read back as RGBA and turned into 4:2:0 by the
  // capture (BT.601, studio range, tagged as such): ffmpeg's own conversion
  // was a fifth of the encoder's time, on one thread, and the pipe then
  // carries half the bytes of RGB.
  // ffmpeg writes under a scratch name, renamed to the output once complete:
  // a failed capture leaves neither a broken file nor an older one damaged.
  const std::string partial = video ? partialName(out) : "";
  ChildWithPipe encoder;
  // The frame in 4:2:0, made on the drawing thread.
  std::vector<uint8_t> yuv;
  double convertSeconds = 0;
  std::unique_ptr<EncoderFeed> feed, soundFeed;
  const std::string videoSize = options.width > 0
                                    ? std::to_string(options.width) + "x" + std::to_string(options.height)
                                    : std::string("800x600");
  options.rgba = video && !lossless;
  if (video) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     // Raw inputs need no probing; probing one pipe while the
                                     // other fills would stall both ends.
                                     "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo",
                                     "-pixel_format", lossless ? "rgb24" : "yuv420p", "-video_size", videoSize,
                                     "-framerate", fps.text(), "-i", "pipe:0", "-probesize", "32",
                                     "-analyzeduration", "0", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i",
                                     "pipe:3", "-map", "0:v", "-map", "1:a"};
    const std::vector<std::string> codec =
        lossless ? std::vector<std::string>{"-vf", "vflip", "-c:v", "ffv1", "-level", "3", "-slices", "4",
                                            "-slicecrc", "1", "-pix_fmt", "bgr0", "-c:a", "flac", "-f",
                                            "matroska"}
                 : std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast", "-x264-params",
                                            "cabac=1:bframes=3:b-adapt=0:threads=1",
                                            "-crf", std::to_string(crf), "-colorspace", "smpte170m", "-color_range",
                                            "tv", "-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k", "-movflags",
                                            "+faststart"};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(safeArgument(partial));
    if (!spawnWithPipe(argv, &encoder, &error, true)) return toolError("capture", error);
    // The drawing is the capture's critical path: llvmpipe's rasteriser
    // threads meet at the end of every frame, so an encoder thread that takes
    // one of their cores stalls the whole frame. At a lower priority the
    // encoder works in what the drawing leaves (with a deeper queue to ride
    // it out), which measured 6% less wall time for the same CPU. ffmpeg has
    // not started its threads yet (it waits for our first bytes), and they
    // inherit this.
    errno = 0;
    const int ours = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(encoder.pid), std::min(ours + 10, 19));
    // About 64 MiB of frames in the queue: 16 at 800 x 600, 5 at 4K.
    const size_t pixels = static_cast<size_t>(options.width > 0 ? options.width : 800) *
                          (options.height > 0 ? options.height : 600);
    const size_t frameBytes = lossless ? pixels * 3 : pixels * 3 / 2;
    const size_t depth = std::clamp<size_t>((size_t{64} << 20) / frameBytes, 4, 16);
    feed = std::make_unique<EncoderFeed>(std::exchange(encoder.in, -1), depth);
    // The sound runs ahead of the pictures by the encoder's delay; a deep
    // queue keeps the demo from ever waiting on it.
    soundFeed = std::make_unique<EncoderFeed>(std::exchange(encoder.extra, -1), 1024);
  }

  // Kept until the file is complete: a second Ctrl-C must not leave the
  // scratch file behind.
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGPIPE, SIG_IGN);
  const int64_t total = options.endSeconds >= 0 ? static_cast<int64_t>(options.endSeconds * fps.value() + 0.5)
                                                : expectedFrames(fps.value());
  FILE* hashes = nullptr;
  if (hashing && !(hashes = std::fopen(hashesPath.c_str(), "w"))) return toolError("capture", "cannot write " + hashesPath);
  Progress progress(total, fps.value());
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
      std::vector<uint8_t>* frame = f.pixels;
      if (!lossless) {
        // Straight after the read-back, while its pixels are still in this
        // core's cache: there the conversion costs a third of what it does
        // on another thread.
        const auto convertStart = std::chrono::steady_clock::now();
        if (f.pixels->size() != static_cast<size_t>(f.width) * f.height * 4) {
          error = "a frame could not be converted for the encoder";
          failed = true;
          return false;
        }
        rgbaBottomUpToYuv420(f.pixels->data(), f.width, f.height, yuv);
        convertSeconds += secondsSince(convertStart);
        frame = &yuv;
      }
      if (!feed->pushSwap(*frame) || !soundFeed->push(f.sound.data(), f.sound.size() * sizeof(int16_t))) {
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
  if (hashes) {
    std::fprintf(hashes, "audio %016llx\n",
                 static_cast<unsigned long long>(fnv1a(reinterpret_cast<const uint8_t*>(result.audio.data()),
                                                       result.audio.size() * sizeof(int16_t))));
    if (std::fclose(hashes) != 0) return toolError("capture", "write failed: " + hashesPath);
  }

  double encoderTail = 0, encoderCpu = 0;
  if (video) {
    // ffmpeg reads the sound to its end before the last pictures: both
    // streams end together, or the capture never finishes.
    const bool fed = EncoderFeed::finishAll({feed.get(), soundFeed.get()});
    if (!fed && !failed) failed = true, error = "ffmpeg stopped taking frames";
    const auto tailStart = std::chrono::steady_clock::now();
    const double childCpuBefore = childrenCpuSeconds();
    int rc = finishChild(&encoder);
    encoderCpu = childrenCpuSeconds() - childCpuBefore;
    encoderTail = secondsSince(tailStart);
    if (!failed && rc == 0 && result.frames == 0) failed = true, error = "no frame was captured; nothing written";
    if (failed || rc != 0) {
      std::remove(partial.c_str());
      return toolError("capture", error.empty() ? "ffmpeg failed encoding the capture" : error);
    }
    if (std::rename(partial.c_str(), out.c_str()) != 0) {
      error = "cannot write " + out + ": " + std::strerror(errno);
      std::remove(partial.c_str());
      return toolError("capture", error);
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
      if (!lossless) line("conversion to 4:2:0", convertSeconds, "  on the drawing thread, part of hand-off");
      line("pipe writes", feed->writeSeconds(), "  on the feeding thread");
      line("encoder finishing", encoderTail, "  after the last frame");
      line("encoder CPU", encoderCpu, lossless ? "  conversion and compression, beside the drawing"
                                               : "  compression, beside the drawing");
    }
  }
  std::signal(SIGINT, SIG_DFL);
  const double seconds = static_cast<double>(result.frames) / fps.value();
  const std::string where = video ? " -> " + out : !framesDir.empty() ? " -> " + framesDir : "";
  if (interrupted) {
    std::fprintf(stderr, "interrupted: %lld frames at %s fps, %s of the demo's %s%s\n",
                 static_cast<long long>(result.frames), fps.text().c_str(), demoClock(seconds).c_str(),
                 demoClock(length).c_str(), where.c_str());
    return cli::kInterrupted;
  }
  std::fprintf(stderr, "%lld frames at %s fps (%.2f s of demo)%s\n", static_cast<long long>(result.frames),
               fps.text().c_str(), seconds, where.c_str());
  return result.status == 0 ? 0 : 1;
}

ToolCommandRegistrar captureCommand({"capture", "play the demo on a virtual clock into a video, or PNG frames and a "
                                     "WAV", captureParser, capture});

}  // namespace
