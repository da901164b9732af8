// The shared command-line parser: how arguments are split into options and
// positionals, the usage errors and their status, and the generated help.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/parser.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// A sample tool: --output/-o takes a value, --fps defaults to "60", --end has no default,
// --force/-f is a flag, SOURCE is required and MORE (per the cases) is optional and takes any
// further positionals. Returned by value, so each case parses into a fresh parser.
cli::Parser sample() {
  cli::Parser p("kelvra-tool sample", "[OPTIONS] SOURCE [MORE...]", "Does a sample thing to SOURCE.");
  p.option("output", 'o', "FILE", "where the result goes; - for standard output")
      .option("fps", 0, "RATE", "frames per second", "60")
      .option("end", 0, "TIME", "stop here")
      .flag("force", 'f', "replace an existing output")
      .positional("SOURCE", "what to read")
      .positional("MORE", "more of it", false, true);
  return p;
}

struct Parsed {
  int status;
  std::string out, err;
};

// Both standard streams are captured around parse, so a test can require that nothing was printed,
// or compare the printed text.
Parsed run(cli::Parser& p, const std::vector<std::string>& args) {
  CaptureStdout();
  CaptureStderr();
  const int status = p.parse(args);
  Parsed r{status, GetCapturedStdout(), GetCapturedStderr()};
  return r;
}

// Value forms covered: the next argument, --name=value, a value attached to a short option
// (-ox.png), and an empty value (--output=). A later --fps replaces an earlier one. "-" counts as
// a positional, and everything after "--" is positional. An option's value may itself start with a
// dash, as "-1" does.
TEST(Parser, SplitsOptionsValuesAndPositionals) {
  const struct {
    std::vector<std::string> args;
    std::string output, fps;
    bool force;
    std::vector<std::string> positionals;
  } cases[] = {
      {{"a"}, "", "60", false, {"a"}},
      {{"-o", "x.png", "a"}, "x.png", "60", false, {"a"}},
      {{"--output", "x.png", "a"}, "x.png", "60", false, {"a"}},
      {{"--output=x.png", "a"}, "x.png", "60", false, {"a"}},
      {{"-ox.png", "a"}, "x.png", "60", false, {"a"}},
      {{"a", "-o", "-"}, "-", "60", false, {"a"}},
      {{"--output=", "a"}, "", "60", false, {"a"}},
      {{"--fps", "29.97", "a", "b", "c"}, "", "29.97", false, {"a", "b", "c"}},
      {{"--fps", "30", "--fps=50", "a"}, "", "50", false, {"a"}},
      {{"-f", "a"}, "", "60", true, {"a"}},
      {{"--force", "--", "-o", "--fps"}, "", "60", true, {"-o", "--fps"}},
      {{"-", "a"}, "", "60", false, {"-", "a"}},
      {{"--", "--help"}, "", "60", false, {"--help"}},
      {{"--end", "-1", "a"}, "", "60", false, {"a"}},  // the value is the time reader's to refuse
  };
  for (const auto& c : cases) {
    cli::Parser p = sample();
    Parsed r = run(p, c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    ASSERT_EQ(r.status, cli::kRun) << shown << r.err;
    EXPECT_EQ(r.out + r.err, "") << shown;
    EXPECT_EQ(p.value("output"), c.output) << shown;
    EXPECT_EQ(p.value("fps"), c.fps) << shown;
    EXPECT_EQ(p.has("force"), c.force) << shown;
    EXPECT_EQ(p.positionals(), c.positionals) << shown;
  }
}

// Each error goes to stderr with status kUsage, starting with the program name and followed by the
// usage line. A following option or "--" is not taken as a value. Long names must match whole,
// with no prefix matching. Joined short flags such as -fq are refused as a whole.
TEST(Parser, UsageErrorsSayWhatIsWrongAndExit2) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"a", "--output"}, "kelvra-tool sample: --output needs a value\n"},
      {{"a", "-o"}, "--output needs a value"},
      {{"a", "-o", "--fps", "30"}, "--output needs a value"},
      {{"a", "-o", "--"}, "--output needs a value"},
      {{"a", "--x"}, "unknown option --x\n"},
      {{"a", "--x=1"}, "unknown option --x\n"},
      {{"a", "-x"}, "unknown option -x\n"},
      {{"a", "--forc"}, "unknown option --forc"},
      {{"a", "--force=yes"}, "--force takes no value"},
      {{"a", "-fq"}, "unknown option -fq"},
      {{}, "SOURCE is missing"},
      {{"-o", "x"}, "SOURCE is missing"},
  };
  for (const auto& c : cases) {
    cli::Parser p = sample();
    Parsed r = run(p, c.args);
    EXPECT_EQ(r.status, cli::kUsage) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The usage line that follows is the one --help starts with.
    EXPECT_NE(r.err.find(p.usageLine()), std::string::npos) << r.err;
  }
  // A parser with a single positional refuses a second argument by quoting it.
  cli::Parser one("kelvra-tool one", "FILE", "One file.");
  one.positional("FILE", "the file");
  Parsed r = run(one, {"a", "b"});
  EXPECT_EQ(r.status, cli::kUsage);
  EXPECT_NE(r.err.find("unexpected argument 'b'"), std::string::npos) << r.err;
}

