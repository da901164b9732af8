// kelvra-tool: the archive, art, trace, render and capture tools of the demo.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/command.h"

std::vector<ToolCommand>& toolCommands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

int toolError(const char* command, const std::string& message) {
  std::fprintf(stderr, "kelvra-tool %s: %s\n", command, message.c_str());
  return 1;
}

static void usage(FILE* out) {
  auto commands = toolCommands();
  std::sort(commands.begin(), commands.end(),
            [](const ToolCommand& a, const ToolCommand& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(out, "usage: kelvra-tool COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& c : commands) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const auto& c : toolCommands()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
      std::printf("usage: kelvra-tool %s %s\n%s\n", c.name, c.usage, c.summary);
      return 0;
    }
    return c.run(args);
  }
  std::fprintf(stderr, "kelvra-tool: unknown command '%s' (see kelvra-tool --help)\n", argv[1]);
  return 2;
}
