// kelvra-tool: the archive, art, trace, render and capture tools of the demo.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/command.h"

// A function-local static is built on its first call, so the list is ready whenever it is first
// reached, even during another file's static initialisation.
std::vector<ToolCommand>& toolCommands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

// Prints "kelvra-tool COMMAND: message" to standard error and returns the failure status, so a
// command can end with `return toolError(...)`.
int toolError(const char* command, const std::string& message) {
  std::fprintf(stderr, "kelvra-tool %s: %s\n", command, message.c_str());
  return cli::kFailure;
}

namespace {

// Linear search by exact name: if two commands share a name the first registered wins, and an
// unknown name gives null.
const ToolCommand* findCommand(const std::string& name) {
  for (const auto& c : toolCommands())
    if (name == c.name) return &c;
  return nullptr;
}

std::string overview() {
  // Sorts a copy, so the registry's own order is left as it was.
  auto commands = toolCommands();
  std::sort(commands.begin(), commands.end(),
            [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
  std::string out = "usage: kelvra-tool COMMAND [OPTIONS] [ARGS]\n       kelvra-tool help COMMAND\n\ncommands:\n";
  for (const auto& c : commands) {
    std::string left = std::string("  ") + c.name;
    // Pads the name column to 14 characters: "  trace" (7) gets 7 spaces, while a name of 12 or
    // more characters gets just one space.
    left += std::string(left.size() < 14 ? 14 - left.size() : 1, ' ');
    out += left + cli::wrap(c.summary, 80, 14, 14) + "\n";
  }
  out += "\n" +
         cli::wrap("Every command takes -h or --help. Exit status: 0 done, 1 failed, 2 bad command line (nothing "
                   "was done), 130 interrupted.",
                   80, 0, 0) +
         "\n";
  return out;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "kelvra-tool: %s\nusage: kelvra-tool COMMAND [OPTIONS] [ARGS] (see kelvra-tool --help)\n",
               message.c_str());
  return cli::kUsage;
}

// Whatever a command printed, a full disk or closed pipe on standard output
// is a failure, not a silent success.
int finish(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "kelvra-tool: cannot write to standard output: %s\n", std::strerror(errno));
    // A status that already reports failure is kept; only a success turns into failure.
    return status == cli::kOk ? cli::kFailure : status;
  }
  return status;
}

int run(int argc, char** argv) {
  if (argc < 2) return usageError("no command given");
  const std::string first = argv[1];
  if (first == "-h" || first == "--help") {
    std::fputs(overview().c_str(), stdout);
    return cli::kOk;
  }
  if (first == "--version") {
    std::printf("kelvra-tool %s\n", cli::version());
    return cli::kOk;
  }
  if (first == "help") {
    if (argc == 2) {
      std::fputs(overview().c_str(), stdout);
      return cli::kOk;
    }
    if (argc > 3) return usageError("help takes one command name");
    const ToolCommand* c = findCommand(argv[2]);
    if (!c) return usageError("unknown command '" + std::string(argv[2]) + "'");
    std::fputs(c->parser().help().c_str(), stdout);
    return cli::kOk;
  }
  // A leading dash that is not one of the flags above is rejected before lookup, so an option put
  // before the command gets its own message.
  if (!first.empty() && first[0] == '-') return usageError("unknown option " + first + " (the command comes first)");
  const ToolCommand* c = findCommand(first);
  if (!c) return usageError("unknown command '" + first + "'");
  cli::Parser parser = c->parser();
  const int status = parser.parse(std::vector<std::string>(argv + 2, argv + argc));
  // Any result other than kRun ends the run with that status, without calling the command.
  if (status != cli::kRun) return status;
  return c->run(parser);
}

}  // namespace

// Every path goes through finish, so a write error on help text counts too.
int main(int argc, char** argv) { return finish(run(argc, argv)); }
