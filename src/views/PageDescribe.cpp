/*
 * Turns a page view into the plain description the renderer draws from. DescribePage takes the
 * view's geometry, has StyleOf copy its sizes, colours and fonts, then goes through the display
 * lines up to the page end and gives each an entry, laid out or not. DrawLine is the short way for
 * a single line: it takes that line already laid out from the view, pairs it with the same style
 * and draws at once.
 */
#include "views/PageDescribe.h"

#include <algorithm>

#include "document/MakimonoDoc.h"
#include "layout/AozoraLayout.h"
#include "render/LineRenderer.h"
#include "views/MakimonoViewBase.h"
#include "views/PositionDisplay.h"

namespace pageview {

render::PageStyle StyleOf(const CMakimonoViewBase& view, int scale) {
  render::PageStyle style;
  style.scale = scale;
  style.deviceRatio = view.DeviceRatio();
  style.fontSize = view.Settings().m_nFontSize;
  style.rubySize = view.Settings().m_nRubySize;
  style.rubyGap = view.Settings().m_nRubyGap;
  for (int level = 1; level <= 3; ++level) style.headingSizes[level - 1] = view.HeadingSize(level);
  style.showRuby = view.Settings().m_bShowRuby;
  style.specialCharCount = view.SpecialCharCount();
  const DisplaySettings display = view.GetDisplaySettings();
  style.fore = display.clrFore;
  style.back = display.clrBack;
  style.body = view.BodyFonts();
  style.ruby = view.RubyFonts();
  style.heading = view.HeadingFonts();
  style.note = view.NoteFonts();
  style.largeHeading = {view.HeadingFonts(1), view.HeadingFonts(2)};
  return style;
}

render::PageDescription DescribePage(const CMakimonoViewBase& view, int firstLine, int scale,
                                     const platform::CRect* band) {
  render::PageDescription page;
  page.geometry = view.Geometry();
  page.style = StyleOf(view, scale);
  if (!view.HasLineTable()) return page;
  if (page.geometry.progressLine > 0) page.readFraction = ReadFraction(view, firstLine);
  const layout::BookLines book = view.Book();
  const int lines = view.PageEnd(firstLine) - firstLine;
  const int centred = book.aozora ? aozora::CentredLinesFrom(*book.aozora, firstLine, lines) : 0;
  // Half the free slots go before the centred lines: 11 slots, 4 lines and a pitch of 30 give 7 *
  // 30 / 2 = 105. More lines than slots give no shift.
  if (centred > 0)
    page.centreShift = std::max(page.geometry.linesPerPage - centred, 0) * page.geometry.pitch / 2;
  for (int i = 0; i < lines; ++i) {
    std::optional<layout::LaidLine> line;
    // Moved lines stand in other slots' bands: all are laid out.
    if (!band || page.centreShift != 0 ||
        render::SlotMeetsBand(page.geometry, page.style, i, *band))
      line = layout::LayOutLine(book, firstLine + i);
    if (line && line->picture && view.GetDocument())
      line->picture->image = view.GetDocument()->Picture(line->picture->name);
    // A skipped line goes in empty, so that entry i stays slot i.
    page.lines.push_back(std::move(line));
  }
  return page;
}

int DrawLine(const CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine,
             int scale) {
  const std::optional<layout::LaidLine> line = view.LaidOutLine(nLine);
  if (!line) return -1;
  render::DrawLine(StyleOf(view, scale), view.Geometry(), *line, pDC, x, y);
  return 0;
}

}  // namespace pageview
