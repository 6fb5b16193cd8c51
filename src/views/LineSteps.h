#pragma once
// The rectangles of the one-line steps, one table row per layout: how the window scrolls and
// how the anti-aliased view moves its page image, and the bands at the page's ends that every
// step then paints afresh.
//
// In layouts 0 and 4 the window scroll stops one row above the slots' end in both views; that
// row lies in the far band, which the step paints afresh.
#include <algorithm>
#include <utility>
#include <vector>

#include "layout/PageGeometry.h"
#include "platform/Dc.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"

namespace linesteps {

// The names the rows are written in: client size, line pitch, the band no slot covers, lines per
// page; and the way the lines stack, which picks the row.
enum class Stacking { kDown, kRight, kLeft, kUp };

struct Metrics {
  int w, h, s, r, L;
  Stacking stacking;
};

inline Metrics MetricsOf(const layout::PageGeometry& g) {
  const layout::Way stack = g.Row().stack;
  const Stacking stacking = stack.AlongX()
                                ? (stack.Backwards() ? Stacking::kLeft : Stacking::kRight)
                                : (stack.Backwards() ? Stacking::kUp : Stacking::kDown);
  return {g.cxClient, g.cyClient, g.pitch, g.Uncovered(), g.linesPerPage, stacking};
}

// A window scroll by (dx, dy) inside `clip`.
struct Scroll {
  platform::CRect clip;
  int dx, dy;
};

// A block move inside the back buffer: rectangle `from` goes to point `to`.
struct MoveFrom {
  platform::CRect from;
  platform::CPoint to;
};

// Direct view: the scroll; the bands (StepBands) are painted after it.
inline Scroll DirectLineBack(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight: return {{0, 0, w - r, h}, s, 0};
    case Stacking::kLeft: return {{r, 0, w, h}, -s, 0};
    case Stacking::kUp: return {{0, r, w, h}, 0, -s};
    default: return {{0, 0, w, L * s - 1}, 0, s};  // Stacking::kDown
  }
}

inline Scroll DirectLineForward(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight: return {{0, 0, w - r, h}, -s, 0};
    case Stacking::kLeft: return {{r, 0, w, h}, s, 0};
    case Stacking::kUp: return {{0, 0, w, h}, 0, s};
    default: return {{0, 0, w, L * s - 1}, 0, -s};
  }
}

// The anti-aliased view shows page row j of its page image (back-buffer row 2h - 1 + j) at
// window row j - 1. Its rows below keep that offset throughout: a page row moves to the page row
// one pitch on, window row h - 1 shows page row h and stays background, and the moves of the
// page image leave out its row 0, which is also the drawing area's last row and holds whatever
// was drawn there last.

// Anti-aliased step: move the page image one pitch on and scroll the window; the bands are
// drawn, reduced and shown after.
struct AntiAliasedStep {
  MoveFrom move;
  Scroll scroll;
};

inline AntiAliasedStep AntiAliasedLineBack(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight:
      return {{{0, 2 * h, w - s - r, 3 * h}, {s, 2 * h}}, {{0, 0, w - r, h}, s, 0}};
    case Stacking::kLeft: return {{{r + s, 2 * h, w, 3 * h}, {r, 2 * h}}, {{r, 0, w, h}, -s, 0}};
    case Stacking::kUp: {
      const int t = std::max(r, 1);  // the first page row the move may write
      return {{{0, 2 * h - 1 + t + s, w, 3 * h - 1}, {0, 2 * h - 1 + t}},
              {{0, std::max(r - 1, 0), w, h - 1}, 0, -s}};
    }
    default:  // Stacking::kDown
      return {{{0, 2 * h, w, 2 * h - 1 + (L - 1) * s}, {0, 2 * h + s}},
              {{0, 0, w, L * s - 1}, 0, s}};
  }
}

inline AntiAliasedStep AntiAliasedLineForward(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight: return {{{s, 2 * h, w, 3 * h}, {0, 2 * h}}, {{0, 0, w - r, h}, -s, 0}};
    case Stacking::kLeft: return {{{0, 2 * h, w - s, 3 * h}, {s, 2 * h}}, {{r, 0, w, h}, s, 0}};
    case Stacking::kUp: {
      const int t = std::max(r, 1);  // the first page row the move may read
      return {{{0, 2 * h - 1 + t, w, 3 * h - 1 - s}, {0, 2 * h - 1 + t + s}},
              {{0, 0, w, h - 1}, 0, s}};
    }
    default:  // Stacking::kDown
      return {{{0, 2 * h + s, w, 2 * h + L * s - 1}, {0, 2 * h}}, {{0, 0, w, L * s - 1}, 0, -s}};
  }
}

// The window rectangle of the stacked distances d0 to d1 - 1 from the edge the first slot
// stands at, across the whole line extent.
inline platform::CRect StackBand(const layout::PageGeometry& g, int d0, int d1) {
  const int extent = g.StackExtent();
  d0 = std::clamp(d0, 0, extent);
  d1 = std::clamp(d1, d0, extent);
  const layout::Way stack = g.Row().stack;
  const int low = stack.Backwards() ? extent - d1 : d0;
  const int high = stack.Backwards() ? extent - d0 : d1;
  return stack.AlongX() ? platform::CRect{low, 0, high, g.cyClient}
                        : platform::CRect{0, low, g.cxClient, high};
}

// What a line step paints afresh after its scroll: the window at both ends of the stack, over
// the end slots and as far as a line's ink reaches past them (`reach`), where lines come and
// go and neighbours' ink meets. Between them the scrolled pixels are already the page's. Top
// first; one band when the two meet.
inline std::vector<platform::CRect> StepBands(const layout::PageGeometry& g, int reach) {
  const int firstEnd = g.lineSpacing + g.pitch + reach + 1;
  const int lastStart = (g.linesPerPage - 1) * g.pitch - 1 - reach;
  if (lastStart <= firstEnd) return {StackBand(g, 0, g.StackExtent())};
  std::vector<platform::CRect> bands{StackBand(g, 0, firstEnd),
                                     StackBand(g, lastStart, g.StackExtent())};
  if (bands[1].top < bands[0].top) std::swap(bands[0], bands[1]);
  return bands;
}

// Scrolls the window and marks it valid, so that nothing repaints the uncovered part: the step
// paints it itself. A repaint already pending covers the whole window and shows the new top
// line; the scroll must not cancel it.
inline void ScrollAndValidate(CWnd& wnd, const Scroll& s) {
  const bool repaintPending = wnd.IsInvalid();
  wnd.ScrollWindow(s.dx, s.dy, s.clip);
  if (!repaintPending) wnd.Validate();
}

inline void Move(platform::CDC& surface, const MoveFrom& m) {
  surface.BitBlt(m.to.x, m.to.y, m.from.Width(), m.from.Height(), surface, m.from.left, m.from.top);
}

}  // namespace linesteps
