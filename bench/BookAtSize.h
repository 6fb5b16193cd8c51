#pragma once
// A corpus book opened in a page view as the benchmarks read it: one size, one layout, one
// notation, ruby shown, the ruby and its gap inside the line spacing.
#include <filesystem>

#include "BenchSupport.h"
#include "document/MakimonoDoc.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

namespace bench {

// False when the view cannot be made or the book not read.
inline bool OpenBookAtSize(CMakimonoDoc& doc, CMakimonoViewBase& view,
                           const std::filesystem::path& book, const PageSize& size, int layout,
                           int docType) {
  doc.AddView(&view);
  if (view.OnCreate() != 0) return false;
  view.SetClientSize(size.cx, size.cy);
  view.SetClientSize(size.cx, size.cy);  // the anti-aliased view ignores the first
  if (!doc.LoadDocument(platform::Utf8ToUtf16(book.string()))) return false;
  DocSettings settings = view.DipSettings();  // the headless host's ratio is 1
  settings.m_nLayout = layout;
  settings.m_nDocType = docType;
  settings.m_bShowRuby = TRUE;
  settings.m_nFontSize = size.fontSize;
  settings.m_nRubySize = size.rubySize;
  settings.m_nLineSpacing = size.rubySize + settings.m_nRubyGap + 1;
  settings.m_nTopLine = 0;
  view.SetDipSettings(settings);
  view.Relayout();
  return true;
}

}  // namespace bench
