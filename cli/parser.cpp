// Parsing, usage errors and help text for the declared options.
#include "cli/parser.h"

#include <sstream>

#ifndef KELVRA_VERSION
// A build can supply KELVRA_VERSION as a string macro; without it, version() and --version report
// "unknown".
#define KELVRA_VERSION "unknown"
#endif

namespace cli {

namespace {

// Every wrapped piece of text (the usage line, summary, option help and notes) is wrapped to this
// many columns.
constexpr size_t kWidth = 80;
// Column where each option's help text begins; a left part that reaches column 23 or further
// pushes the text onto its own line.
constexpr size_t kHelpColumn = 24;

// "--" on its own is neither long nor short, so parse() handles it separately; any other argument
// that starts with '-' and has a second character is exactly one of the two.
bool isLong(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }
bool isShort(const std::string& a) { return a.size() > 1 && a[0] == '-' && a[1] != '-'; }

}  // namespace

const char* version() { return KELVRA_VERSION; }

// firstIndent is the column the caller has already reached, so the first line gets no padding.
// With width 10, firstIndent 4 and "aa bbb cc", "aa" reaches 6, "bbb" reaches 10 (not past 10, so
// it stays), and "cc" would reach 13, so it moves to a new line at indent.
std::string wrap(const std::string& text, size_t width, size_t firstIndent, size_t indent) {
  std::istringstream words(text);
  std::string out, word;
  size_t column = firstIndent;
  bool lineEmpty = true;
  while (words >> word) {
    // Only a non-empty line can break, so a word longer than the width sits alone on its own line
    // instead of looping.
    if (!lineEmpty && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out;
}

Parser::Parser(std::string program, std::string usage, std::string summary)
    : program_(std::move(program)), usage_(std::move(usage)), summary_(std::move(summary)) {}

// An empty valueName is what marks a flag; parse() rejects a value given to it.
Parser& Parser::flag(const std::string& name, char shortName, const std::string& help) {
  return option(name, shortName, "", help);
}

// Duplicate names are not checked; findLong and findShort return the first declared match.
Parser& Parser::option(const std::string& name, char shortName, const std::string& valueName,
                       const std::string& help, const std::string& defaultValue) {
  Option o;
  o.name = name;
  o.shortName = shortName;
  o.valueName = valueName;
  o.help = help;
  o.defaultValue = defaultValue;
  options_.push_back(o);
  return *this;
}

Parser& Parser::positional(const std::string& name, const std::string& help, bool required, bool many) {
  positionalDecls_.push_back({name, help, required, many});
  return *this;
}

Parser& Parser::note(const std::string& text) {
  notes_.push_back(text);
  return *this;
}

Parser& Parser::oneLineErrors() {
  oneLineErrors_ = true;
  return *this;
}

const Parser::Option* Parser::findLong(const std::string& name) const {
  for (const auto& o : options_)
    if (o.name == name) return &o;
  return nullptr;
}

const Parser::Option* Parser::findShort(char c) const {
  for (const auto& o : options_)
    if (o.shortName == c) return &o;
  return nullptr;
}

// An undeclared name returns null after the message; value() then gives "" and has() gives false.
const Parser::Option* Parser::declared(const std::string& name) const {
  const Option* o = findLong(name);
  // Asking for an undeclared option is a programming error, not a user's.
  if (!o) std::fprintf(stderr, "%s: internal error: option --%s was never declared\n", program_.c_str(), name.c_str());
  return o;
}

int Parser::parse(int argc, char** argv) {
  // argc of 0 gives an empty argument list; otherwise argv[0] is dropped.
  return parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)));
}

