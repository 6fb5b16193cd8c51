#pragma once
// What the launcher and the program both read off the command line: a page size, and whether
// the arguments ask for the window at all. Kept free of the reader, so that the launcher loads
// nothing it does not need.
#include <string_view>

namespace host {

// "WxH", both above zero.
bool ParseSize(const char* text, int* cx, int* cy);

// True when the arguments are all the window takes (files, "--", --size, --screen-width and
// --registry with valid values): with a display, the window runs them. Anything else (
// --headless, --script, --help, --version, or an argument the program will reject) is for the
// program itself, which runs without a window or says what is wrong.
bool ArgumentsSuitTheWindow(int argc, const char* const* argv);

}  // namespace host
