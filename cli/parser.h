// One command-line parser for kelvra and kelvra-tool: options are declared
// once, and the parsing, the errors and the help text all come from those
// declarations, so every command follows the same conventions:
//   --name value, --name=value, -n value, -nvalue; -- ends the options;
//   -h/--help prints the help to standard output and exits 0;
//   --version prints the version and exits 0;
//   a usage error prints "PROGRAM: message" and the usage line to standard
//   error and exits 2 (or both on one line, for a program that asks).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/values.h"

namespace cli {

// Exit statuses shared by both programs.
constexpr int kOk = 0;
constexpr int kFailure = 1;      // the work failed
constexpr int kUsage = 2;        // the command line was wrong; nothing was done
constexpr int kInterrupted = 130;  // ended by Ctrl-C (128 + SIGINT)
// parse() returns this when the program should go on and do its work.
constexpr int kRun = -1;

// The version both programs report.
const char* version();

class Parser {
 public:
  // program: "kelvra-tool render" or "kelvra"; usage: what follows it on the
  // usage line ("[OPTIONS] -o FILE"); summary: a sentence or two for --help.
  Parser(std::string program, std::string usage, std::string summary);

  // An option without a value. shortName 0 for none.
  Parser& flag(const std::string& name, char shortName, const std::string& help);
  // An option with a value named valueName in the help ("FILE"). A non-empty
  // defaultValue is what value() returns when the option is absent and is
  // shown in the help as "(default: ...)".
  Parser& option(const std::string& name, char shortName, const std::string& valueName, const std::string& help,
                 const std::string& defaultValue = "");
  // Positional arguments, in order. The last one may be repeated (many).
  Parser& positional(const std::string& name, const std::string& help, bool required = true, bool many = false);
  // Extra paragraphs after the options in --help (rules, examples).
  Parser& note(const std::string& text);
  // Usage errors as one line, "PROGRAM: message (usage: PROGRAM USAGE; see
  // PROGRAM --help)": for the demo, whose standard error is often a log or
  // a launcher's one-line notice.
  Parser& oneLineErrors();

  // kRun to go on; otherwise the exit status after help, version or a usage
  // error, already printed. Help and version win wherever they appear
  // before "--".
  int parse(const std::vector<std::string>& args);
  int parse(int argc, char** argv);  // argv[0] is skipped

  // After parse(): was the option given, and its last value (or default).
  bool has(const std::string& name) const;
  std::string value(const std::string& name) const;
  const std::vector<std::string>& positionals() const { return positionals_; }

  // Typed values. On a bad value these print the usage error and return
  // false; the caller returns kUsage. An absent option with no default
  // leaves *out untouched and returns true.
  bool time(const std::string& name, Zero zero, double* out) const;
  bool rate(const std::string& name, Rational* out) const;
  bool size(const std::string& name, int* width, int* height) const;
  bool integer(const std::string& name, int64_t min, int64_t max, int64_t* out) const;
  bool scene(const std::string& name, int* out) const;

  // Prints "PROGRAM: message" and the usage line to standard error (one
  // line with oneLineErrors()); returns kUsage.
  int usageError(const std::string& message) const;
  // Prints "PROGRAM: message" to standard error; returns kFailure.
  int failure(const std::string& message) const;

  // "usage: PROGRAM USAGE", wrapped to 80 columns.
  std::string usageLine() const;
  // The whole --help text, every line at most 80 columns.
  std::string help() const;
  const std::string& program() const { return program_; }

 private:
  struct Option {
    std::string name;
    char shortName = 0;
    std::string valueName;  // empty for a flag
    std::string help;
    std::string defaultValue;
  };
  struct Positional {
    std::string name, help;
    bool required = true, many = false;
  };
  const Option* findLong(const std::string& name) const;
  const Option* findShort(char c) const;
  const Option* declared(const std::string& name) const;
  bool typed(const std::string& name, const std::string& text, bool ok, const std::string& error) const;

  std::string program_, usage_, summary_;
  std::vector<Option> options_;
  std::vector<Positional> positionalDecls_;
  std::vector<std::string> notes_;
  bool oneLineErrors_ = false;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

// Wraps text to width columns, continuation lines indented by indent spaces.
// Words longer than a line are kept whole.
std::string wrap(const std::string& text, size_t width, size_t firstIndent, size_t indent);

}  // namespace cli