// The first pass looks only for help and version, before "--", so "kelvra --bad --help" prints
// help instead of an error. Callers may declare their own help or version, which turns the
// built-in behaviour off.
int Parser::parse(const std::vector<std::string>& args) {
  // Clearing both lets one Parser parse more than once.
  values_.clear();
  positionals_.clear();
  for (const auto& a : args) {
    if (a == "--") break;
    if ((a == "-h" && !findShort('h')) || (a == "--help" && !findLong("help"))) {
      std::fputs(help().c_str(), stdout);
      return kOk;
    }
    if (a == "--version" && !findLong("version")) {
      // Only the first word of program_ is printed, so "kelvra-tool render" reports "kelvra-tool
      // VERSION".
      std::printf("%s %s\n", program_.substr(0, program_.find(' ')).c_str(), version());
      return kOk;
    }
  }
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-", the empty string and anything after "--" count as positionals.
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      positionals_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    const Option* o = nullptr;
    std::string shown, inlineValue;
    bool hasInline = false;
    // "--fps=30" gives shown "--fps" and inline "30"; "--fps=" has an inline value that is empty.
    if (isLong(a)) {
      const size_t eq = a.find('=');
      shown = a.substr(0, eq);
      o = findLong(shown.substr(2));
      if (eq != std::string::npos) hasInline = true, inlineValue = a.substr(eq + 1);
    } else if (isShort(a)) {
      // "-ofile" gives shown "-o" and inline "file"; short flags cannot be bundled.
      shown = a.substr(0, 2);
      o = findShort(a[1]);
      if (a.size() > 2) hasInline = true, inlineValue = a.substr(2);
    }
    if (!o) return usageError("unknown option " + shown);
    const std::string name = "--" + o->name;
    if (o->valueName.empty()) {
      // "--quiet=1" reads as a flag given a value, but "-qv" reads as an unknown option, because
      // letters after a short flag are not split into more flags.
      if (hasInline) return usageError(isLong(a) ? name + " takes no value" : "unknown option " + a);
      values_[o->name] = "";
      continue;
    }
    if (hasInline) {
      // Each repeat overwrites the map entry, so the last value wins.
      values_[o->name] = inlineValue;
      continue;
    }
    // "-o --fps 30" forgot the file name; a name that really starts with
    // "--" can still be given as --output=--name.
    if (i + 1 >= args.size() || isLong(args[i + 1]) || args[i + 1] == "--") return usageError(name + " needs a value");
    values_[o->name] = args[++i];
  }
  // If IN and OUT are both required and only one argument is given, required is 2, and the message
  // names positionalDecls_[1], "OUT is missing".
  size_t required = 0;
  bool many = false;
  for (const auto& p : positionalDecls_) {
    required += p.required ? 1 : 0;
    many = many || p.many;
  }
  if (positionals_.size() < required) return usageError(positionalDecls_[positionals_.size()].name + " is missing");
  // Without a repeatable positional, the first argument past the declared ones is the one
  // reported.
  if (!many && positionals_.size() > positionalDecls_.size())
    return usageError("unexpected argument '" + positionals_[positionalDecls_.size()] + "'");
  return kRun;
}

bool Parser::has(const std::string& name) const {
  declared(name);
  return values_.count(name) > 0;
}

std::string Parser::value(const std::string& name) const {
  const Option* o = declared(name);
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  return o ? o->defaultValue : "";
}

// On failure the usage error is printed here; its kUsage result is dropped, and the caller sees
// only false.
bool Parser::typed(const std::string& name, const std::string& text, bool ok, const std::string& error) const {
  (void)text;
  if (!ok) usageError("--" + name + ": " + error);
  return ok;
}

bool Parser::time(const std::string& name, Zero zero, double* out) const {
  const std::string text = value(name);
  // The check runs only when the option is absent and there is no default; a given but empty value
  // such as "--start=" still goes to the reader and is refused.
  if (!has(name) && text.empty()) return true;
  std::string error;
  return typed(name, text, parseTime(text, zero, out, &error), error);
}

bool Parser::rate(const std::string& name, Rational* out) const {
  const std::string text = value(name);
  if (!has(name) && text.empty()) return true;
  std::string error;
  return typed(name, text, parseRate(text, out, &error), error);
}

