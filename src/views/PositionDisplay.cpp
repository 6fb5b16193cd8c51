#include "views/PositionDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "document/SettingsStore.h"
#include "platform/Host.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

namespace pageview {

std::u16string PositionText(int nTopLine, int nLineCount) {
  if (nLineCount < 0) return platform::Utf8ToUtf16(std::to_string(nTopLine + 1)) + u" / …";
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", nTopLine + 1, nLineCount + 1);
  return platform::Utf8ToUtf16(text);
}

namespace {

// Calls `turned` with each page turn's top from the first line on, in order, until it says
// stop or the turns reach the end position. Each turn moves on by at least one line.
template <class Turned>
void WalkTurns(const CMakimonoViewBase& view, Turned turned) {
  for (int top = 0;;) {
    const int next = view.NextPageTop(top);
    // A turn that gets no further ends the walk; without this test the last page would loop for
    // ever.
    if (next <= top || !turned(next)) return;
    top = next;
  }
}

}  // namespace

PageCount PagesAt(const CMakimonoViewBase& view, int nTopLine) {
  PageCount count;
  WalkTurns(view, [&](int next) {
    ++count.pages;
    if (next <= nTopLine) ++count.page;
    return true;
  });
  if (!view.LayoutComplete()) count.pages = -1;
  return count;
}

PageCount PageTops::At(const CMakimonoViewBase& view, int nTopLine) {
  // Until the table is whole its turns may still move: only the page shown is counted.
  if (!view.LayoutComplete()) {
    // The kept turns go too, so that the finished table is walked afresh.
    m_source.reset();
    m_tops = {};
    PageCount count{1, -1};
    WalkTurns(view, [&](int next) {
      if (next > nTopLine) return false;
      ++count.page;
      return true;
    });
    return count;
  }
  const Source source{view.TableEdition(), view.LineCount(), view.Geometry().linesPerPage,
                      view.PageStep(), view.EndPosition()};
  if (m_source != source) {
    m_tops.clear();
    WalkTurns(view, [&](int next) {
      m_tops.push_back(next);
      return true;
    });
    m_tops.shrink_to_fit();
    m_source = source;
  }
  const auto turnsBefore = std::upper_bound(m_tops.begin(), m_tops.end(), nTopLine);
  return {1 + int(turnsBefore - m_tops.begin()), 1 + int(m_tops.size())};
}

double ReadFraction(const CMakimonoViewBase& view, int nTopLine) {
  const layout::BookLines book = view.Book();
  if (!view.HasLineTable() || view.LineCount() <= 0 || book.textLength <= 0) return 0.0;
  const int end = std::clamp(view.PageEnd(std::max(nTopLine, 0)), 0, view.LineCount());
  // The end of an unfinished table is not the end of the book, so only a whole one gives 1
  // outright.
  if (end == view.LineCount() && view.LayoutComplete()) return 1.0;
  return std::clamp(double(view.LineStart(end)) / book.textLength, 0.0, 1.0);
}

std::u16string PositionText(const CMakimonoViewBase& view, int nTopLine, int form,
                            PageTops* tops) {
  char text[48];
  if (form == settings::kPositionPages) {
    const PageCount count = tops ? tops->At(view, nTopLine) : PagesAt(view, nTopLine);
    if (count.pages < 0) {
      std::snprintf(text, sizeof text, "%d / … 頁", count.page);
    } else {
      std::snprintf(text, sizeof text, "%d / %d 頁", count.page, count.pages);
    }
  } else if (form == settings::kPositionPercent) {
    std::snprintf(text, sizeof text, "%d %%",
                  int(std::lround(100 * ReadFraction(view, nTopLine))));
  } else {
    return PositionText(nTopLine, view.LayoutComplete() ? view.LineCount() : -1);
  }
  return platform::Utf8ToUtf16(text);
}

void ShowPosition(const CMakimonoViewBase& view, PageTops& tops) {
  // Until the rest of the book is laid out its line count is not known.
  const int top = view.TopLine();
  // The host's line position is in lines whatever form the reader sees.
  const std::u16string lines = PositionText(view, top, settings::kPositionLines);
  const int form = view.GetDisplaySettings().nPositionDisplay;
  const std::u16string shown = form == settings::kPositionLines ? lines : PositionText(view, top, form, &tops);
  platform::Host& host = platform::CurrentHost();
  host.SetCommandBarText(shown);
  host.SetWindowTitle(view.DisplayTitle() + u" （" + shown + u"）");
  host.SetLinePosition(lines);
}

}  // namespace pageview
