// kelvra-tool's subcommands register themselves here, one file each. Each
// declares its options on the shared parser, so parsing, usage errors (status
// 2), -h/--help and `kelvra-tool help CMD` all come from one declaration.
#pragma once

#include <string>
#include <vector>

#include "cli/parser.h"

struct ToolCommand {
  const char* name;
  const char* summary;           // one line for the command list
  cli::Parser (*parser)();       // the command's declared options
  int (*run)(const cli::Parser& args);  // called after a successful parse
};

std::vector<ToolCommand>& toolCommands();

struct ToolCommandRegistrar {
  explicit ToolCommandRegistrar(const ToolCommand& c) { toolCommands().push_back(c); }
};

// Prints "kelvra-tool NAME: message" to stderr and returns 1.
int toolError(const char* command, const std::string& message);
