// `kelvra-tool render --at SECONDS -o OUT.png [--fps N] [--data FILE]`: the
// frame a capture at that rate shows at that demo time.
#pragma once

#include <string>
#include <vector>

int renderAt(const std::vector<std::string>& args);
