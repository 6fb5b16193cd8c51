// Whole scripts run against the program with a book on its command line.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  const std::string book = platform::Utf16ToUtf8(
      env.WriteFile("book.txt",
                    "\x8C\x8E\x82\xCC\x93\xB9\n\x81\x73\x8C\x8E\x81\x74\x81\x79"
                    "\x82\xC2\x82\xAB\x81\x7A\n"));
  env.RunProgram(std::string(reinterpret_cast<const char*>(data), size), book);
  return 0;
}