bool Parser::size(const std::string& name, int* width, int* height) const {
  const std::string text = value(name);
  if (!has(name) && text.empty()) return true;
  std::string error;
  return typed(name, text, parseSize(text, width, height, &error), error);
}

bool Parser::integer(const std::string& name, int64_t min, int64_t max, int64_t* out) const {
  const std::string text = value(name);
  if (!has(name) && text.empty()) return true;
  std::string error;
  return typed(name, text, parseInteger(text, min, max, out, &error), error);
}

bool Parser::scene(const std::string& name, int* out) const {
  const std::string text = value(name);
  if (!has(name) && text.empty()) return true;
  std::string error;
  return typed(name, text, parseScene(text, out, &error), error);
}

int Parser::usageError(const std::string& message) const {
  if (oneLineErrors_) {
    // The message quotes the command line, which may hold a line break.
    std::string shown;
    // Control bytes become "\x" and two hex digits (a newline becomes "\x0a") so the message stays
    // on one line; bytes 0x80 and above pass through unchanged. The buffer holds those four
    // characters and the terminator.
    for (unsigned char c : message) {
      char hex[5];
      if (c < 0x20 || c == 0x7f) {
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        shown += hex;
      } else {
        shown += static_cast<char>(c);
      }
    }
    std::fprintf(stderr, "%s: %s (usage: %s %s; see %s --help)\n", program_.c_str(), shown.c_str(),
                 program_.c_str(), usage_.c_str(), program_.c_str());
  } else {
    // usageLine() ends with its own newline.
    std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), message.c_str(), usageLine().c_str());
  }
  return kUsage;
}

int Parser::failure(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), message.c_str());
  return kFailure;
}

std::string Parser::usageLine() const {
  const std::string head = "usage: " + program_ + " ";
  // Continuation lines line up under the first argument while that leaves
  // room; a long program name falls back to a small indent.
  const size_t indent = head.size() <= 40 ? head.size() : 8;
  return head + wrap(usage_, kWidth, head.size(), indent) + "\n";
}

std::string Parser::help() const {
  std::string out = usageLine() + "\n" + wrap(summary_, kWidth, 0, 0) + "\n";
  auto entry = [&](const std::string& left, const std::string& text) {
    std::string line = "  " + left;
    // "  -f, --fps RATE" is 16 characters and is padded with 8 spaces up to column 24.
    if (line.size() + 2 > kHelpColumn) {
      out += line + "\n" + std::string(kHelpColumn, ' ');
    } else {
      out += line + std::string(kHelpColumn - line.size(), ' ');
    }
    out += wrap(text, kWidth, kHelpColumn, kHelpColumn) + "\n";
  };
  if (!positionalDecls_.empty()) {
    out += "\narguments:\n";
    for (const auto& p : positionalDecls_) entry(p.name, p.help);
  }
  out += "\noptions:\n";
  std::vector<Option> all = options_;
  // The built-in entries appear only when not declared, and -h is shown only when no declared
  // option uses 'h'. This matches when parse() treats "-h" as help.
  if (!findLong("help")) all.push_back({"help", findShort('h') ? '\0' : 'h', "", "show this help and exit", ""});
  if (!findLong("version")) all.push_back({"version", 0, "", "show the version and exit", ""});
  for (const auto& o : all) {
    // Four spaces stand in for "-x, " so the long names line up.
    std::string left = o.shortName ? std::string("-") + o.shortName + ", " : "    ";
    left += "--" + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
    entry(left, o.help + (o.defaultValue.empty() ? "" : " (default: " + o.defaultValue + ")"));
  }
  // Each note is its own paragraph, preceded by a blank line.
  for (const auto& n : notes_) out += "\n" + wrap(n, kWidth, 0, 0) + "\n";
  return out;
}

}  // namespace cli
