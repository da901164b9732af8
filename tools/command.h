// kelvra-tool's subcommands register themselves here, one file each.
#pragma once

#include <string>
#include <vector>

struct ToolCommand {
  const char* name;
  const char* usage;    // arguments after the name
  const char* summary;  // one line for --help
  int (*run)(const std::vector<std::string>& args);
};

std::vector<ToolCommand>& toolCommands();

struct ToolCommandRegistrar {
  explicit ToolCommandRegistrar(const ToolCommand& c) { toolCommands().push_back(c); }
};

// Prints "kelvra-tool NAME: message" to stderr and returns 1.
int toolError(const char* command, const std::string& message);
