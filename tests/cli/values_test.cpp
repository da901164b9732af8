// The option value readers: each spelling a user might type, and what it
// must become or why it is refused.
#include <gtest/gtest.h>

#include "cli/values.h"

namespace {

using cli::Zero;

// Times are plain seconds or M:SS with exactly two seconds digits, each with an optional fraction,
// and leading zeros are allowed; for example "2:41.55" is 2 × 60 + 41.55 = 161.55 and "07" is 7.
TEST(TimeValues, AcceptSecondsAndMinutesWithSeconds) {
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      {"0", 0},       {"83", 83},      {"83.5", 83.5},  {"1:05", 65},   {"1:05.25", 65.25},
      {"0:00", 0},    {"2:41.55", 161.55}, {"00:59", 59}, {"120", 120}, {"07", 7},
  };
  for (const auto& c : cases) {
    // Starting at -1 rather than 0 means a call that reports success without writing the result
    // fails the check, even for the "0" cases.
    double t = -1;
    std::string error;
    EXPECT_TRUE(cli::parseTime(c.text, Zero::Allowed, &t, &error)) << c.text << ": " << error;
    EXPECT_DOUBLE_EQ(t, c.seconds) << c.text;
  }
}

// Each refusal gives a substring the error must contain; where it quotes the input, the message
// must name that input too.
TEST(TimeValues, RefuseAnythingElseSayingWhy) {
  const struct {
    const char* text;
    Zero zero;
    const char* why;
  } cases[] = {
      {"-1", Zero::Allowed, "'-1' is negative"},
      {"-0:30", Zero::Allowed, "is negative"},
      {"+5", Zero::Allowed, "is not a time"},
      {"0", Zero::Refused, "'0' must be more than zero"},
      {"0:00.0", Zero::Refused, "must be more than zero"},
      {"1s", Zero::Allowed, "'1s' is not a time (seconds, or M:SS)"},
      {"0x10", Zero::Allowed, "is not a time"},
      {"1e3", Zero::Allowed, "is not a time"},
      {"inf", Zero::Allowed, "is not a time"},
      {"nan", Zero::Allowed, "is not a time"},
      {"", Zero::Allowed, "is not a time"},
      {" 5", Zero::Allowed, "is not a time"},
      {"5 ", Zero::Allowed, "is not a time"},
      {"5.", Zero::Allowed, "is not a time"},
      {".5", Zero::Allowed, "is not a time"},
      {"1.2.3", Zero::Allowed, "is not a time"},
      {"1:5", Zero::Allowed, "is not a time"},
      {"1:75", Zero::Allowed, "is not a time"},
      {"1:60", Zero::Allowed, "is not a time"},
      {"1:05x", Zero::Allowed, "is not a time"},
      {"1:05:00", Zero::Allowed, "is not a time"},
      {":30", Zero::Allowed, "is not a time"},
      {"1:", Zero::Allowed, "is not a time"},
      {"99999999999999999999", Zero::Allowed, "is not a time"},
  };
  for (const auto& c : cases) {
    double t = 42;
    std::string error;
    EXPECT_FALSE(cli::parseTime(c.text, c.zero, &t, &error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(t, 42) << c.text << " changed the output on failure";
  }
}

// Decimal rates such as 29.97 become 30000/1001, not 2997/100. A trailing zero changes nothing,
// and fractions come back reduced: "60/2" gives 30/1 and "12.5" gives 25/2.
TEST(RateValues, KeepTheExactRational) {
  const struct {
    const char* text;
    int64_t num, den;
  } cases[] = {
      {"60", 60, 1},          {"1", 1, 1},           {"1000", 1000, 1},      {"29.97", 30000, 1001},
      {"29.970", 30000, 1001}, {"59.94", 60000, 1001}, {"23.976", 24000, 1001}, {"119.88", 120000, 1001},
      {"30000/1001", 30000, 1001}, {"60/2", 30, 1},  {"12.5", 25, 2},        {"25.0", 25, 1},
      {"24000/1001", 24000, 1001},
  };
  for (const auto& c : cases) {
    cli::Rational r;
    std::string error;
    EXPECT_TRUE(cli::parseRate(c.text, &r, &error)) << c.text << ": " << error;
    EXPECT_EQ(r.num, c.num) << c.text;
    EXPECT_EQ(r.den, c.den) << c.text;
  }
  // text() prints a rate with denominator 1 as the bare numerator and anything else as num/den.
  EXPECT_EQ((cli::Rational{30000, 1001}).text(), "30000/1001");
  EXPECT_EQ((cli::Rational{60, 1}).text(), "60");
}

// The accepted range is 1 to 1000 inclusive, checked on the rate's value, so "1/2" (0.5) is out of
// range rather than junk. "9999999999/1" is reported as not a frame rate, not as out of range.
TEST(RateValues, RefuseJunkZeroAndTheOutOfRange) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"30fps", "is not a frame rate"}, {"0", "outside 1 to 1000"},    {"0.5", "outside 1 to 1000"},
      {"1001", "outside 1 to 1000"},    {"-30", "is negative"},        {"30/0", "divides by zero"},
      {"0/0", "divides by zero"},       {"30/", "is not a frame rate"}, {"/30", "is not a frame rate"},
      {"0x1e", "is not a frame rate"},  {"inf", "is not a frame rate"}, {"3e1", "is not a frame rate"},
      {"", "is not a frame rate"},      {"30 ", "is not a frame rate"}, {"1/2", "outside 1 to 1000"},
      {"9999999999/1", "is not a frame rate"},
  };
  for (const auto& c : cases) {
    cli::Rational r{7, 1};
    std::string error;
    EXPECT_FALSE(cli::parseRate(c.text, &r, &error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(r, (cli::Rational{7, 1})) << c.text;
  }
}

// Only a lowercase x between two positive decimal sides is accepted, with no spaces or leading
// zeros; "16385x10" shows that a side of 16385 is refused.
TEST(SizeValues, AcceptWidthByHeightOnly) {
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(cli::parseSize("1920x1080", &w, &h, &error)) << error;
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // Every refused size, whatever its cause, must produce the same "is not a size" message.
  for (const char* bad : {"1920", "1920x", "x1080", "0x600", "800x0", "800X600", "800*600", "-800x600", "800x600x2",
                          "16385x10", "800 x600", "0800x600", ""}) {
    EXPECT_FALSE(cli::parseSize(bad, &w, &h, &error)) << bad;
    EXPECT_NE(error.find("is not a size"), std::string::npos) << bad;
  }
}

// The bounds are inclusive: "10" passes for 0 to 10 and "11" fails. Leading zeros, '+', hex,
// exponents, trailing spaces, a bare "-" and a 20-digit overflow are all refused.
TEST(IntegerValues, DecimalWithinTheRange) {
  const struct {
    const char* text;
    int64_t min, max;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", 0, 10, true, 0},      {"10", 0, 10, true, 10},   {"11", 0, 10, false, 0},  {"-1", 0, 10, false, 0},
      {"-1", -5, 5, true, -1},    {"-6", -5, 5, false, 0},   {"010", 0, 100, false, 0}, {"0x10", 0, 100, false, 0},
      {"1e2", 0, 1000, false, 0}, {"+3", 0, 10, false, 0},   {"3 ", 0, 10, false, 0},  {"", 0, 10, false, 0},
      {"99999999999999999999", 0, 10, false, 0},            {"-", -5, 5, false, 0},
  };
  for (const auto& c : cases) {
    // 77 is a sentinel: a refusal must leave it, and success must replace it.
    int64_t v = 77;
    std::string error;
    EXPECT_EQ(cli::parseInteger(c.text, c.min, c.max, &v, &error), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
    if (!c.ok) {
      // The message must quote the rejected text verbatim; for the empty input this check always
      // passes.
      EXPECT_NE(error.find(c.text), std::string::npos) << "the error names the value: " << error;
    }
  }
}

// Scenes are numbered 0 to 5 without leading zeros, or named, with names matched regardless of
// case ("Garden" is 1); plurals and spaces are refused.
TEST(SceneValues, ByNameOrNumber) {
  const struct {
    const char* text;
    int scene;  // -1: refused
  } cases[] = {
      {"0", 0},        {"5", 5},      {"title", 0}, {"garden", 1}, {"comic", 2},   {"flare", 3},
      {"greetings", 4}, {"ending", 5}, {"Garden", 1}, {"6", -1},     {"-1", -1},     {"01", -1},
      {"gardens", -1}, {"", -1},      {" 1", -1},
  };
  for (const auto& c : cases) {
    int scene = -9;
    std::string error;
    EXPECT_EQ(cli::parseScene(c.text, &scene, &error), c.scene >= 0) << c.text;
    EXPECT_EQ(scene, c.scene >= 0 ? c.scene : -9) << c.text;
    if (c.scene < 0) {
      // Any refusal lists the valid numbers followed by the names.
      EXPECT_NE(error.find("0 to 5, or title, garden"), std::string::npos) << error;
    }
  }
}

}  // namespace
