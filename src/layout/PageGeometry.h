#pragma once
// The page's measures for one client size and one set of display settings, at window scale:
// made once per size or settings change, read by the layout, the renderer and the line steps.
#include <algorithm>

#include "layout/LayoutTable.h"
#include "platform/Gdi.h"

namespace layout {

inline constexpr int kLineMargin = 5;  // pixels before the first character of a line

struct PageGeometry {
  int layout = 0;
  int cxClient = 0;
  int cyClient = 0;
  int lineSpacing = 0;  // the gap before the first line, and between lines
  int pitch = 0;        // from one line to the next: the gap plus the pitch font's size
  int margin = kLineMargin;
  int pageMargin = 0;  // a band of the background this wide around the text, on every side
  int charsPerLine = 0;
  int linesPerPage = 0;

  const LayoutRow& Row() const { return LayoutOf(layout); }
  // The extent of the text area (the client inside the page margins) a line runs along, and the
  // one lines stack along.
  int LineExtent() const { return Inner(Row().run.AlongX() ? cxClient : cyClient); }
  int StackExtent() const { return Inner(Row().stack.AlongX() ? cxClient : cyClient); }
  int Inner(int clientExtent) const { return std::max(clientExtent - 2 * pageMargin, 0); }
  // The band at the stack's far end that no slot covers.
  int Uncovered() const { return pitch > 0 ? StackExtent() % pitch : 0; }

  // Slot i shows the i-th line of the page: the origin handed to DrawLine for it.
  platform::CPoint SlotOrigin(int i) const {
    const LayoutRow& row = Row();
    const int lineStart = row.startsAtLineGap ? lineSpacing : margin;
    const int stacked = lineSpacing + i * pitch;
    const int along = pageMargin + (row.run.Backwards() ? LineExtent() - lineStart : lineStart);
    const int across = pageMargin + (row.stack.Backwards() ? StackExtent() - stacked : stacked);
    return row.run.AlongX() ? platform::CPoint{along, across} : platform::CPoint{across, along};
  }
};

// Characters per line and lines per page from the client size and the settings. Stored records
// are checked, so a zero size or pitch can only come through a broken setting path: it gives
// zero rather than a fault.
inline PageGeometry ComputeGeometry(int layout, int cx, int cy, int fontSize, int pitchFontSize,
                                    int lineSpacing, int kinsokuArea, int pageMargin = 0) {
  PageGeometry g;
  g.layout = layout;
  g.pageMargin = std::max(pageMargin, 0);
  g.cxClient = cx;
  g.cyClient = cy;
  g.lineSpacing = lineSpacing;
  g.pitch = lineSpacing + pitchFontSize;
  g.charsPerLine = fontSize > 0 ? (g.LineExtent() - g.margin) / fontSize - kinsokuArea : 0;
  g.linesPerPage = g.pitch > 0 ? g.StackExtent() / g.pitch : 0;
  return g;
}

}  // namespace layout
