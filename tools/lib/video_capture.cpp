// A capture to a video file, drawn in parts side by side; see video_capture.h.
#include "tools/lib/video_capture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

#include "capture/encoder_feed.h"
#include "capture/process.h"
#include "capture/yuv420.h"
#include "tools/lib/forked_jobs.h"
#include "tools/lib/outputs.h"

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system seconds of the children waited for so far.
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Scratch files live beside the output under hidden names (the final
// rename stays on one file system); all go once the capture ends.
std::string scratchName(const std::string& out, const std::string& what) {
  const fs::path path(out);
  return (path.parent_path() / ("." + path.filename().string() + ".part" + std::to_string(getpid()) + "." + what))
      .string();
}

// The encoder's CPU comes out of the cores that draw, so the default spends
// little of it: H.264 at CRF 21 with x264's ultrafast analysis plus CABAC
// and three B-frames, on one thread. On the demo that is the PSNR of
// veryfast at CRF 18 (45.0 against 45.1 dB) for half its encoder time, in a
// file a third bigger; x264's frame threads cost a third more CPU for
// nothing here. The frames come as 4:2:0, made by the capture (BT.601,
// studio range, tagged as such): ffmpeg's own conversion was a fifth of the
// encoder's time, and the pipe then carries half the bytes of RGB.
// --lossless keeps masters as FFV1 (RGB, exact). A part is MP4 or NUT: the
// containers ffmpeg's concat reader joins without a gap or a repeat at the
// seams (B-frames included).
std::vector<std::string> partEncoder(const VideoCaptureRequest& rq, const std::string& size, const std::string& file) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-probesize", "32",
                                   "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format",
                                   rq.lossless ? "rgb24" : "yuv420p", "-video_size", size, "-framerate", rq.fpsText,
                                   "-i", "pipe:0"};
  const std::vector<std::string> codec =
      rq.lossless ? std::vector<std::string>{"-vf", "vflip", "-c:v", "ffv1", "-level", "3", "-slices", "4",
                                             "-slicecrc", "1", "-pix_fmt", "bgr0", "-f", "nut"}
                  : std::vector<std::string>{"-c:v", "libx264", "-preset", "ultrafast", "-x264-params",
                                             "cabac=1:bframes=3:b-adapt=0:threads=1", "-crf", std::to_string(rq.crf),
                                             "-colorspace", "smpte170m", "-color_range", "tv", "-f", "mp4"};
  argv.insert(argv.end(), codec.begin(), codec.end());
  argv.push_back(safeArgument(file));
  return argv;
}

// The sound's AAC uses FFmpeg's fast coder, which at 192 kb/s is as good as
// the default one for half its time; masters get FLAC.
std::vector<std::string> soundEncoder(const VideoCaptureRequest& rq, const std::string& file) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "s16le", "-ar",
                                   "44100", "-ac", "2", "-i", "pipe:0"};
  const std::vector<std::string> codec =
      rq.lossless ? std::vector<std::string>{"-c:a", "flac", "-f", "flac"}
                  : std::vector<std::string>{"-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k", "-f", "mp4"};
  argv.insert(argv.end(), codec.begin(), codec.end());
  argv.push_back(safeArgument(file));
  return argv;
}

// A part's stage times, in the order its report line gives them.
constexpr double VideoCaptureStats::*kPartTimes[] = {
    &VideoCaptureStats::startUp, &VideoCaptureStats::scene,      &VideoCaptureStats::readBack,
    &VideoCaptureStats::handOff, &VideoCaptureStats::swap,       &VideoCaptureStats::waiting,
    &VideoCaptureStats::conversion, &VideoCaptureStats::pipeWrites, &VideoCaptureStats::encoderCpu};

volatile std::sig_atomic_t g_partStopped = 0;
void onPartInterrupt(int) { g_partStopped = 1; }

