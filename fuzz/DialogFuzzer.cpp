// Any answer line given to each of the reader's dialogs, over a book that is open.
#include <array>

#include "FuzzSupport.h"

namespace {
constexpr std::array<const char*, 6> kCommands = {"docsettings", "appsettings",   "find",
                                                  "jump",        "stalesettings", "open"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  fuzz::Bytes in(data, size);
  const char* command = kCommands[std::size_t(in.Pick(int(kCommands.size())))];
  std::string answers;  // one answer a line, for the dialog and any it opens
  for (char c : in.Rest()) answers += c == '\n' ? std::string("\ndialog ") : std::string(1, c);
  const std::string book =
      platform::Utf16ToUtf8(env.WriteFile("book.txt", "\x8C\x8E\x82\xCC\x93\xB9\n"));
  const std::string script = std::string("command ") + command + "\ndialog " + answers + "\nbar\n";
  env.RunProgram(script, book);
  return 0;
}
