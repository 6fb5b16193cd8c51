#pragma once
// The top lines the movement steps go to, the same in both page views.
#include <algorithm>

#include "views/MakimonoViewBase.h"

namespace topline {

// The top line at which the last display line fills the last slot, or the last page break's
// line when that is later; negative when the document is shorter than a page.
inline int EndPosition(const CMakimonoViewBase& view) { return view.EndPosition(); }

// Where a forward step that went beyond the end comes back to.
inline int BackToEnd(const CMakimonoViewBase& view) { return std::max(EndPosition(view), 0); }

inline int AfterPageBack(const CMakimonoViewBase& view) { return view.PrevPageTop(view.TopLine()); }

inline int AfterPageForward(const CMakimonoViewBase& view) {
  return std::max(view.NextPageTop(view.TopLine()), 0);
}

}  // namespace topline