// In a part's process: draws frames [part.from, part.to) and encodes them
// to `file`. Reports "f DONE SCENE" as it goes, then "n FRAMES" and "t ..."
// (its stage times), or "e WHY" before failing.
int drawPart(const VideoCaptureRequest& rq, const CapturePart& part, const std::string& file, int report) {
  std::signal(SIGINT, onPartInterrupt);
  // A Ctrl-C that came between the fork and the line above reached the
  // parent's handler, in this process's copy of it.
  if (rq.interrupted && *rq.interrupted) g_partStopped = 1;
  std::signal(SIGPIPE, SIG_IGN);
  CaptureOptions options = rq.options;
  options.audio = false;
  options.fastForward = true;
  options.readBack = true;
  options.rgba = !rq.lossless;
  const int64_t from = part.from;
  options.wanted = [from](int64_t n) { return n >= from; };
  if (part.to >= 0) options.endFrame = part.to;
  const int width = options.width > 0 ? options.width : 800, height = options.height > 0 ? options.height : 600;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string error;
  ChildWithPipe encoder;
  if (!spawnWithPipe(partEncoder(rq, size, file), &encoder, &error)) {
    reportLine(report, "e " + error);
    return 1;
  }
  // Drawing is the critical path: llvmpipe's threads meet at the end of every
  // frame, so an encoder that takes one of their cores stalls the whole
  // frame. At a lower priority the encoder works in what the drawing leaves
  // (with a deeper queue to ride it out). ffmpeg has not started its threads
  // yet (it waits for our first bytes), and they inherit this.
  errno = 0;
  const int ours = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(encoder.pid), std::min(ours + 10, 19));
  // About 64 MiB of frames in the queue: 16 at 800 x 600, 5 at 4K.
  const size_t pixels = static_cast<size_t>(width) * height;
  const size_t frameBytes = rq.lossless ? pixels * 3 : pixels * 3 / 2;
  EncoderFeed feed(std::exchange(encoder.in, -1), std::clamp<size_t>((size_t{64} << 20) / frameBytes, 4, 16));
  std::vector<uint8_t> yuv;
  double conversion = 0;
  bool failed = false;
  int64_t drawn = 0;
  CaptureResult result = runCapture(options, [&](const CapturedFrame& f) {
    // Stopped here rather than in the handler: a Ctrl-C during start-up,
    // before the demo's first frame, counts too.
    if (g_partStopped) return false;
    if (f.index < from) return true;  // fast-forward: no pixels
    std::vector<uint8_t>* frame = f.pixels;
    if (!rq.lossless) {
      // Straight after the read-back, while its pixels are still in this
      // core's cache: there the conversion costs a third of what it does on
      // another thread.
      const auto start = std::chrono::steady_clock::now();
      if (f.pixels->size() != static_cast<size_t>(f.width) * f.height * 4) {
        error = "a frame could not be converted for the encoder";
        return !(failed = true);
      }
      rgbaBottomUpToYuv420(f.pixels->data(), f.width, f.height, yuv);
      conversion += secondsSince(start);
      frame = &yuv;
    }
    if (!feed.pushSwap(*frame)) {
      error = "ffmpeg stopped taking frames";
      return !(failed = true);
    }
    if (++drawn % 15 == 0) reportLine(report, "f " + std::to_string(drawn) + " " + std::to_string(f.scene));
    return true;
  });
  if (!feed.finish() && !failed) failed = true, error = "ffmpeg stopped taking frames";
  const double cpuBefore = childrenCpuSeconds();
  const int rc = finishChild(&encoder);
  const double encoderCpu = childrenCpuSeconds() - cpuBefore;
  if (result.status != 0 && !failed)
    failed = true, error = "the demo ended with status " + std::to_string(result.status);
  if (drawn == 0 && !failed) {
    // The demo ended before this part began (or it was stopped first): a
    // part with no frames, which the join leaves out.
    std::remove(file.c_str());
    reportLine(report, "n 0");
    return 0;
  }
  if (failed || rc != 0) {
    reportLine(report, "e " + (error.empty() ? std::string("ffmpeg failed encoding the capture") : error));
    return 1;
  }
  VideoCaptureStats times;
  times.startUp = result.startUpSeconds, times.scene = result.sceneSeconds, times.readBack = result.readBackSeconds;
  times.handOff = result.sinkSeconds, times.swap = result.swapSeconds, times.waiting = feed.waitSeconds();
  times.conversion = conversion, times.pipeWrites = feed.writeSeconds(), times.encoderCpu = encoderCpu;
  std::ostringstream t;
  t << "t";
  for (double VideoCaptureStats::*time : kPartTimes) t << ' ' << times.*time;
  reportLine(report, t.str());
  reportLine(report, "n " + std::to_string(drawn));
  return 0;
}

