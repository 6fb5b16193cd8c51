#pragma once
// The direct page view: draws the page straight onto the window.
#include <cstdint>

#include "platform/Gdi.h"
#include "views/LineSteps.h"
#include "views/MakimonoViewBase.h"
#include "views/PositionDisplay.h"

class CMakimonoLegacyView : public CMakimonoViewBase {
 public:
  // Background, every line slot, then the position.
  void OnDraw(platform::CDC* pDC) override;
  // The page's own background covers the window: no white fill before it.
  BOOL OnEraseBkgnd(platform::CDC* pDC) override;

  int DrawLine(platform::CDC* pDC, int x, int y, int nLine) override;
  void UpdatePositionDisplay() override;
  int CreateFonts() override;

  // A page turn repaints the whole page; a line step scrolls the window and paints afresh the
  // bands at both ends of the page, where the line that comes into view and its neighbours'
  // ink land.
  void LineBack() override;
  void LineForward() override;
  void PageBack() override;
  void PageForward() override;

  // Solid or smooth glyphs from the next CreateFonts on: the direct and the smooth view differ in
  // nothing else, so a running view turns into the other in place.
  void SetSmoothGlyphs(bool smooth) {
    m_nFontQuality = smooth ? platform::ANTIALIASED_QUALITY : platform::DEFAULT_QUALITY;
  }
  bool HasSmoothGlyphs() const { return m_nFontQuality == platform::ANTIALIASED_QUALITY; }

 private:
  // Scrolls by the step's row of the table and paints the step's bands.
  void ScrollInLine(const linesteps::Scroll& scroll);

  std::uint8_t m_nFontQuality = platform::DEFAULT_QUALITY;
  pageview::PageTops m_pageTops;  // the pages form's count, kept between moves
};
