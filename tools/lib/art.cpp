// Placeholder until the art generator lands: no pictures yet.
#include "tools/lib/art.h"

std::vector<PackFile> generateArt() { return {}; }
