#pragma once
// Draws display lines with their ruby, and vertical runs glyph by glyph, for both page views:
// at scale 1 onto the window (the direct view), at scale 2 into the drawing area of the
// anti-aliased view's back buffer. Sizes in the view's state stay at window scale.
#include <array>
#include <string>

#include "platform/Font.h"

#include "platform/Types.h"

#include "platform/Gdi.h"

namespace platform {
class CDC;
}
class CMakimonoViewBase;

namespace render {

class BandSurface;

// How far a line's ink may reach beyond its slot either way, at window scale: its ruby on one
// side, a shifted or turned glyph on the other.
int InkReach(const CMakimonoViewBase& view);

// Draws the lines from `firstLine` on, one a slot, that may put ink in rectangle `band` of the
// page (window scale), onto `surface`, which stands for that rectangle at `scale`.
void DrawPageBand(CMakimonoViewBase& view, BandSurface& surface, const platform::CRect& band,
                  int firstLine, int scale);

struct GlyphOffset {
  int dx;  // across the column, towards the ruby side
  int dy;  // along the column, in reading direction
};

// Where a glyph of class `glyphClass` and run size `size` stands within its cell.
GlyphOffset OffsetOf(int glyphClass, int size, int scale);

// Draws display line `nLine` from (x, y); -1 without drawing when there is no such line.
int DrawLine(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine, int scale);

// The body characters display line `nLine` draws, markup left out (empty for no such line).
std::u16string LineBody(const CMakimonoViewBase& view, int nLine);

// Draws display line `nLine` of document type 3 from (x, y), its first character `indent`
// half-width units along the line (the line's aozora::LineInfo): annotations are left out,
// 外字 drawn as their characters. DrawLine draws type 3 so, at the line's own indent.
int DrawAnnotatedLine(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine,
                      int indent, int scale);

// Draws a run of body text or ruby in a vertical layout, one character a call, each turned and
// shifted by its class. `nScreenPos` is the layout's screen position (0 to 2).
void DrawTextRun(const CMakimonoViewBase& view, platform::CDC* pDC, int nScreenPos, int x, int y,
                 int nSize, BOOL bRuby, const std::u16string& strText, int scale);

// DrawTextRun with the fonts given: one per quarter turn, as the view holds them.
void DrawGlyphRun(const CMakimonoViewBase& view, platform::CDC* pDC, int nScreenPos, int x, int y,
                  int nSize, const std::array<platform::CFont, 4>& fonts,
                  const std::u16string& strText, int scale);

}  // namespace render
