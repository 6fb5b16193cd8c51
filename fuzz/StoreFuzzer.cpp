// Any bytes as the settings store: opening it, reading, writing, enumerating and deleting
// either work or fail cleanly, and a long book opened over it, its record the store's first
// binary value, shows its first page before the rest is laid out.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "document/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  platform::Registry::Close();
  const std::string path = env.File("hostile.sqlite3").string();
  std::filesystem::remove(path + "-journal");
  env.WriteFile("hostile.sqlite3", std::string_view(reinterpret_cast<const char*>(data), size));
  static const std::string kLongBook = fuzz::LongBook();
  if (platform::Registry::Open(path)) {
    if (auto key = platform::RegKey::CreateOrOpen(settings::kAppKey)) {
      settings::ReadString(*key, u"ResumeFile");
      std::u16string name;
      std::optional<std::string> record;  // named by some other path: any book's, now this one's
      for (std::uint32_t i = 0; i < 64 && key->EnumValue(i, &name); ++i) {
        std::uint8_t buffer[256];
        std::uint32_t type = 0, length = sizeof buffer;
        if (key->QueryValue(name, buffer, &length, &type) && type == platform::REG_BINARY &&
            !record)
          record.emplace(reinterpret_cast<const char*>(buffer), length);
      }
      const std::u16string book = env.WriteFile("book.txt", kLongBook);
      if (record)
        key->SetValue(book, platform::REG_BINARY, record->data(), std::uint32_t(record->size()));
      fuzz::ReadBook(book, false);
      settings::WriteString(*key, u"Overlap", u"1");
      key->DeleteValue(u"DefaultVal");
    }
  }
  env.FreshStore();
  env.Host().TakeMessages();
  return 0;
}
