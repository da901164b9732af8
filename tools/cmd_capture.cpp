// kelvra-tool capture: the whole demo to a video (or PNG frames and a WAV),
// frame-exact on a virtual clock. The options, the progress bar and the
// summary live here; a video's parts and their encoding are in
// tools/lib/video_capture.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>

#include "capture/capture.h"
#include "capture/process.h"
#include "cli/values.h"
#include "tools/command.h"
#include "tools/lib/forked_jobs.h"
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "tools/lib/png.h"
#include "tools/lib/video_capture.h"

namespace fs = std::filesystem;

namespace {

// Frames of a whole run at this rate: the scene durations plus one switching
// step per scene.
int64_t expectedFrames(double fps) { return static_cast<int64_t>(161.55 * fps) + 6; }

// Shows capture progress on standard error as a 30-character bar, with the frame count, demo
// seconds, scene name and an estimate of the time left.
class Progress {
 public:
  // isatty(2) is checked once, so the choice between redrawing in place and printing log lines
  // holds for the whole run.
  Progress(int64_t total, double fps)
      : total_(total), fps_(fps), start_(std::chrono::steady_clock::now()), tty_(isatty(2)) {}
  // On a terminal the bar redraws in place, five times a second; into a log
  // it is a line per tenth.
  void update(int64_t frame, int scene, bool force = false) {
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (!force) {
      // On a terminal an update is shown at most every 0.2 s. In a log one is shown only when the
      // frame enters a new tenth. For example, with total 1000 the step is 100, so frames 100, 200
      // and so on print. A total under 10 prints nothing unless forced, because total_ / 10 would
      // be zero.
      if (tty_ ? elapsed < shownAt_ + 0.2 : total_ < 10 || frame / (total_ / 10) <= tenth_) return;
      // A forced update skips this step, so it never delays the next regular update.
      shownAt_ = elapsed;
      if (total_ >= 10) tenth_ = frame / (total_ / 10);
    }
    // done is capped at 1 because the frame count can pass an estimated total, and it is 0 when
    // the total is 0.
    double done = total_ > 0 ? std::min(1.0, static_cast<double>(frame) / total_) : 0;
    // The time left is elapsed × remaining / done. For example, 30 s at a quarter done gives 90 s,
    // shown as 1:30.
    double eta = done > 0 ? elapsed * (1 - done) / done : 0;
    char bar[31];
    // filled is the number of '#' cells. Half done fills 15 of the 30 cells.
    int filled = static_cast<int>(done * 30);
    for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '-';
    bar[30] = 0;
    // On a terminal the line starts with \r and has no newline, so the next update writes over it.
    // In a log each update is its own line.
    std::fprintf(stderr, "%scapture [%s] %6lld/%lld frames %7.2f s  %-9s ETA %d:%02d %s", tty_ ? "\r" : "", bar,
                 static_cast<long long>(frame), static_cast<long long>(total_), static_cast<double>(frame) / fps_,
                 sceneName(scene), static_cast<int>(eta) / 60, static_cast<int>(eta) % 60, tty_ ? "" : "\n");
    std::fflush(stderr);
  }
  void finish() {
    // Ends the bar's line on a terminal, so later messages do not overwrite it.
    if (tty_) std::fprintf(stderr, "\n");
  }

