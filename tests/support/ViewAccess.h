#pragma once
// The page view's fields as the page views themselves set them: sizes at device size that no
// sheet offers, a title, without the relayout the view's own setters make.
#include <string>

#include "document/DocSettingsStore.h"
#include "platform/Types.h"
#include "views/MakimonoViewBase.h"

struct TestViewAccess {
  static DocSettings& Settings(CMakimonoViewBase& view) { return view; }
  static int& PitchFontSize(CMakimonoViewBase& view) { return view.m_nPitchFontSize; }
  static std::u16string& Title(CMakimonoViewBase& view) { return view.m_strTitle; }
  static BOOL& SkipNextSize(CMakimonoViewBase& view) { return view.m_bSkipNextSize; }
};

inline DocSettings& Fields(CMakimonoViewBase& view) { return TestViewAccess::Settings(view); }
inline int& PitchField(CMakimonoViewBase& view) { return TestViewAccess::PitchFontSize(view); }
inline std::u16string& TitleField(CMakimonoViewBase& view) { return TestViewAccess::Title(view); }
inline BOOL& SkipNextSizeField(CMakimonoViewBase& view) {
  return TestViewAccess::SkipNextSize(view);
}
