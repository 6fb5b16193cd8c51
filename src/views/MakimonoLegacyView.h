#pragma once
// The direct page view: draws the page straight onto the window.
#include "layout/MakimonoViewBase.h"

class CMakimonoLegacyView : public CMakimonoViewBase {
 public:
  // Background, every line slot, then the position.
  void OnDraw(platform::CDC* pDC) override;

  int DrawLine(platform::CDC* pDC, int x, int y, int nLine) override;
  void UpdatePositionDisplay() override;
  void DrawTextRun(platform::CDC* pDC, int nScreenPos, int x, int y, int nSize, BOOL bRuby,
                   std::u16string strText) override;
  int CreateFonts() override;

};
