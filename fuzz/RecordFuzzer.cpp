// A stored settings record of any bytes and type read into a page view, which then lays out
// and draws a short book, or a long one whose first page comes before the rest, with whatever
// the record reader let through.
#include "FuzzSupport.h"
#include "document/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  env.FreshStore();
  fuzz::Bytes in(data, size);
  const std::uint32_t type = std::uint32_t(in.Pick(5));  // REG_NONE .. REG_DWORD
  const int plan = in.Pick(3);  // the short book, the long one read on, the long one left early
  const std::string_view record = in.Rest();
  static const std::string kLongBook = fuzz::LongBook();
  const std::u16string book =
      env.WriteFile("book.txt", plan == 0 ? fuzz::kShortBook : std::string_view(kLongBook));
  if (auto key = platform::RegKey::CreateOrOpen(settings::kAppKey)) {
    key->SetValue(book, type == 0 ? platform::REG_BINARY : type, record.data(),
                  std::uint32_t(record.size()));
  }
  fuzz::ReadBook(book, plan == 2);
  env.Host().TakeMessages();
  return 0;
}
