// A stored settings record of any bytes and type read into a page view, which then lays out
// and draws a book with whatever the record reader let through.
#include "FuzzSupport.h"
#include "document/SettingsStore.h"
#include "document/MakimonoDoc.h"
#include "views/MakimonoLegacyView.h"

namespace {
constexpr char kBook[] =
    "\x8C\x8E\x82\xCC\x93\xB9\n\x81\x73\x8C\x8E\x81\x74\x81\x79\x82\xC2\x82\xAB\x81\x7A\x82\xCC"
    "\x93\xB9\x81\x42\n";  // 月の道 / 《月》【つき】の道。
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  env.FreshStore();
  fuzz::Bytes in(data, size);
  const std::uint32_t type = std::uint32_t(in.Pick(5));  // REG_NONE .. REG_DWORD
  const std::string_view record = in.Rest();
  const std::u16string book = env.WriteFile("book.txt", kBook);
  if (auto key = platform::RegKey::CreateOrOpen(settings::kAppKey)) {
    key->SetValue(book, type == 0 ? platform::REG_BINARY : type, record.data(),
                  std::uint32_t(record.size()));
  }
  CMakimonoDoc doc;
  CMakimonoLegacyView view;
  doc.AddView(&view);
  view.OnCreate();
  view.SetClientSize(240, 320);
  doc.LoadDocument(book);
  view.UpdateWindow();
  view.PageForward();
  view.LineBack();
  view.UpdateWindow();
  env.Host().TakeMessages();
  return 0;
}
