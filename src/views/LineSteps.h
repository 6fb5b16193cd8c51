#pragma once
// The rectangles of the one-line steps, one table row per layout: how the window scrolls, which
// strip the new line takes, and how the anti-aliased view moves and fills its page image. The
// new line's origin is its slot's (PageGeometry::SlotOrigin).
//
// In layouts 0 and 4 the window scroll stops one row above the slots' end in both views, and the
// direct view's forward strip starts one row above its slot: each slot's last row may keep what
// it had or come out blank until the next repaint.
#include <algorithm>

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

// A copy that fills rectangle `to` from point `from` of the source.
struct CopyTo {
  platform::CRect to;
  platform::CPoint from;
};

// A block move inside the back buffer: rectangle `from` goes to point `to`.
struct MoveFrom {
  platform::CRect from;
  platform::CPoint to;
};

// Page pixels x to x + cx - 1 by y to y + cy - 1, as DownsampleRect takes them.
struct PageStrip {
  int x, y, cx, cy;
};

// Direct view: scroll, then fill the strip the new line is drawn on.
struct DirectStep {
  Scroll scroll;
  platform::CRect fill;
};

inline DirectStep DirectLineBack(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight: return {{{0, 0, w - r, h}, s, 0}, {0, 0, s, h}};
    case Stacking::kLeft: return {{{r, 0, w, h}, -s, 0}, {w - s, 0, w, h}};
    case Stacking::kUp: return {{{0, r, w, h}, 0, -s}, {0, h - s, w, h}};
    default: return {{{0, 0, w, L * s - 1}, 0, s}, {0, 0, w, s}};  // Stacking::kDown
  }
}

inline DirectStep DirectLineForward(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight: return {{{0, 0, w - r, h}, -s, 0}, {(L - 1) * s, 0, w, h}};
    case Stacking::kLeft: return {{{r, 0, w, h}, s, 0}, {0, 0, r + s, h}};
    case Stacking::kUp: return {{{0, 0, w, h}, 0, s}, {0, 0, w, r + s}};
    default: return {{{0, 0, w, L * s - 1}, 0, -s}, {0, (L - 1) * s - 1, w, h}};
  }
}

// The anti-aliased view shows page row j of its page image (back-buffer row 2h - 1 + j) at
// window row j - 1. Its rows below keep that offset throughout: a page row moves to the page row
// one pitch on, window row h - 1 shows page row h and stays background, and the moves of the
// page image leave out its row 0, which is also the drawing area's last row and holds whatever
// was drawn there last.

// Anti-aliased step back, in order: clear the drawing area's strip, draw the new line there at
// twice its slot origin, move the page image one pitch on, reduce the strip into it, scroll the
// window, show the strip.
struct DoubleBackStep {
  platform::CRect clear;
  MoveFrom move;
  PageStrip reduce;
  Scroll scroll;
  CopyTo show;
};

inline DoubleBackStep DoubleLineBack(const Metrics& m) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight:
      return {{0, 0, 2 * s, 2 * h},
              {{0, 2 * h, w - s - r, 3 * h}, {s, 2 * h}},
              {0, 0, s, h},
              {{0, 0, w - r, h}, s, 0},
              {{0, 0, s, h}, {0, 2 * h}}};
    case Stacking::kLeft:
      return {{2 * w - 2 * s, 0, 2 * w, 2 * h},
              {{r + s, 2 * h, w, 3 * h}, {r, 2 * h}},
              {w - s, 0, s, h},
              {{r, 0, w, h}, -s, 0},
              {{w - s, 0, w, h}, {w - s, 2 * h}}};
    case Stacking::kUp: {
      const int t = std::max(r, 1);  // the first page row the move may write
      return {{0, 2 * h - 2 * s, 2 * w, 2 * h},
              {{0, 2 * h - 1 + t + s, w, 3 * h - 1}, {0, 2 * h - 1 + t}},
              {0, h - s, w, s},
              {{0, std::max(r - 1, 0), w, h - 1}, 0, -s},
              {{0, h - s - 1, w, h - 1}, {0, 3 * h - 1 - s}}};
    }
    default:  // Stacking::kDown
      return {{0, 0, 2 * w, 2 * s},
              {{0, 2 * h, w, 2 * h - 1 + (L - 1) * s}, {0, 2 * h + s}},
              {0, 0, w, s},
              {{0, 0, w, L * s - 1}, 0, s},
              {{0, 0, w, s}, {0, 2 * h}}};
  }
}

// Anti-aliased step forward, in order: scroll the window, show slot k of the next-page image in
// the window's last slot, move the page image one pitch on, copy the same slot into its last
// slot.
struct DoubleForwardStep {
  Scroll scroll;
  CopyTo show;
  MoveFrom move;
  CopyTo keep;
};

inline DoubleForwardStep DoubleLineForward(const Metrics& m, int k) {
  const auto [w, h, s, r, L, stacking] = m;
  switch (stacking) {
    case Stacking::kRight:
      return {{{0, 0, w - r, h}, -s, 0},
              {{(L - 1) * s, 0, L * s, h}, {w + k * s, 2 * h}},
              {{s, 2 * h, w, 3 * h}, {0, 2 * h}},
              {{(L - 1) * s, 2 * h, L * s, 3 * h}, {w + k * s, 2 * h}}};
    case Stacking::kLeft:
      return {{{r, 0, w, h}, s, 0},
              {{r, 0, r + s, h}, {2 * w - (k + 1) * s, 2 * h}},
              {{0, 2 * h, w - s, 3 * h}, {s, 2 * h}},
              {{r, 2 * h, r + s, 3 * h}, {2 * w - (k + 1) * s, 2 * h}}};
    case Stacking::kUp: {
      const int t = std::max(r, 1);  // the first page row the move may read
      return {{{0, 0, w, h - 1}, 0, s},
              {{0, r - 1, w, r - 1 + s}, {w, 3 * h - 1 - (k + 1) * s}},
              {{0, 2 * h - 1 + t, w, 3 * h - 1 - s}, {0, 2 * h - 1 + t + s}},
              {{0, 2 * h - 1 + r, w, 2 * h - 1 + r + s}, {w, 3 * h - 1 - (k + 1) * s}}};
    }
    default:  // Stacking::kDown
      return {{{0, 0, w, L * s - 1}, 0, -s},
              {{0, (L - 1) * s - 1, w, L * s - 1}, {w, 2 * h - 1 + k * s}},
              {{0, 2 * h + s, w, 2 * h + L * s - 1}, {0, 2 * h}},
              {{0, 2 * h - 1 + (L - 1) * s, w, 2 * h - 1 + L * s}, {w, 2 * h - 1 + k * s}}};
  }
}

// Scrolls the window and marks it valid, so that nothing repaints the uncovered part: the step
// paints it itself. A repaint already pending covers the whole window and shows the new top
// line; the scroll must not cancel it.
inline void ScrollAndValidate(CWnd& wnd, const Scroll& s) {
  const bool repaintPending = wnd.IsInvalid();
  wnd.ScrollWindow(s.dx, s.dy, s.clip);
  if (!repaintPending) wnd.Validate();
}

// Copies into `target` from `source`; the two may be the same surface.
inline void Copy(platform::CDC& target, const CopyTo& c, const platform::CDC& source) {
  target.BitBlt(c.to.left, c.to.top, c.to.Width(), c.to.Height(), source, c.from.x, c.from.y);
}
inline void Move(platform::CDC& surface, const MoveFrom& m) {
  surface.BitBlt(m.to.x, m.to.y, m.from.Width(), m.from.Height(), surface, m.from.left, m.from.top);
}

}  // namespace linesteps
