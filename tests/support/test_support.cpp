// Test helpers; see test_support.h.
#include "tests/support/test_support.h"

#include <lame/lame.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "art/soundtrack.h"
#include "audio/music.h"
#include "platform/mp3.h"
#include "shell/demo.h"

// Every test program hosts the scenes and the music the way the demo does:
// a fatal error restores the display and shows its box through the platform.
namespace {
// Initializing this namespace-scope constant calls installShellServices during static
// initialization, before main, in each program that links this file; the comma operator makes the
// call yield true.
const bool kShellServicesInstalled = (installShellServices(), true);
}  // namespace

// mkdtemp fills in the XXXXXX in place, which is why the string's writable buffer is passed; a
// failure throws rather than leaving an empty path.
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelvra-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

// The error_code overload keeps a removal failure from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened yields an empty string.
static std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The script travels in an environment variable so sh expands it as one argument and its quotes
// need no escaping. exec puts timeout in the shell's place; timeout signals the program after
// timeoutSeconds and kills it 5 s later if it is still running. Output goes to files in a TempDir
// that is removed when this returns.
RunResult runCommand(const std::string& commandLine, const std::string& dir, const std::vector<std::string>& env,
                     int timeoutSeconds) {
  TempDir io;
  std::string script = "cd '" + dir + "' && ";
  for (const auto& e : env) script += "export " + e + "; ";
  script += "exec timeout -k 5 " + std::to_string(timeoutSeconds) + " " + commandLine;
  std::string full = "/bin/sh -c \"$KELVRA_RUN_SCRIPT\" >'" + io.file("out") + "' 2>'" + io.file("err") + "'";
  // The shell started by std::system inherits this process's environment, so the variable is set
  // before the call and removed after it.
  setenv("KELVRA_RUN_SCRIPT", script.c_str(), 1);
  auto t0 = std::chrono::steady_clock::now();
  int raw = std::system(full.c_str());
  auto t1 = std::chrono::steady_clock::now();
  unsetenv("KELVRA_RUN_SCRIPT");
  RunResult r;
  r.seconds = std::chrono::duration<double>(t1 - t0).count();
  // A status that is neither an exit nor a signal leaves the default -1.
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  r.out = slurp(io.file("out"));
  r.err = slurp(io.file("err"));
  return r;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::string s = slurp(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

bool sanitizerSpoke(const std::string& err) {
  return err.find("AddressSanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos ||
         err.find("LeakSanitizer") != std::string::npos;
}

std::string sharedDir() {
  struct stat st;
  return stat(KELVRA_SHARED_DIR, &st) == 0 ? KELVRA_SHARED_DIR : "";
}

// Built once, on first use, by the function-local static. The buffer holds 44100 frames a second
// times 2 seconds times 2 channels, and the loop writes a 440 Hz tone of amplitude 8000 to both
// channels of each frame.
const std::vector<uint8_t>& smallMp3() {
  static const std::vector<uint8_t> mp3 = [] {
    std::vector<int16_t> pcm(44100 * 2 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
      int16_t v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440.0 * i / 44100.0));
      pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    std::vector<uint8_t> out;
    std::string error;
    if (!encodeMp3(pcm, &out, &error)) throw std::runtime_error(error);
    return out;
  }();
  return mp3;
}

// The LAME handle is closed on every path after lame_init succeeds. A rejected parameter set or a
// negative encode result gives an empty vector.
std::vector<uint8_t> encodeTestMp3(const std::vector<int16_t>& pcm, int rate, int channels, bool vbr) {
  lame_global_flags* lame = lame_init();
  if (!lame) return {};
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_quality(lame, 7);
  if (vbr) {
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, 4);
    lame_set_bWriteVbrTag(lame, 1);
  } else {
    lame_set_brate(lame, 64);
    lame_set_bWriteVbrTag(lame, 0);
  }
  std::vector<uint8_t> out;
  if (lame_init_params(lame) >= 0) {
    const int frames = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
    // 1.25 times the frame count plus 7200 bytes is LAME's worst-case output size for one encode
    // call.
    std::vector<unsigned char> buf(static_cast<size_t>(frames) * 5 / 4 + 7200);
    std::vector<int16_t> samples(pcm);  // LAME's interleaved entry wants them writable
    const int room = static_cast<int>(buf.size());
    // In mono the same buffer goes in as both left and right, and a one-channel encoder reads only
    // the left.
    int got = channels == 1 ? lame_encode_buffer(lame, samples.data(), samples.data(), frames, buf.data(), room)
                            : lame_encode_buffer_interleaved(lame, samples.data(), frames, buf.data(), room);
    if (got >= 0) {
      out.assign(buf.begin(), buf.begin() + got);
      // The flush reuses buf only after the encoded bytes have been copied out of it.
      got = lame_encode_flush(lame, buf.data(), static_cast<int>(buf.size()));
      if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
      // The tag goes into the first frame, written ahead of the audio.
      if (vbr) {
        std::vector<unsigned char> tag(8192);
        size_t n = lame_get_lametag_frame(lame, tag.data(), tag.size());
        // The tag replaces the first n bytes only when the encoded stream is at least that long.
        if (n > 0 && n <= out.size()) std::copy(tag.begin(), tag.begin() + static_cast<long>(n), out.begin());
      }
    } else {
      out.clear();
    }
  }
  lame_close(lame);
  return out;
}

// The phase accumulates the instantaneous frequency, 200 Hz rising by 300 Hz each second, so the
// tone has no jumps. Channel c uses c + 1 times the phase, so the channels differ.
std::vector<int16_t> sweep(double seconds, int rate, int channels) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * 3.14159265358979 * (200.0 + 300.0 * t) / rate;
    for (int c = 0; c < channels; ++c)
      pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(9000 * std::sin(phase * (c + 1)));
  }
  return pcm;
}

// Looks up kMusicPath in the archive's directory and decodes only that entry. Any read or decode
// failure, or a track that is not stereo, gives an empty vector.
std::vector<int16_t> demoMusicSamples(size_t frames) {
  std::vector<PackEntryInfo> entries;
  std::string error;
  if (!readPackDirectory(demoArchive(), &entries, &error)) return {};
  for (const auto& e : entries) {
    if (e.name != kMusicPath) continue;
    std::vector<uint8_t> bytes;
    if (!readFileRange(demoArchive().c_str(), e.offset, e.size, &bytes, &error)) return {};
    Mp3Decoder mp3;
    if (!mp3.open(std::move(bytes)) || mp3.channels() != 2) return {};
    std::vector<int16_t> pcm(frames * 2);
    size_t got = 0;
    // read may return fewer bytes than asked, so the loop runs until the buffer is full or read
    // returns 0. Each byte count is converted to a count of 16-bit samples.
    while (got < pcm.size()) {
      size_t n = mp3.read(reinterpret_cast<uint8_t*>(pcm.data() + got), (pcm.size() - got) * sizeof(int16_t));
      if (n == 0) break;
      got += n / sizeof(int16_t);
    }
    pcm.resize(got);
    return pcm;
  }
  return {};
}
