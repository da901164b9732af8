// Strict readers for option values: digits are checked by hand rather than
// with strtod/stoi, which accept hex, exponents, "inf", leading spaces and
// trailing junk.
#include "cli/values.h"

#include <cctype>
#include <numeric>

namespace cli {

// A scene's number is its index here, so "comic" is scene 2.
const char* const kSceneNames[kSceneNameCount] = {"title", "garden", "comic", "flare", "greetings", "ending"};

namespace {

// An empty string is refused. Each char is passed to isdigit as unsigned char, so bytes above 0x7f
// are not negative arguments.
bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Digits only, at most 9 of them (no overflow anywhere below).
bool smallNumber(const std::string& s, int64_t* out) {
  // Nine digits at most is 999,999,999, so stoll cannot throw and later products such as minutes *
  // 60 fit.
  if (!allDigits(s) || s.size() > 9) return false;
  *out = std::stoll(s);
  return true;
}

// "12" or "12.345": whole part and fraction as an exact ratio num/den.
bool decimal(const std::string& s, int64_t* num, int64_t* den) {
  // "12.345" gives whole "12" and fraction "345"; num goes 12, 123, 1234, 12345 and den becomes
  // 1000. "12." and ".5" are refused because an empty part fails allDigits, and the 9-digit limits
  // keep num below 10^18.
  const size_t dot = s.find('.');
  const std::string whole = s.substr(0, dot);
  const std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (!allDigits(whole) || whole.size() > 9) return false;
  if (dot != std::string::npos && (!allDigits(frac) || frac.size() > 9)) return false;
  *num = std::stoll(whole);
  *den = 1;
  for (char c : frac) {
    *num = *num * 10 + (c - '0');
    *den *= 10;
  }
  return true;
}

}  // namespace

std::string Rational::text() const {
  return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

bool parseTime(const std::string& text, Zero zero, double* seconds, std::string* error) {
  const std::string form = quoted(text) + " is not a time (seconds, or M:SS)";
  // A leading minus gets its own message; "+" and other signs fail the digit checks later.
  if (!text.empty() && text[0] == '-') {
    *error = quoted(text) + " is negative";
    return false;
  }
  int64_t num = 0, den = 1, minutes = 0;
  const size_t colon = text.find(':');
  std::string secondsPart = text;
  if (colon != std::string::npos) {
    if (!smallNumber(text.substr(0, colon), &minutes)) return *error = form, false;
    secondsPart = text.substr(colon + 1);
    // M:SS wants two digits of seconds below 60, so 1:5 or 1:75 is a typo.
    if (secondsPart.size() < 2 || !std::isdigit(static_cast<unsigned char>(secondsPart[0])) ||
        !std::isdigit(static_cast<unsigned char>(secondsPart[1])) ||
        (secondsPart.size() > 2 && secondsPart[2] != '.') || secondsPart[0] > '5')
      return *error = form, false;
  }
  // For "1:23.5", minutes is 1 and secondsPart becomes 235/10, giving 83.5 seconds.
  if (!decimal(secondsPart, &num, &den)) return *error = form, false;
  const double value = static_cast<double>(minutes) * 60 + static_cast<double>(num) / static_cast<double>(den);
  // Under Zero::Refused, "0", "0.000" and "0:00" are all refused.
  if (value == 0 && zero == Zero::Refused) {
    *error = quoted(text) + " must be more than zero";
    return false;
  }
  *seconds = value;
  return true;
}

bool parseRate(const std::string& text, Rational* rate, std::string* error) {
  const std::string form = quoted(text) + " is not a frame rate (a whole number, 29.97, 59.94, 23.976, or N/M)";
  if (!text.empty() && text[0] == '-') {
    *error = quoted(text) + " is negative";
    return false;
  }
  int64_t num = 0, den = 1;
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    // Both halves must be plain digits of at most 9 each, so "30000/1001" passes and
    // "30000/1001.0" does not.
    if (!smallNumber(text.substr(0, slash), &num) || !smallNumber(text.substr(slash + 1), &den))
      return *error = form, false;
    if (den == 0) {
      *error = quoted(text) + " divides by zero";
      return false;
    }
  } else {
    if (!decimal(text, &num, &den)) return *error = form, false;
    // The broadcast rates are written rounded; what they mean is N/1.001.
    std::string trimmed = text;
    // Trimming only happens after a dot, so "60" keeps its zero, while "29.970" becomes "29.97"
    // and "24.0" becomes "24".
    if (trimmed.find('.') != std::string::npos) {
      while (trimmed.back() == '0') trimmed.pop_back();
      if (trimmed.back() == '.') trimmed.pop_back();
    }
    static const struct {
      const char* text;
      int64_t num;
    } kBroadcast[] = {{"23.976", 24000}, {"29.97", 30000}, {"47.952", 48000}, {"59.94", 60000}, {"119.88", 120000}};
    for (const auto& b : kBroadcast)
      if (trimmed == b.text) num = b.num, den = 1001;
  }
  // 125/10 (from "12.5") reduces by 5 to 25/2. A zero numerator reduces to 0/1 and is then refused
  // by the range check.
  const int64_t g = std::gcd(num, den);
  if (g > 1) num /= g, den /= g;
  // The range is tested as 1 <= num/den <= 1000 without dividing; den is at most 10^9, so 1000 *
  // den fits.
  if (num < den || num > 1000 * den) {
    *error = quoted(text) + " is outside 1 to 1000 frames per second";
    return false;
  }
  rate->num = num;
  rate->den = den;
  return true;
}

bool parseSize(const std::string& text, int* width, int* height, std::string* error) {
  // Only a lowercase 'x', the first one, splits the text. Both readers' own messages are replaced
  // by one that states the whole form.
  const size_t x = text.find('x');
  int64_t w = 0, h = 0;
  std::string ignored;
  if (x == std::string::npos || !parseInteger(text.substr(0, x), 1, 16384, &w, &ignored) ||
      !parseInteger(text.substr(x + 1), 1, 16384, &h, &ignored)) {
    *error = quoted(text) + " is not a size (WIDTHxHEIGHT, each 1 to 16384)";
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool parseInteger(const std::string& text, int64_t min, int64_t max, int64_t* value, std::string* error) {
  // A minus is read as a sign only when min < 0; otherwise "-5" fails the digit test as not a
  // whole number.
  const bool negative = !text.empty() && text[0] == '-' && min < 0;
  const std::string digits = negative ? text.substr(1) : text;
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  // Leading zeros are refused: "010" reads as octal to some people.
  if (!allDigits(digits) || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0')) {
    *error = quoted(text) + " is not a whole number from " + range;
    return false;
  }
  const int64_t v = negative ? -std::stoll(digits) : std::stoll(digits);
  if (v < min || v > max) {
    *error = quoted(text) + " is outside " + range;
    return false;
  }
  *value = v;
  return true;
}

bool parseScene(const std::string& text, int* scene, std::string* error) {
  std::string lower;
  // Names match in any case, so "GARDEN" is 1; only after no name matches is the text read as a
  // number.
  for (unsigned char c : text) lower += static_cast<char>(std::tolower(c));
  for (int i = 0; i < kSceneNameCount; ++i)
    if (lower == kSceneNames[i]) return *scene = i, true;
  int64_t n = 0;
  std::string ignored;
  if (!parseInteger(text, 0, kSceneNameCount - 1, &n, &ignored)) {
    std::string names;
    for (int i = 0; i < kSceneNameCount; ++i) names += std::string(i ? ", " : "") + kSceneNames[i];
    *error = quoted(text) + " is not a scene (0 to 5, or " + names + ")";
    return false;
  }
  *scene = static_cast<int>(n);
  return true;
}

}  // namespace cli
