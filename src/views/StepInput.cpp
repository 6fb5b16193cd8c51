/*
 * Maps keys and taps to page steps through the layout table, so that the same arrow or tap can
 * move differently in each layout. KeyStep looks up the four directions and fixes the page keys;
 * TapStep picks the axis and leaves the quartering to QuarterZone.
 */
#include "views/StepInput.h"

#include "platform/Wnd.h"

namespace views {
namespace {

// The quarter of an extent a tap at `position` falls in, 1 to 4 from its start.
layout::Move QuarterZone(int position, int extent, bool reversed) {
  const int quarter = extent / 4;
  // With extent 103 a quarter is 25: position 30 is zone 2, or 3 when reversed, and 75 to 102 are
  // all zone 4.
  int zone = position < quarter ? 1 : position < 2 * quarter ? 2 : position < 3 * quarter ? 3 : 4;
  return static_cast<layout::Move>(reversed ? 5 - zone : zone);
}

}  // namespace

layout::Move KeyStep(UINT key, bool shift, int layoutNumber) {
  const layout::KeyMoves zones = layout::LayoutOf(layoutNumber).keys;
  switch (key) {
    case VK_RETURN:
    case VK_SPACE: return shift ? layout::kPageBack : layout::kPageForward;
    case VK_PRIOR: return layout::kPageBack;
    case VK_NEXT: return layout::kPageForward;
    case VK_UP:
    case 'E':
    case VK_OEM_PLUS: return zones.up;
    case VK_DOWN:
    case 'X':
    case VK_OEM_7: return zones.down;
    case VK_LEFT:
    case 'S':
    case VK_OEM_4: return zones.left;
    case VK_RIGHT:
    case 'D':
    case VK_OEM_6: return zones.right;
    default: return layout::kNoMove;
  }
}

layout::Move TapStep(int x, int y, int cx, int cy, int layoutNumber) {
  const layout::LayoutRow& row = layout::LayoutOf(layoutNumber);
  return row.tapAlongX ? QuarterZone(x, cx, row.tapReversed) : QuarterZone(y, cy, row.tapReversed);
}

}  // namespace views
