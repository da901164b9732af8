// A small synthesiser: pads, bass, arpeggios, a lead and drums, arranged in
// six sections that follow the scenes. All arithmetic is plain IEEE double
// with our own oscillators and noise, so the output is bit-identical.
#include "art/soundtrack.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Deterministic noise.
struct Noise {
  uint32_t s = 0x12345678u;
  double next() {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return (s / 4294967296.0) * 2.0 - 1.0;
  }
};

double freq(int midi) {
  static const auto table = [] {
    std::array<double, 128> f{};
    for (int m = 0; m < 128; ++m) f[m] = 440.0 * std::pow(2.0, (m - 69) / 12.0);
    return f;
  }();
  return table[static_cast<size_t>(std::clamp(midi, 0, 127))];
}

// One cycle of a waveform with a few harmonics, looked up with linear
// interpolation: far cheaper than summing sines for every sample.
struct Wavetable {
  static constexpr int kSize = 4096;
  double v[kSize + 1];
  template <typename F>
  explicit Wavetable(F harmonics) {
    for (int i = 0; i <= kSize; ++i) v[i] = harmonics(static_cast<double>(i) / kSize);
  }
  double operator()(double phase) const {
    double p = (phase - std::floor(phase)) * kSize;
    int i = static_cast<int>(p);
    double f = p - i;
    return v[i] + (v[i + 1] - v[i]) * f;
  }
};

const Wavetable& sawTable() {
  static const Wavetable t([](double ph) {
    double v = 0;
    for (int k = 1; k <= 6; ++k) v += std::sin(2 * kPi * k * ph) / k;
    return v * 0.55;
  });
  return t;
}
const Wavetable& squareTable() {
  static const Wavetable t([](double ph) {
    double v = 0;
    for (int k = 1; k <= 9; k += 2) v += std::sin(2 * kPi * k * ph) / k;
    return v * 0.8;
  });
  return t;
}
double saw(double phase) { return sawTable()(phase); }
double square(double phase) { return squareTable()(phase); }
double tri(double phase) {
  double p = phase - std::floor(phase);
  return 4.0 * std::fabs(p - 0.5) - 1.0;
}

struct Section {
  double bpm;
  int root;                 // MIDI note of the key
  int chords[4][3];         // semitone offsets of four chords, one per bar
  double pad, bass, arp, lead, kick, hat, snare;
};

// Minor-key progressions; the garden and greetings sections lift to major.
const Section kSections[6] = {
    {84, 57, {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -2, 2}}, 0.30, 0.10, 0.10, 0.00, 0.00, 0.00, 0.00},
    {112, 60, {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}, 0.18, 0.22, 0.14, 0.10, 0.30, 0.06, 0.00},
    {124, 55, {{0, 3, 7}, {-2, 2, 5}, {-4, 0, 3}, {-5, -1, 2}}, 0.10, 0.28, 0.08, 0.14, 0.34, 0.07, 0.18},
    {136, 57, {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}}, 0.14, 0.26, 0.16, 0.10, 0.40, 0.08, 0.20},
    {120, 62, {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {-7, -3, 0}}, 0.20, 0.22, 0.12, 0.12, 0.30, 0.06, 0.12},
    {84, 57, {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {0, 3, 7}}, 0.32, 0.10, 0.08, 0.00, 0.00, 0.00, 0.00},
};

// Lead motif per bar: scale steps (semitones above the chord root) per eighth.
const int kMotif[8] = {12, 15, 19, 15, 14, 12, 10, 12};

}  // namespace

