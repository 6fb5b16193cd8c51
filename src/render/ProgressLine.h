#pragma once
// The thin line along the page's foot that shows how far the book is read.
#include "platform/Gdi.h"
#include "render/PageDescription.h"

namespace platform {
class CDC;
}

namespace render {

class BandSurface;

// Fills the part of the page's progress line inside rectangle `band` (window scale) in the text
// colour; nothing when the page has none.
void DrawProgressLine(const PageDescription& page, BandSurface& surface,
                      const platform::CRect& band);
// The same onto a surface that is the whole page at the style's scale.
void DrawProgressLine(const PageDescription& page, platform::CDC& dc);

}  // namespace render