// In the sound's process: plays the run without drawing and encodes the
// frames' share of the music to `file`. A Ctrl-C leaves it be: it is short,
// and the join cuts it to the frames kept.
int encodeSound(const VideoCaptureRequest& rq, const std::string& file, int report) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  const auto start = std::chrono::steady_clock::now();
  CaptureOptions options = rq.options;
  options.audio = true;
  options.fastForward = true;
  options.readBack = true;
  options.wanted = [](int64_t) { return false; };
  CaptureResult result = runCapture(options, nullptr);
  std::string error;
  ChildWithPipe encoder;
  if (!spawnWithPipe(soundEncoder(rq, file), &encoder, &error)) {
    reportLine(report, "e " + error);
    return 1;
  }
  EncoderFeed feed(std::exchange(encoder.in, -1), 1);
  const bool written = feed.push(result.audio.data(), result.audio.size() * sizeof(int16_t)) && feed.finish();
  if (finishChild(&encoder) != 0 || !written) {
    reportLine(report, "e ffmpeg failed encoding the sound");
    return 1;
  }
  reportLine(report, "n " + std::to_string(result.frames));
  reportLine(report, "w " + std::to_string(secondsSince(start)));
  return 0;
}

}  // namespace

std::vector<CapturePart> planParts(int64_t frames, int jobs, int64_t minFrames) {
  if (jobs <= 1 || frames <= minFrames) return {CapturePart{0, -1}};
  std::vector<CapturePart> parts;
  int64_t from = 0;
  while (frames - from > 0) {
    const int64_t left = frames - from;
    int64_t size = std::max(minFrames, (left + 2 * jobs - 1) / (2 * jobs));
    if (left - size < minFrames) size = left;
    parts.push_back({from, from + size});
    from += size;
  }
  parts.back().to = -1;
  return parts;
}

