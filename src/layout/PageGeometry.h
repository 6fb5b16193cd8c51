#pragma once
// The page's measures for one client size and one set of display settings, at window scale:
// made once per size or settings change, read by the layout, the renderer and the line steps.
#include <algorithm>

#include "layout/LayoutTable.h"
#include "platform/Gdi.h"

namespace layout {

inline constexpr int kLineMargin = 5;  // pixels before the first character of a line
// A spread is shown only while each of its pages holds at least this many lines.
inline constexpr int kMinSpreadPageLines = 10;

// How the text block sits in the client, beyond the font sizes.
struct PageShape {
  int pageMargin = 0;    // a band of the background this wide around the text, on every side
  int maxLineChars = 0;  // the measure: characters a line holds at most; 0 for no limit
  bool spread = false;   // two pages side by side in vertical writing, where the window allows
  int progressLine = 0;  // the progress line's thickness at the page's foot; 0 for none
};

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
  // The text block, in client pixels: along the way lines run and the way they stack.
  int runLow = 0, runHigh = 0;
  int stackLow = 0, stackHigh = 0;
  // A spread's lines per page (0 on one page), and how much further than a pitch the first line
  // of its second page stands from the last of its first: the gutter.
  int spreadPageLines = 0;
  int gutterSkip = 0;
  int progressLine = 0;

  const LayoutRow& Row() const { return LayoutOf(layout); }
  // The extent of the text block a line runs along, and the one lines stack along.
  int LineExtent() const { return runHigh - runLow; }
  int StackExtent() const { return stackHigh - stackLow; }
  // The band at the stack's far end that no slot covers.
  int Uncovered() const {
    return pitch > 0 ? std::max(StackExtent() - linesPerPage * pitch - gutterSkip, 0) : 0;
  }
  bool IsSpread() const { return spreadPageLines > 0; }
  // The slots fill the client from its edges, one pitch apart, and nothing else is drawn: a line
  // step may scroll the window and paint only the ends.
  bool StepsScroll() const { return pageMargin == 0 && !IsSpread() && progressLine == 0; }

  // Slot i shows the i-th line of the page: the origin handed to DrawLine for it.
  platform::CPoint SlotOrigin(int i) const {
    const LayoutRow& row = Row();
    const int lineStart = row.startsAtLineGap ? lineSpacing : margin;
    const int skip = IsSpread() && i >= spreadPageLines ? gutterSkip : 0;
    const int stacked = lineSpacing + i * pitch + skip;
    const int along = row.run.Backwards() ? runHigh - lineStart : runLow + lineStart;
    const int across = row.stack.Backwards() ? stackHigh - stacked : stackLow + stacked;
    return row.run.AlongX() ? platform::CPoint{along, across} : platform::CPoint{across, along};
  }

  // The band at the page's foot the progress line stands in the middle of: the page margin, or
  // room for the line and a gap of its thickness either side.
  int FootBand() const { return progressLine > 0 ? std::max(pageMargin, 3 * progressLine) : 0; }

  // The progress line drawn `fraction` (0 to 1) of the way along the page's foot, in client
  // pixels: across the text block the way reading advances (the stack in vertical writing, the
  // run in horizontal writing), in the foot band.
  platform::CRect ProgressRect(double fraction) const {
    if (progressLine <= 0) return {};
    const LayoutRow& row = Row();
    const Way bar = row.vertical ? row.stack : row.run;
    const Way foot = row.vertical ? row.run : row.stack;
    const int low = row.vertical ? stackLow : runLow;
    const int high = row.vertical ? stackHigh : runHigh;
    const int length = static_cast<int>((high - low) * std::clamp(fraction, 0.0, 1.0) + 0.5);
    const int from = bar.Backwards() ? high - length : low;
    const int offset = (FootBand() - progressLine) / 2;
    const int at = foot.Backwards() ? offset
                                    : (foot.AlongX() ? cxClient : cyClient) - offset - progressLine;
    return bar.AlongX() ? platform::CRect{from, at, from + length, at + progressLine}
                        : platform::CRect{at, from, at + progressLine, from + length};
  }
};

// Characters per line and lines per page from the client size and the settings. Stored records
// are checked, so a zero size or pitch can only come through a broken setting path: it gives
// zero rather than a fault.
inline PageGeometry ComputeGeometry(int layout, int cx, int cy, int fontSize, int pitchFontSize,
                                    int lineSpacing, int kinsokuArea, const PageShape& shape = {}) {
  PageGeometry g;
  g.layout = layout;
  g.pageMargin = std::max(shape.pageMargin, 0);
  g.cxClient = cx;
  g.cyClient = cy;
  g.lineSpacing = lineSpacing;
  g.pitch = lineSpacing + pitchFontSize;
  g.progressLine = std::max(shape.progressLine, 0);
  const LayoutRow& row = g.Row();
  const int runClient = row.run.AlongX() ? cx : cy;
  const int stackClient = row.stack.AlongX() ? cx : cy;
  const int m = g.pageMargin;
  g.runLow = m;
  g.runHigh = std::max(runClient - m, m);
  g.stackLow = m;
  g.stackHigh = std::max(stackClient - m, m);
  // The foot keeps room for the progress line: the bar and a gap of its thickness either side.
  if (g.progressLine > 0) {
    const int foot = g.FootBand();
    const Way way = row.vertical ? row.run : row.stack;
    int& low = row.vertical ? g.runLow : g.stackLow;
    int& high = row.vertical ? g.runHigh : g.stackHigh;
    const int client = row.vertical ? runClient : stackClient;
    if (way.Backwards()) {
      low = std::min(foot, high);
    } else {
      high = std::max(client - foot, low);
    }
  }
  g.charsPerLine = fontSize > 0 ? (g.LineExtent() - g.margin) / fontSize - kinsokuArea : 0;
  const bool wide = g.StackExtent() > g.LineExtent();  // as the reader holds the page
  // A measure narrower than the block centres the lines in it, their hanging room included.
  if (shape.maxLineChars > 0 && fontSize > 0 && g.charsPerLine > shape.maxLineChars) {
    const int needed = g.margin + (shape.maxLineChars + kinsokuArea) * fontSize;
    g.runLow += (g.LineExtent() - needed) / 2;
    g.runHigh = g.runLow + needed;
    g.charsPerLine = shape.maxLineChars;
  }
  g.linesPerPage = g.pitch > 0 ? g.StackExtent() / g.pitch : 0;
  // Two pages where the page is wider than tall as the reader holds it, each page one half of
  // the stack, the halves apart by a gutter of at least two body sizes or page margins.
  if (shape.spread && row.vertical && g.pitch > 0 && wide) {
    const int gutter = 2 * std::max(m, fontSize);
    const int pageLines = std::max(g.StackExtent() - gutter, 0) / (2 * g.pitch);
    if (pageLines >= kMinSpreadPageLines) {
      g.spreadPageLines = pageLines;
      g.linesPerPage = 2 * pageLines;
      g.gutterSkip = g.StackExtent() - g.linesPerPage * g.pitch;
    }
  }
  return g;
}

}  // namespace layout
