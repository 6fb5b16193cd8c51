#pragma once
// Ruled boxes beside and around a line's text (罫囲み), and the rectangles the renderer fills
// beside a line, in the line's own frame: along it in reading direction, across it the way
// lines stack.
#include "layout/LayoutTable.h"
#include "platform/Gdi.h"

namespace platform {
class CDC;
}

namespace render {

// A stretch along or across a line from its origin, at window scale.
struct Span {
  int low;
  int high;
};

// The rectangle `along` by `across` from the line's origin (x, y), in the surface's pixels.
platform::CRect RectBeside(const layout::LayoutRow& row, int x, int y, Span along, Span across,
                           int scale);

// Which sides of a box are drawn: before and after along the line, at the low and high edge
// across it.
enum BoxSide : unsigned { kAlongLow = 1, kAlongHigh = 2, kAcrossLow = 4, kAcrossHigh = 8 };
inline constexpr unsigned kAllSides = 15;

// The sides of the box `along` by `across`, a window pixel thick, inside it, in the text colour.
void DrawBox(platform::CDC* pDC, const layout::LayoutRow& row, int x, int y, Span along,
             Span across, unsigned sides, int scale);

}  // namespace render
