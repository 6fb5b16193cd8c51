#pragma once
// Draws display lines with their ruby, and vertical runs glyph by glyph, from a page description:
// at scale 1 onto the window (the direct view), at scale 2 into the drawing area of the
// anti-aliased view's back buffer. The style's sizes stay at window scale.
#include <string>

#include "layout/LaidLine.h"
#include "layout/PageGeometry.h"
#include "platform/Gdi.h"
#include "render/PageDescription.h"

namespace platform {
class CDC;
}

namespace render {

class BandSurface;

// How far a line's ink may reach beyond its slot either way, at window scale: its ruby on one
// side, a shifted or turned glyph on the other.
int InkReach(const PageStyle& style);

// Whether slot `slot`'s line may put ink in rectangle `band` of the page (window scale).
bool SlotMeetsBand(const layout::PageGeometry& geometry, const PageStyle& style, int slot,
                   const platform::CRect& band);

// Draws the page's lines that may put ink in rectangle `band` of the page (window scale), one a
// slot, onto `surface`, which stands for that rectangle at the style's scale.
void DrawPageBand(const PageDescription& page, BandSurface& surface, const platform::CRect& band);

// Draws the page's line in slot `slot` from (x, y), as the page shows it: a box that goes on
// over the page's edge is closed there.
void DrawSlot(const PageDescription& page, int slot, platform::CDC* pDC, int x, int y);

struct GlyphOffset {
  int dx;  // across the column, towards the ruby side
  int dy;  // along the column, in reading direction
};

// Where a glyph of class `glyphClass` and run size `size` stands within its cell.
GlyphOffset OffsetOf(int glyphClass, int size, int scale);

// Draws `line` from (x, y), its first character at the line's indent (type 3): annotations are
// left out, 外字 drawn as their characters.
void DrawLine(const PageStyle& style, const layout::PageGeometry& geometry,
              const layout::LaidLine& line, platform::CDC* pDC, int x, int y);

// Draws a run of body text or ruby in a vertical layout, one character a call, each turned and
// shifted by its class, in the fonts given. `nScreenPos` is the layout's screen position (0 to 2).
// With `turnsHyphen` the hyphen ‐ is turned as the dashes are (type 3 sets it so).
void DrawGlyphRun(const PageStyle& style, platform::CDC* pDC, int nScreenPos, int x, int y,
                  int nSize, const FontSlots& fonts, const std::u16string& strText,
                  bool turnsHyphen = false);

}  // namespace render
