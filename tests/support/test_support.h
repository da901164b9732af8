// Helpers shared by the tests: temporary folders, running programs, small
// archives, and the shared fixtures folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/pack.h"

// A fresh folder under the system's temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  double seconds = 0;
};

// Runs a shell command line in `dir`, with extra environment assignments
// ("NAME=value"), capturing stdout and stderr.
RunResult runCommand(const std::string& commandLine, const std::string& dir = ".",
                     const std::vector<std::string>& env = {}, int timeoutSeconds = 600);

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);
std::vector<uint8_t> readFile(const std::string& path);

// Whether AddressSanitizer or UndefinedBehaviorSanitizer reported anything
// in a program's standard error.
bool sanitizerSpoke(const std::string& err);

// The shared fixtures folder, or "" when it is not there.
std::string sharedDir();

// The demo's complete generated archive (made by the build).
inline std::string demoArchive() { return KELVRA_TEST_DATA; }

// A short MP3 (a few seconds of tone), made with the soundtrack encoder.
const std::vector<uint8_t>& smallMp3();

// An MP3 of interleaved 16-bit samples at any rate LAME takes, mono or
// stereo; with `vbr`, variable bit rate with a LAME tag (so the decoder
// trims the encoder's delay and padding). Empty when LAME refuses.
std::vector<uint8_t> encodeTestMp3(const std::vector<int16_t>& pcm, int rate, int channels, bool vbr);

// A rising tone, different in each channel, so that any two places differ.
std::vector<int16_t> sweep(double seconds, int rate, int channels);

// The first `frames` stereo sample frames (interleaved: two values each) of
// the music in the demo's generated archive, decoded by libmpg123 as the demo
// decodes it. Fewer when the song is shorter; empty when it cannot be read.
std::vector<int16_t> demoMusicSamples(size_t frames);
