// The demo's music, synthesised by our own code and encoded as MP3 with
// LAME. Deterministic: the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSoundtrackRate = 44100;
constexpr double kSoundtrackSeconds = 162.0;
// Where the music changes section: the scene boundaries of the demo.
constexpr double kSoundtrackSections[] = {0.0, 26.0, 69.25, 98.15, 122.15, 146.55};

// Interleaved stereo 16-bit samples of `seconds` of the soundtrack.
std::vector<int16_t> synthesizeSoundtrack(double seconds = kSoundtrackSeconds);
// MP3 (44.1 kHz stereo, 128 kbit/s CBR) of interleaved stereo samples.
bool encodeMp3(const std::vector<int16_t>& stereo, std::vector<uint8_t>* mp3, std::string* error);
