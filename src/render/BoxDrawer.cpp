/*
 * Maps spans along and across a line to surface rectangles through the row's run and stack
 * directions, and rules a box by filling one thin strip for each side asked for.
 */
#include "render/BoxDrawer.h"

#include <algorithm>

#include "platform/Dc.h"

namespace render {

platform::CRect RectBeside(const layout::LayoutRow& row, int x, int y, Span along, Span across,
                           int scale) {
  const int x0 = x + scale * (row.run.dx * along.low + row.stack.dx * across.low);
  const int y0 = y + scale * (row.run.dy * along.low + row.stack.dy * across.low);
  const int x1 = x + scale * (row.run.dx * along.high + row.stack.dx * across.high);
  const int y1 = y + scale * (row.run.dy * along.high + row.stack.dy * across.high);
  // A direction of -1 swaps the ends: x 100, scale 2, run.dx -1, stack.dx 0 and along 0 to 10 give
  // x0 100 and x1 80.
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void DrawBox(platform::CDC* pDC, const layout::LayoutRow& row, int x, int y, Span along,
             Span across, unsigned sides, int scale) {
  // In an empty box the one-unit strips below would fall outside its spans.
  if (along.high <= along.low || across.high <= across.low) return;
  const platform::COLORREF color = pDC->GetTextColor();
  const auto fill = [&](Span a, Span c) {
    pDC->FillSolidRect(RectBeside(row, x, y, a, c, scale), color);
  };
  if (sides & kAlongLow) fill({along.low, along.low + 1}, across);
  if (sides & kAlongHigh) fill({along.high - 1, along.high}, across);
  if (sides & kAcrossLow) fill(along, {across.low, across.low + 1});
  if (sides & kAcrossHigh) fill(along, {across.high - 1, across.high});
}

}  // namespace render