// oneLineErrors puts the cause and a "(usage: ...; see kelvra --help)" tail on one line. Line
// breaks and carriage returns in arguments are printed as \x0a and \x0d, so the message holds a
// single newline.
TEST(Parser, OneLineErrorsHoldTheCauseAndTheUsageOnOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--x"}, "unknown option --x"},
      {{"-x"}, "unknown option -x"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "0x10"}, "--size: "},
      {{"--size=640x480", "--fast=1"}, "--fast takes no value"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"a\nb"}, "unexpected argument 'a\\x0ab'"},  // a line break in the command line stays on the line
      {{"--\r"}, "unknown option --\\x0d"},
  };
  for (const auto& c : cases) {
    cli::Parser p("kelvra", "[--window [--size WxH]]", "Plays.");
    p.oneLineErrors().flag("fast", 0, "quickly").option("size", 0, "WxH", "the size");
    CaptureStdout();
    CaptureStderr();
    int status = p.parse(c.args);
    if (status == cli::kRun) {
      int w = 0, h = 0;
      // The size reader prints its own message and only reports failure, hence plain kUsage.
      // usageError prints the given message and returns kUsage, so a leftover positional also ends
      // in a usage error.
      status = !p.size("size", &w, &h)           ? cli::kUsage
               : !p.positionals().empty() ? p.usageError("unexpected argument '" + p.positionals()[0] + "'")
                                          : cli::kRun;
    }
    Parsed r{status, GetCapturedStdout(), GetCapturedStderr()};
    EXPECT_EQ(r.status, cli::kUsage) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    // rfind from position 0 tests that stderr starts with the program name and the cause.
    ASSERT_EQ(r.err.rfind("kelvra: " + c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string tail = " (usage: kelvra [--window [--size WxH]]; see kelvra --help)\n";
    ASSERT_GE(r.err.size(), tail.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  }
}

// -h or --help anywhere among the options wins with status kOk, even after an unknown option. Help
// goes to stdout and stderr stays empty. --version prints "kelvra-tool " then cli::version() on
// one line.
TEST(Parser, HelpAndVersionWinAnywhereBeforeTheEndOfOptions) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"a", "--help"}, {"--bogus", "-h"}, {"-o", "x", "--help", "a"}}) {
    cli::Parser p = sample();
    Parsed r = run(p, args);
    EXPECT_EQ(r.status, cli::kOk);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, p.help());
  }
  cli::Parser p = sample();
  Parsed r = run(p, {"--version"});
  EXPECT_EQ(r.status, cli::kOk);
  EXPECT_EQ(r.out, std::string("kelvra-tool ") + cli::version() + "\n");
}

