/*
 * Sorts the arguments before either program is loaded, stepping over each known option together
 * with its value and stopping at the first one that does not fit.
 */
#include "host/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace host {

bool ParseSize(const char* text, int* cx, int* cy) {
  int w = 0, h = 0;
  char tail = 0;
  // The %c catches anything after the height: 240x320 converts two items and passes, 240x320a
  // converts three and is refused.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) return false;
  *cx = w;
  *cy = h;
  return true;
}

bool ArgumentsSuitTheWindow(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.empty() || arg[0] != '-') continue;
    if (arg == "--") return true;  // the rest are words of the file name
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int cx = 0, cy = 0;
    const bool windowOption = value && ((arg == "--size" && ParseSize(value, &cx, &cy)) ||
                                        (arg == "--screen-width" && std::atoi(value) > 0) ||
                                        arg == "--registry");
    if (!windowOption) return false;
    ++i;
  }
  return true;
}

}  // namespace host
