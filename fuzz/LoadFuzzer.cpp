// A file's bytes decoded and loaded as a book: the decoders' counts and their output agree, and
// the loaded text ends as the page view expects.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "document/MakimonoDoc.h"
#include "platform/Cp932.h"
#include "platform/TextDecoder.h"
#include "views/MakimonoViewBase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& env = fuzz::Environment::Get();
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::size_t length = platform::Cp932DecodedLength(bytes, size);
  std::vector<char16_t> out(length + 1);
  if (platform::Cp932Decode(bytes, size, out.data(), out.size()) != length) std::abort();
  if (platform::DecodeCp932(std::string_view(bytes, size)).size() + 1 != length) std::abort();
  // A load's one pass fits the block sized from the bytes and gives what the measure says.
  using platform::TextEncoding;
  for (TextEncoding e : {TextEncoding::kAuto, TextEncoding::kCp932, TextEncoding::kUtf8,
                         TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    platform::TextDecoder once(bytes, size, e);
    std::vector<char16_t> block(once.Capacity());
    if (once.Decode(block.data(), block.size()) !=
        platform::TextDecoder(bytes, size, e).DecodedLength())
      std::abort();
  }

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
