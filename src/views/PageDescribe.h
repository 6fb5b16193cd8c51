#pragma once
// The page description a page view hands the renderer: made here, in one place, from the view's
// geometry, line table, settings and fonts.
#include "platform/Gdi.h"
#include "render/PageDescription.h"

namespace platform {
class CDC;
}
class CMakimonoViewBase;

namespace pageview {

// The view's style for drawing at `scale` (its fonts are made at that scale).
render::PageStyle StyleOf(const CMakimonoViewBase& view, int scale);

// The page whose top line is `firstLine`, drawn at `scale`: its lines up to its end (a page
// break ends it early). With `band`, only the lines that may put ink in it are laid out.
render::PageDescription DescribePage(const CMakimonoViewBase& view, int firstLine, int scale,
                                     const platform::CRect* band = nullptr);

// Draws display line `nLine` from (x, y); -1 without drawing when there is no such line.
int DrawLine(const CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine, int scale);

}  // namespace pageview
