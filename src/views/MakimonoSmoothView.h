#pragma once
// The smooth page view: the direct view's drawing, steps and bands, with every font made at
// FreeType's anti-aliased quality, so that the window's 32-bit pixels take each glyph's coverage
// blended onto the page's colours at the device resolution.
#include "views/MakimonoLegacyView.h"

class CMakimonoSmoothView : public CMakimonoLegacyView {
 public:
  CMakimonoSmoothView() { SetSmoothGlyphs(true); }
};
