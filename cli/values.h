// Readers for the values the programs' options take: times, frame rates,
// sizes, integers and scenes. Each accepts one strict spelling and says why
// anything else is refused, so a typo never becomes a different number.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// A frame rate kept exactly: 29.97 is 30000/1001, not 29 or 29.97.
struct Rational {
  int64_t num = 0;
  int64_t den = 1;
  double value() const { return static_cast<double>(num) / static_cast<double>(den); }
  // "60" for whole rates, "30000/1001" otherwise.
  std::string text() const;
  bool operator==(const Rational& o) const { return num == o.num && den == o.den; }
  bool operator!=(const Rational& o) const { return !(*this == o); }
};

enum class Zero { Allowed, Refused };

// Seconds ("83", "83.5") or minutes and seconds ("1:23", "1:23.5"; the
// seconds as two digits below 60). Refuses signs, exponents, hex, inf/nan,
// units and anything trailing. On failure *error says why, without the
// option's name (the caller adds it).
bool parseTime(const std::string& text, Zero zero, double* seconds, std::string* error);

// Whole rates ("60"), the broadcast fractions ("23.976", "29.97", "47.952",
// "59.94", "119.88" are N*1000/1001), other decimals exactly ("12.5" is
// 25/2), or "N/M". Reduced to lowest terms; between 1 and 1000 per second.
bool parseRate(const std::string& text, Rational* rate, std::string* error);

// "WIDTHxHEIGHT", each from 1 to 16384.
bool parseSize(const std::string& text, int* width, int* height, std::string* error);

// A decimal integer within [min, max]: no sign unless min < 0, no leading
// zeros, no spaces.
bool parseInteger(const std::string& text, int64_t min, int64_t max, int64_t* value, std::string* error);

// A scene by name (title, garden, comic, flare, greetings, ending; any case)
// or by number 0 to 5.
bool parseScene(const std::string& text, int* scene, std::string* error);

// The scenes' names, in table order.
constexpr int kSceneNameCount = 6;
extern const char* const kSceneNames[kSceneNameCount];

}  // namespace cli
