// A file's bytes decoded and loaded as a book: the decoder's count and its output agree, and
// the loaded text ends as the page view expects.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "document/MakimonoDoc.h"
#include "layout/MakimonoViewBase.h"
#include "platform/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::size_t length = platform::Cp932DecodedLength(bytes, size);
  std::vector<char16_t> out(length + 1);
  if (platform::Cp932Decode(bytes, size, out.data(), out.size()) != length) std::abort();
  if (platform::DecodeCp932(std::string_view(bytes, size)).size() + 1 != length) std::abort();

  env.FreshStore();
  CMakimonoDoc doc;
  CMakimonoViewBase view;
  doc.AddView(&view);
  view.OnCreate();
  view.SetClientSize(240, 320);
  if (doc.LoadDocument(env.WriteFile("book.txt", std::string_view(bytes, size)))) {
    if (!doc.m_pText || doc.m_nTextLength < 1) std::abort();
    if (doc.m_pText[doc.m_nTextLength - 1] != u'\n') std::abort();
  }
  env.Host().TakeMessages();
  return 0;
}