// The summary is long enough to need wrapping, and one option name is too long for the name
// column. Every line must still fit in 80 columns, defaults must appear as "(default: 60)", and
// help must begin with the usage line.
TEST(Parser, HelpFitsEightyColumnsAndStatesEveryOptionAndDefault) {
  cli::Parser p("kelvra-tool capture",
                "-o OUT.mp4 [--fps RATE] [--end TIME] [--frames DIR [--pick N,N,...]] [--data FILE] [--null] "
                "[--some-very-long-option-name-indeed VALUE]",
                "Plays the demo on a virtual clock into a video, or PNG frames and a WAV, with a summary that is "
                "long enough to need wrapping across more than one line of the terminal.");
  p.option("fps", 0, "RATE", "frames per second: a whole number, 29.97, 59.94, 23.976 or N/M", "60")
      .option("some-very-long-option-name-indeed", 'x', "VALUE",
              "an option whose name is too long for the column, so its help starts on the next line")
      .flag("null", 0, "read nothing back");
  const std::string help = p.help();
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const char* wanted : {"--fps RATE", "(default: 60)", "--null", "-x, --some-very-long-option-name-indeed VALUE",
                             "-h, --help", "--version", "usage: kelvra-tool capture -o OUT.mp4"})
    EXPECT_NE(help.find(wanted), std::string::npos) << wanted << "\n" << help;
  EXPECT_EQ(help.rfind(p.usageLine(), 0), 0u);
}

TEST(Parser, TypedValuesReportTheOptionAndUseDefaults) {
  cli::Parser p = sample();
  // The same parser is reused across three parses. The third shows that a new parse drops --end
  // from the one before.
  ASSERT_EQ(run(p, {"a", "--end", "1:05"}).status, cli::kRun);
  double end = 0;
  cli::Rational fps;
  CaptureStderr();
  // "1:05" reads as 65 seconds. An absent --fps falls back to its declared default, 60/1.
  EXPECT_TRUE(p.time("end", cli::Zero::Refused, &end));
  EXPECT_TRUE(p.rate("fps", &fps));  // the declared default
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(end, 65);
  EXPECT_EQ(fps, (cli::Rational{60, 1}));

  ASSERT_EQ(run(p, {"a", "--end", "0", "--fps=30fps"}).status, cli::kRun);
  CaptureStderr();
  // With Zero::Refused a time of 0 is refused, and "30fps" is not a rate. Each failure prints the
  // option name, the value and the usage line, and leaves the output unchanged, so end keeps 65.
  EXPECT_FALSE(p.time("end", cli::Zero::Refused, &end));
  EXPECT_FALSE(p.rate("fps", &fps));
  const std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("kelvra-tool sample: --end: '0' must be more than zero\nusage: "), std::string::npos) << err;
  EXPECT_NE(err.find("--fps: '30fps' is not a frame rate"), std::string::npos) << err;
  EXPECT_EQ(end, 65);

  ASSERT_EQ(run(p, {"a"}).status, cli::kRun);
  double untouched = 3;
  // With --end absent and no default, the read succeeds and leaves the value as it was.
  EXPECT_TRUE(p.time("end", cli::Zero::Allowed, &untouched));
  EXPECT_EQ(untouched, 3);
}

// The third argument counts columns already taken on the first line without printing them, and the
// fourth is the indent before each later line. In the second case, "aa bb cc" would fit in 8
// columns on its own, but 2 + 8 does not, so "cc" moves down behind two spaces. A word longer than
// the width stays whole on its own line.
TEST(Wrap, BreaksAtSpacesAndKeepsLongWordsWhole) {
  EXPECT_EQ(cli::wrap("aa bb cc", 5, 0, 0), "aa bb\ncc");
  EXPECT_EQ(cli::wrap("aa bb cc", 8, 2, 2), "aa bb\n  cc");
  EXPECT_EQ(cli::wrap("abcdefgh ij", 5, 0, 1), "abcdefgh\n ij");
}

}  // namespace
