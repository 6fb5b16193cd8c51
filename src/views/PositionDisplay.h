#pragma once
// The reading position beside the command bar and in the window title, for every page view:
// in display lines, pages or percent as the settings say, and how far the book is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The same count as PagesAt, from the page turns' top lines kept for one whole line table at
// one page size: a count is a search, made again once the table, its size or the turn's
// length is another.
class PageTops {
 public:
  PageCount At(const CMakimonoViewBase& view, int nTopLine);

 private:
  struct Source {
    std::uint64_t table = 0;
    int lineCount = 0;
    int linesPerPage = 0;
    int step = 0;
    int end = 0;
    bool operator==(const Source&) const = default;
  };
  std::optional<Source> m_source;
  std::vector<int> m_tops;  // where each turn from the first line lands, ascending
};

// How much of the text lies before the end of the page at top line `nTopLine`, 0 to 1: 1 on
// the last page.
double ReadFraction(const CMakimonoViewBase& view, int nTopLine);

// The position of the page at top line `nTopLine` in the form `form` (settings::PositionForm):
// "12 / 205", "12 / 205 頁", "6 %"; the pages counted by `tops` when given.
std::u16string PositionText(const CMakimonoViewBase& view, int nTopLine, int form,
                            PageTops* tops = nullptr);

// The view's position in the command bar, the title and the script's line position; `tops`
// is the view's own, kept from one call to the next.
void ShowPosition(const CMakimonoViewBase& view, PageTops& tops);

}  // namespace pageview
