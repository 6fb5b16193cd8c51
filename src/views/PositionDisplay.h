#pragma once
// The reading position beside the command bar and in the window title, for every page view:
// in display lines, pages or percent as the settings say, and how far the book is read.
#include <string>

class CMakimonoViewBase;

namespace pageview {

// "top / count", both counted from 1; "top / …" for a count of -1 (not known yet).
std::u16string PositionText(int nTopLine, int nLineCount);

// The page shown and the pages of the book, counted from 1 by the page turns from its first
// line; a top line between two turns' pages counts as the earlier. `pages` is -1 until the
// whole book is laid out.
struct PageCount {
  int page = 1;
  int pages = 1;
};
PageCount PagesAt(const CMakimonoViewBase& view, int nTopLine);

// How much of the text lies before the end of the page at top line `nTopLine`, 0 to 1: 1 on
// the last page.
double ReadFraction(const CMakimonoViewBase& view, int nTopLine);

// The position of the page at top line `nTopLine` in the form `form` (settings::PositionForm):
// "12 / 205", "12 / 205 頁", "6 %".
std::u16string PositionText(const CMakimonoViewBase& view, int nTopLine, int form);

void ShowPosition(const CMakimonoViewBase& view);

}  // namespace pageview