std::string concatListLine(const std::string& file) {
  // Inside single quotes only ' itself is special; it closes, is escaped,
  // and reopens.
  std::string quoted = "file '";
  for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

VideoCaptureResult captureVideo(const VideoCaptureRequest& rq) {
  VideoCaptureResult out;
  const int64_t minFrames = static_cast<int64_t>(rq.fps * 10);
  const std::vector<CapturePart> parts = planParts(rq.frames, rq.jobs, minFrames);
  const std::string partExtension = rq.lossless ? "nut" : "mp4";
  std::vector<std::string> partFiles;
  for (size_t i = 0; i < parts.size(); ++i)
    partFiles.push_back(scratchName(rq.output, std::to_string(i) + "." + partExtension));
  const std::string soundFile = scratchName(rq.output, rq.lossless ? "sound.flac" : "sound.m4a");
  const std::string listFile = scratchName(rq.output, "list.txt");
  const std::string joined = scratchName(rq.output, "joined" + fs::path(rq.output).extension().string());
  auto cleanUp = [&] {
    for (const std::string& f : partFiles) std::remove(f.c_str());
    for (const std::string& f : {soundFile, listFile, joined}) std::remove(f.c_str());
  };

  // The sound first: it is short, and ready long before the last part.
  std::vector<ForkedBody> jobs;
  jobs.push_back([&](int report) { return encodeSound(rq, soundFile, report); });
  for (size_t i = 0; i < parts.size(); ++i)
    jobs.push_back([&, i](int report) { return drawPart(rq, parts[i], partFiles[i], report); });
  std::vector<int64_t> done(jobs.size(), 0), kept(jobs.size(), -1);
  auto onLine = [&](size_t job, const std::string& line) {
    std::istringstream in(line.size() > 2 ? line.substr(2) : std::string());
    switch (line.empty() ? ' ' : line[0]) {
      case 'f': {
        int64_t n = 0;
        int scene = 0;
        in >> n >> scene;
        done[job] = n;
        int64_t total = 0;
        for (size_t j = 1; j < done.size(); ++j) total += done[j];
        if (rq.progress) rq.progress(total, scene);
        break;
      }
      case 'n':
        in >> kept[job];
        if (job > 0) done[job] = std::max<int64_t>(kept[job], 0);
        break;
      case 'w':
        in >> out.stats.sound;
        break;
      case 't':
        for (double VideoCaptureStats::*time : kPartTimes) {
          double seconds = 0;
          in >> seconds;
          out.stats.*time += seconds;
        }
        break;
      case 'e':
        if (out.error.empty()) out.error = line.substr(2);
        break;
      default:
        break;
    }
  };
  std::vector<int> status = runForked(jobs, std::max(1, rq.jobs), onLine,
                                      [&] { return rq.interrupted && *rq.interrupted; });

  // The file holds the parts in order up to the first one that is missing
  // or was stopped short (a Ctrl-C), that one included.
  bool failed = status[0] != 0;
  std::vector<std::string> joinedParts;
  for (size_t i = 0; i < parts.size() && !failed; ++i) {
    const size_t job = i + 1;
    if (status[job] != 0) {
      failed = status[job] != -1 || !(rq.interrupted && *rq.interrupted);
      break;
    }
    if (kept[job] > 0) {
      joinedParts.push_back(partFiles[i]);
      out.frames += kept[job];
    }
    const int64_t planned = parts[i].to < 0 ? -1 : parts[i].to - parts[i].from;
    if (planned >= 0 && kept[job] < planned) break;
  }
  if (failed) {
    cleanUp();
    if (out.error.empty()) out.error = "a part of the capture failed";
    return out;
  }
  if (out.frames == 0) {
    cleanUp();
    out.error = "no frame was captured; nothing written";
    return out;
  }

  const auto joinStart = std::chrono::steady_clock::now();
  {
    FILE* list = std::fopen(listFile.c_str(), "w");
    bool ok = list != nullptr;
    for (const std::string& f : joinedParts)
      if (ok) ok = std::fprintf(list, "%s\n", concatListLine(fs::path(f).filename().string()).c_str()) > 0;
    if (list) ok = std::fclose(list) == 0 && ok;
    if (!ok) {
      cleanUp();
      out.error = "cannot write " + listFile;
      return out;
    }
  }
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "concat", "-safe",
                                   "0", "-i", safeArgument(listFile), "-i", safeArgument(soundFile), "-map", "0:v",
                                   "-map", "1:a", "-c", "copy"};
  const int64_t planned = rq.frames;
  if (out.frames < planned) {
    // A stopped capture: the sound runs on to the planned end, so it is cut
    // where the pictures stop.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", static_cast<double>(out.frames) / rq.fps);
    argv.insert(argv.end(), {"-t", seconds});
  }
  if (rq.lossless)
    argv.insert(argv.end(), {"-f", "matroska"});
  else
    argv.insert(argv.end(), {"-movflags", "+faststart"});
  argv.push_back(safeArgument(joined));
  const int rc = runProgram(argv);
  out.stats.join = secondsSince(joinStart);
  if (rc != 0) {
    cleanUp();
    out.error = "ffmpeg failed joining the capture's parts";
    return out;
  }
  if (std::rename(joined.c_str(), rq.output.c_str()) != 0) {
    out.error = "cannot write " + rq.output + ": " + std::strerror(errno);
    cleanUp();
    return out;
  }
  cleanUp();
  out.stats.parts = static_cast<int>(parts.size());
  out.ok = true;
  return out;
}
