#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/CommandLine.h"

namespace {

bool SuitsTheWindow(std::vector<const char*> args) {
  args.insert(args.begin(), "tanzaku");
  return host::ArgumentsSuitTheWindow(int(args.size()), args.data());
}

// The launcher hands the window only what it runs; all else goes to the program, which runs
// without a window or rejects it.
TEST(CommandLineTest, OnlyWhatTheWindowRunsGoesToIt) {
  struct Case {
    std::vector<const char*> args;
    bool window;
  };
  const Case cases[] = {
      {{}, true},
      {{"book.txt"}, true},
      {{"--size", "480x800", "--screen-width", "600", "--registry", "r.sqlite3", "a b.txt"}, true},
      {{"--", "--headless"}, true},  // after "--" every word is the file's name
      {{"--registry", "--headless"}, true},  // a value, not an option
      {{"--headless", "book.txt"}, false},
      {{"book.txt", "--script", "s.tzs"}, false},
      {{"--help"}, false},
      {{"-h"}, false},
      {{"--version"}, false},
      {{"--size", "480x"}, false},
      {{"--size", "0x800"}, false},
      {{"--size", "480x800x"}, false},
      {{"--size"}, false},
      {{"--screen-width", "0"}, false},
      {{"--registry"}, false},
      {{"-"}, false},
      {{"--frobnicate"}, false},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const char* a : c.args) words += std::string(" ") + a;
    EXPECT_EQ(SuitsTheWindow(c.args), c.window) << words;
  }
}

}  // namespace