std::vector<int16_t> synthesizeSoundtrack(double seconds) {
  const size_t frames = static_cast<size_t>(seconds * kSoundtrackRate);
  std::vector<int16_t> out(frames * 2);
  Noise noise;
  double echoL[22050] = {0}, echoR[22050] = {0};
  size_t echoPos = 0;
  const size_t echoLen = 16537;  // about 375 ms
  for (size_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / kSoundtrackRate;
    int si = 0;
    while (si + 1 < 6 && t >= kSoundtrackSections[si + 1]) ++si;
    const Section& s = kSections[si];
    const double start = kSoundtrackSections[si];
    const double end = si + 1 < 6 ? kSoundtrackSections[si + 1] : seconds;
    const double local = t - start;
    const double beat = local * s.bpm / 60.0;
    const int bar = static_cast<int>(beat / 4.0);
    const double inBeat = beat - std::floor(beat);
    const int* chord = s.chords[bar % 4];

    // Section edges: a short fade in and out so changes land softly, and a
    // long fade at the very end.
    double env = std::min(1.0, local / 0.4) * std::min(1.0, (end - t) / 0.4);
    if (si == 5) env *= std::max(0.0, std::min(1.0, (seconds - t) / 10.0));
    if (si == 0) env *= std::min(1.0, t / 4.0);

    double l = 0, r = 0;
    // Pad: the chord, slow detuned saws.
    for (int v = 0; v < 3; ++v) {
      double f = freq(s.root + chord[v]);
      double a = saw(f * t * 1.003) + saw(f * t * 0.997);
      l += s.pad * 0.33 * a * (v == 0 ? 0.7 : 0.5);
      r += s.pad * 0.33 * a * (v == 2 ? 0.7 : 0.5);
    }
    // Bass: root on eighths with a plucked envelope.
    {
      double eighth = beat * 2.0;
      double e = eighth - std::floor(eighth);
      double f = freq(s.root - 24 + chord[0]);
      double a = tri(f * t) * 0.8 + square(f * t) * 0.2;
      double v = s.bass * a * std::exp(-e * 3.0);
      l += v, r += v;
    }
    // Arpeggio: chord tones on sixteenths, an octave up, panned.
    {
      double six = beat * 4.0;
      int step = static_cast<int>(six);
      double e = six - step;
      int note = s.root + 12 + chord[step % 3] + (step % 6 >= 3 ? 12 : 0);
      double v = s.arp * square(freq(note) * t) * std::exp(-e * 6.0);
      double pan = (step % 2) ? 0.3 : 0.7;
      l += v * pan, r += v * (1 - pan);
    }
    // Lead: a motif on eighths in the livelier sections.
    if (s.lead > 0) {
      double eighth = beat * 2.0;
      int step = static_cast<int>(eighth) % 8;
      double e = eighth - std::floor(eighth);
      double f = freq(s.root + chord[0] + kMotif[step]);
      double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t);
      double v = s.lead * (saw(f * t * vib) * 0.6 + tri(f * t) * 0.4) * std::min(1.0, e * 20) * std::exp(-e * 1.5);
      l += v * 0.6, r += v * 0.4;
    }
    // Drums.
    if (s.kick > 0) {
      double e = inBeat * 60.0 / s.bpm;  // seconds since the beat
      double k = std::sin(2 * kPi * (50.0 * e + 60.0 * (1 - std::exp(-e * 30)) / 30.0)) * std::exp(-e * 9.0);
      l += s.kick * k, r += s.kick * k;
      double half = beat * 2.0;
      double he = (half - std::floor(half)) * 30.0 / s.bpm;
      double h = noise.next() * std::exp(-he * 60.0) * (static_cast<int>(half) % 2 ? 1.0 : 0.5);
      l += s.hat * h * 0.8, r += s.hat * h;
      if (s.snare > 0 && static_cast<int>(beat) % 2 == 1) {
        double sn = noise.next() * std::exp(-e * 14.0) + 0.5 * std::sin(2 * kPi * 190 * e) * std::exp(-e * 20.0);
        l += s.snare * sn, r += s.snare * sn;
      }
    }
    l *= env, r *= env;
    // A quiet stereo echo gives it some space.
    double el = echoL[echoPos], er = echoR[echoPos];
    echoL[echoPos] = l + er * 0.35;
    echoR[echoPos] = r + el * 0.35;
    echoPos = (echoPos + 1) % echoLen;
    l += el * 0.3, r += er * 0.3;
    auto clip = [](double v) {
      v = std::tanh(v * 1.1) * 0.9;
      return static_cast<int16_t>(std::lrint(v * 32767.0));
    };
    out[2 * n] = clip(l);
    out[2 * n + 1] = clip(r);
  }
  return out;
}

bool encodeMp3(const std::vector<int16_t>& stereo, std::vector<uint8_t>* mp3, std::string* error) {
  lame_global_flags* lame = lame_init();
  if (!lame) return *error = "LAME failed to start", false;
  lame_set_in_samplerate(lame, kSoundtrackRate);
  lame_set_out_samplerate(lame, kSoundtrackRate);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 7);  // fast; the music is simple
  lame_set_bWriteVbrTag(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return *error = "LAME rejected its parameters", false;
  }
  const size_t frames = stereo.size() / 2;
  std::vector<int16_t> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i], right[i] = stereo[2 * i + 1];
  mp3->clear();
  const size_t chunk = 8192;
  std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
  for (size_t at = 0; at < frames; at += chunk) {
    int n = static_cast<int>(std::min(chunk, frames - at));
    int got = lame_encode_buffer(lame, &left[at], &right[at], n, buf.data(), static_cast<int>(buf.size()));
    if (got < 0) {
      lame_close(lame);
      return *error = "LAME encoding failed", false;
    }
    mp3->insert(mp3->end(), buf.begin(), buf.begin() + got);
  }
  int got = lame_encode_flush(lame, buf.data(), static_cast<int>(buf.size()));
  if (got > 0) mp3->insert(mp3->end(), buf.begin(), buf.begin() + got);
  lame_close(lame);
  return true;
}
