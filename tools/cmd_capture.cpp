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
#include "tools/lib/frame_args.h"
#include "tools/lib/outputs.h"
#include "tools/lib/png.h"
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

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) {
  interrupted = 1;
  stopCapture();
}

// Names for the intermediate files beside the output: hidden, and never
// shown to the user.
std::string scratchName(const std::string& out, const std::string& suffix) {
  const fs::path path(out);
  return (path.parent_path() / ("." + path.filename().string() + ".part" + std::to_string(getpid()) + suffix))
      .string();
}

cli::Parser captureParser() {
  cli::Parser p("kelvra-tool capture",
                "(-o OUT.mp4 | --frames DIR [--pick N,N,...] | --null) [--fps RATE] [--end TIME] [--data FILE]",
                "Play the demo on a virtual clock, frame-exact, into a video (H.264 and AAC through ffmpeg), or "
                "into PNG frames and a WAV.");
  p.option("output", 'o', "OUT.mp4", "the video to write (.mp4, .mkv or .mov)")
      .option("frames", 0, "DIR", "write frame_NNNNNN.png and audio.wav into DIR instead of a video")
      .option("pick", 0, "N,N,...", "with --frames: write only these frame numbers (0 is the first)")
      .flag("null", 0, "write nothing: play and time the capture only")
      .option("fps", 0, "RATE", "frames per second: a whole number, 29.97, 59.94, 23.976 or N/M", "60")
      .option("end", 0, "TIME", "stop at this demo time, seconds or M:SS (default: the demo's end)")
      .flag("force", 'f', "replace OUT.mp4, or write into a DIR that is not empty");
  declareData(p);
  p.note("An existing OUT.mp4, or a DIR that holds files, is never written over without --force. Ctrl-C stops "
         "the capture and still leaves a playable file; the status is then 130.");
  return p;
}

int capture(const cli::Parser& p) {
  CaptureOptions options;
  const std::string out = p.value("output"), framesDir = p.value("frames");
  const bool null = p.has("null"), force = p.has("force");
  const int outputs = (p.has("output") ? 1 : 0) + (p.has("frames") ? 1 : 0) + (null ? 1 : 0);
  if (outputs == 0) return p.usageError("give --output FILE, --frames DIR or --null");
  if (outputs > 1) return p.usageError("--output, --frames and --null are different outputs; give one");
  cli::Rational fps{60, 1};
  if (!p.rate("fps", &fps) || !p.time("end", cli::Zero::Refused, &options.endSeconds)) return cli::kUsage;
  const double length = demoLengthSeconds();
  if (options.endSeconds > length)
    return p.usageError("--end " + p.value("end") + " is after the demo's end (" + demoClock(length) + ")");
  options.fps = static_cast<int>(fps.num);
  options.fpsDen = static_cast<int>(fps.den);
  std::set<int64_t> picked;  // with --frames: only these frame numbers
  if (p.has("pick")) {
    if (framesDir.empty()) return p.usageError("--pick goes with --frames DIR");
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
  const bool video = !out.empty();
  if (video) {
    if (int rc = checkOutputPath(p, out, {{".mp4", ".mkv", ".mov"}, "a video", false}, force); rc != cli::kRun)
      return rc;
  } else if (!framesDir.empty()) {
    if (int rc = checkOutputFolder(p, framesDir, force); rc != cli::kRun) return rc;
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

  // Video goes to ffmpeg as raw frames, then gets the music in a second,
  // quick pass; an interrupted capture still ends as a playable file. Both
  // passes write scratch files that go on every path out.
  const std::string videoTmp = scratchName(out, ".video.mkv"), wavTmp = scratchName(out, ".audio.wav"),
                    muxTmp = scratchName(out, fs::path(out).extension().string());
  auto cleanUp = [&] {
    if (!video) return;
    std::remove(videoTmp.c_str());
    std::remove(wavTmp.c_str());
    std::remove(muxTmp.c_str());
  };
  ChildWithPipe encoder;
  if (video) {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", "800x600", "-framerate",
                                     fps.text(), "-i", "pipe:0", "-vf", "vflip", "-c:v", "libx264", "-preset",
                                     "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", safeArgument(videoTmp)};
    if (!spawnWithPipe(argv, &encoder, &error)) return toolError("capture", error);
  }

  // Kept through the music pass too: a second Ctrl-C must not leave the
  // scratch files behind.
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGPIPE, SIG_IGN);
  const int64_t total = options.endSeconds >= 0 ? static_cast<int64_t>(options.endSeconds * fps.value() + 0.5)
                                                : expectedFrames(fps.value());
  Progress progress(total, fps.value());
  bool failed = false;
  options.readBack = !null;
  if (!picked.empty()) options.wanted = [&](int64_t n) { return picked.count(n) > 0; };
  CaptureResult result = runCapture(options, [&](const CapturedFrame& f) {
    progress.update(f.index + 1, f.scene);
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

  if (video) {
    int rc = finishChild(&encoder);
    if (failed || rc != 0) {
      cleanUp();
      return toolError("capture", error.empty() ? "ffmpeg failed encoding the frames" : error);
    }
    if (result.frames == 0) {
      cleanUp();
      return toolError("capture", "no frame was captured; nothing written");
    }
    if (!writeWav(wavTmp, result.audio, &error)) {
      cleanUp();
      return toolError("capture", "cannot write the music for " + out);
    }
    rc = runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", safeArgument(videoTmp),
                     "-i", safeArgument(wavTmp), "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a",
                     "192k", "-movflags", "+faststart", safeArgument(muxTmp)});
    if (rc != 0 || std::rename(muxTmp.c_str(), out.c_str()) != 0) {
      cleanUp();
      return toolError("capture", rc != 0 ? "ffmpeg failed adding the music" : "cannot write " + out);
    }
    cleanUp();
  } else if (!framesDir.empty()) {
    if (failed) return toolError("capture", error);
    if (!writeWav((fs::path(framesDir) / "audio.wav").string(), result.audio, &error))
      return toolError("capture", error);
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
