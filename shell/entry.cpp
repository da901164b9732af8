// The process entry: hands over to WinMain; arguments are not used.
#include "shell/demo.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