 private:
  int64_t total_;
  double fps_;
  std::chrono::steady_clock::time_point start_;
  bool tty_;
  // Starting at -1 makes the first update on a terminal pass the 0.2 s test at once.
  double shownAt_ = -1;
  int64_t tenth_ = 0;
};

// Set only by onInterrupt. The video path reads it through request.interrupted, and the summary
// reads it to choose the status.
volatile std::sig_atomic_t interrupted = 0;
// Installed for SIGINT. It records the interrupt, stops an in-process capture, and passes the stop
// on to any forked parts.
void onInterrupt(int) {
  interrupted = 1;
  stopCapture();
  interruptForked();
}

// FNV-1a, 64 bits: enough to tell two captures' frames apart without
// writing pictures.
uint64_t fnv1a(const uint8_t* bytes, size_t size) {
  uint64_t h = 14695981039346656037ull;
  // Each byte is XORed in and then multiplied by the FNV prime. Because of this, order matters:
  // swapping two bytes changes the hash.
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

cli::Parser captureParser() {
  cli::Parser p("kelvra-tool capture",
                "(-o OUT.mp4 | --frames DIR [--pick N,N,...] | --hashes FILE | --null) [--fps RATE] [--end TIME] [--size WxH] "
                "[--crf N | --lossless] [--jobs N] [--stats] [--data FILE]",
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
      .option("jobs", 'j', "N", "for a video: draw in parts, N processes side by side, 1 to 64 (default: one per "
                                "CPU core, at most 8)")
      .flag("stats", 0, "print where the time went")
      .option("hashes", 0, "FILE", "write a hash of each frame read back, and of the sound, to FILE (.txt); alone "
                                   "or beside --frames")
      .flag("force", 'f', "replace OUT.mp4, or write into a DIR that is not empty");
  declareData(p);
  p.note("An existing OUT.mp4, or a DIR that holds files, is never written over without --force. Ctrl-C stops "
         "the capture and still leaves a playable file; the status is then 130.");
  return p;
}

// Checks every option first. Then it checks the output paths and the archive, and whether ffmpeg
// is on the PATH. Only then does it make the frames folder and install its signal handlers. After
// that it takes one of two paths: the video path, or the path for frames, hashes and --null. Both
// end with a summary and an exit status.
int capture(const cli::Parser& p) {
  CaptureOptions options;
  const std::string out = p.value("output"), framesDir = p.value("frames");
  const bool null = p.has("null"), force = p.has("force"), lossless = p.has("lossless"), stats = p.has("stats");
  const std::string hashesPath = p.value("hashes");
  const bool hashing = p.has("hashes");
  // --hashes is not counted here because it may go with --frames. On its own it still gives a run
  // that writes only hashes.
  const int outputs = (p.has("output") ? 1 : 0) + (p.has("frames") ? 1 : 0) + (null ? 1 : 0);
  if (outputs == 0 && !hashing) return p.usageError("give --output FILE, --frames DIR, --hashes FILE or --null");
  if (outputs > 1) return p.usageError("--output, --frames and --null are different outputs; give one");
  const bool video = p.has("output");
  if (hashing && (video || null)) return p.usageError("--hashes goes with --frames DIR or alone");
  cli::Rational fps{60, 1};
  // The || short-circuits, so after a bad --fps the --end option is never parsed.
  if (!p.rate("fps", &fps) || !p.time("end", cli::Zero::Refused, &options.endSeconds)) return cli::kUsage;
  const double length = demoLengthSeconds();
  if (options.endSeconds > length)
    return p.usageError("--end " + p.value("end") + " is after the demo's end (" + demoClock(length) + ")");
  options.fps = static_cast<int>(fps.num);
  options.fpsDen = static_cast<int>(fps.den);
  if (p.has("size")) {
    if (!p.size("size", &options.width, &options.height)) return cli::kUsage;
    // The even-sides rule applies only to a video. PNG frames and hashes accept odd sizes.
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
  // This check runs after --crf was parsed, so a bad --crf value is reported before the conflict
  // with --lossless.
  if (lossless && p.has("crf")) return p.usageError("--crf and --lossless exclude each other");
  if ((lossless || p.has("crf")) && !video)
    return p.usageError("--crf and --lossless choose the video's codec: they go with -o OUT");
  // The default is the number of online CPUs, clamped to 1 through 8. A sysconf failure returns
  // -1, which the clamp turns into 1.
  int jobs = static_cast<int>(std::clamp<long>(sysconf(_SC_NPROCESSORS_ONLN), 1, 8));
  if (p.has("jobs")) {
    int64_t value = 0;
    std::string why;
    if (!cli::parseInteger(p.value("jobs"), 1, 64, &value, &why))
      return p.usageError("--jobs wants 1 to 64, not '" + p.value("jobs") + "'");
    // The range is checked before the output kind, so an out-of-range --jobs is reported first
    // even when no video is asked for.
    if (!video) return p.usageError("--jobs goes with -o OUT");
    jobs = static_cast<int>(value);
  }
  std::set<int64_t> picked;  // with --frames: only these frame numbers
  if (p.has("pick")) {
    if (framesDir.empty() && !hashing) return p.usageError("--pick goes with --frames DIR or --hashes FILE");
    const std::string list = p.value("pick");
    // Each piece between commas goes to parseInteger, including the empty piece after a trailing
    // comma. The set drops repeats, so "3,10,3" picks frames 3 and 10.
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
    // With --lossless only .mkv is allowed, since FFV1 and FLAC are written into Matroska.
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
  // ffmpeg is looked up only for a video, and only after every other check has passed.
  if (video && !programOnPath("ffmpeg"))
    return toolError("capture", "ffmpeg not found: install it (apt-get install ffmpeg), or use --frames DIR to "
                                "write PNG frames and a WAV instead");
  std::string error;
  if (!framesDir.empty()) {
    std::error_code ec;
    fs::create_directories(framesDir, ec);
    if (ec) return toolError("capture", "cannot make " + framesDir + ": " + ec.message());
  }

  // Kept until the file is complete: a second Ctrl-C must not leave scratch
  // files behind.
  std::signal(SIGINT, onInterrupt);
  // Ignoring SIGPIPE turns a write to a closed pipe into a failed write instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // With --end set, the count is end × fps rounded to the nearest frame; 10 s at 29.97 gives 299.7
  // + 0.5, which is 300. Without it, the count comes from the expectedFrames estimate.
  const int64_t total = options.endSeconds >= 0 ? static_cast<int64_t>(options.endSeconds * fps.value() + 0.5)
                                                : expectedFrames(fps.value());
  Progress progress(total, fps.value());
  const auto started = std::chrono::steady_clock::now();
  auto line = [](const char* what, double seconds, const char* note) {
    std::fprintf(stderr, "  %-22s %8.2f s%s\n", what, seconds, note);
  };
  int64_t frames = 0;
  int status = 0;
  if (video) {
    VideoCaptureRequest request;
    request.options = options;
    request.fpsText = fps.text();
    request.fps = fps.value();
    request.frames = total;
    request.lossless = lossless;
    request.crf = crf;
    request.jobs = jobs;
    request.output = out;
    // Passed by pointer, so the video code sees an interrupt that arrives after the request was
    // built.
    request.interrupted = &interrupted;
    request.progress = [&](int64_t done, int scene) { progress.update(done, scene); };
    const VideoCaptureResult result = captureVideo(request);
    // The forced update draws the final count no matter how recently the bar was shown.
    progress.update(result.frames, 6, true);
    progress.finish();
    if (!result.ok) return toolError("capture", result.error);
    frames = result.frames;
    if (stats) {
      const VideoCaptureStats& s = result.stats;
      const double wall = secondsSince(started);
      std::fprintf(stderr, "time: %.2f s wall for %lld frames (%.1f frames/s), in %d part%s, %d at a time\n", wall,
                   static_cast<long long>(frames), frames / std::max(wall, 1e-9), s.parts, s.parts == 1 ? "" : "s",
                   std::min(jobs, s.parts));
      std::fprintf(stderr, "  each part is a process of its own; its stages are summed over the parts\n");
      line("start-up", s.startUp, "  window, pictures, fast-forward to the part");
      line("scenes and GL calls", s.scene, "");
      line("read-back", s.readBack, "  includes waiting for the rasteriser");
      line("hand-off", s.handOff, "  queueing frames for the encoder");
      line("swap", s.swap, "");
      line("waiting for encoder", s.waiting, "  part of hand-off");
      if (!lossless) line("conversion to 4:2:0", s.conversion, "  on the drawing thread, part of hand-off");
      line("pipe writes", s.pipeWrites, "  on the feeding thread");
      line("encoder CPU", s.encoderCpu, lossless ? "  conversion and compression, beside the drawing"
                                                  : "  compression, beside the drawing");
      line("sound", s.sound, "  its own process, beside the parts");
      line("joining", s.join, "  the parts and the sound into one file, after them");
    }
  } else {
    FILE* hashes = nullptr;
    if (hashing && !(hashes = std::fopen(hashesPath.c_str(), "w")))
      return toolError("capture", "cannot write " + hashesPath);
    bool failed = false;
    // --null turns read-back off, so the run plays and times the frames without reading any
    // pixels.
    options.readBack = !null;
    // The filter captures picked by reference, and it is installed only when --pick gave numbers.
    if (!picked.empty()) options.wanted = [&](int64_t n) { return picked.count(n) > 0; };
    // Returning false from the callback stops the capture. failed and error keep the PNG failure
    // until the hashes file has been finished.
    CaptureResult result = runCapture(options, [&](const CapturedFrame& f) {
      progress.update(f.index + 1, f.scene);
      // Only frames that carry pixels are hashed or written.
      if (hashes && !f.rgbBottomUp.empty())
        std::fprintf(hashes, "%lld %016llx\n", static_cast<long long>(f.index),
                     static_cast<unsigned long long>(fnv1a(f.rgbBottomUp.data(), f.rgbBottomUp.size())));
      if (!framesDir.empty() && !f.rgbBottomUp.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(f.index));
        // Rows are flipped because the read-back comes bottom-up and writePng is given the top row
        // first.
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
    frames = result.frames;
    status = result.status;
    if (hashes) {
      // The sound is hashed over its 16-bit samples as raw bytes, in the machine's own byte order.
      std::fprintf(hashes, "audio %016llx\n",
                   static_cast<unsigned long long>(fnv1a(reinterpret_cast<const uint8_t*>(result.audio.data()),
                                                         result.audio.size() * sizeof(int16_t))));
      // fclose is checked because a buffered write can first fail when the file is closed.
      if (std::fclose(hashes) != 0) return toolError("capture", "write failed: " + hashesPath);
    }
    if (!framesDir.empty()) {
      // A failed PNG write is reported before audio.wav is written, so no WAV follows a failure.
      if (failed) return toolError("capture", error);
      if (!writeWav((fs::path(framesDir) / "audio.wav").string(), result.audio, &error))
        return toolError("capture", error);
    }
    if (stats) {
      // The stages add up to the wall time.
      const double wall = secondsSince(started);
      std::fprintf(stderr, "time: %.2f s wall for %lld frames (%.1f frames/s)\n", wall,
                   static_cast<long long>(frames), frames / std::max(wall, 1e-9));
      line("start-up", result.startUpSeconds, "  window, pictures, music");
      line("scenes and GL calls", result.sceneSeconds, "");
      line("read-back", result.readBackSeconds, "  includes waiting for the rasteriser");
      line("hand-off", result.sinkSeconds, "");
      line("swap", result.swapSeconds, "");
    }
  }
  // The default SIGINT action comes back only after the video or frames are complete.
  std::signal(SIGINT, SIG_DFL);
  const double seconds = static_cast<double>(frames) / fps.value();
  const std::string where = video ? " -> " + out : !framesDir.empty() ? " -> " + framesDir : "";
  // An interrupted run still prints how far it got, then exits with cli::kInterrupted.
  if (interrupted) {
    std::fprintf(stderr, "interrupted: %lld frames at %s fps, %s of the demo's %s%s\n",
                 static_cast<long long>(frames), fps.text().c_str(), demoClock(seconds).c_str(),
                 demoClock(length).c_str(), where.c_str());
    return cli::kInterrupted;
  }
  std::fprintf(stderr, "%lld frames at %s fps (%.2f s of demo)%s\n", static_cast<long long>(frames),
               fps.text().c_str(), seconds, where.c_str());
  // Any nonzero status from runCapture becomes 1. The video path leaves status at 0.
  return status == 0 ? 0 : 1;
}

// Registered in the same way as the archive commands, by a registrar built at static
// initialisation.
ToolCommandRegistrar captureCommand({"capture", "play the demo on a virtual clock into a video, or PNG frames and a "
                                     "WAV", captureParser, capture});

}  // namespace
