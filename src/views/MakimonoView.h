#pragma once
// The anti-aliased page view: draws every line at twice the size into a grey back buffer,
// reduces it two by two into the page image, and paints by copying that image.
#include <memory>

#include "layout/MakimonoViewBase.h"
#include "render/GreyBitmap.h"

class CMakimonoView : public CMakimonoViewBase {
 public:
  CMakimonoView();

  // Copies the page image; draws nothing itself.
  void OnDraw(platform::CDC* pDC) override;

  int DrawLine(platform::CDC* pDC, int x, int y, int nLine) override;
  void UpdatePositionDisplay() override;
  void DrawTextRun(platform::CDC* pDC, int nScreenPos, int x, int y, int nSize, BOOL bRuby,
                   std::u16string strText) override;
  int CreateFonts() override;
  void RenderPage() override;
  void CreateBackBuffer() override;

  // Reduces page pixels x to x + cx - 1 by y to y + cy - 1 from the drawing area into the
  // page image.
  void DownsampleRect(int x, int y, int cx, int cy);
  void DownsamplePage(int cx, int cy) { DownsampleRect(0, 0, cx, cy); }

  // Back buffer of 2w x 3h: the drawing area (0, 0, 2w, 2h), the page image from row 2h - 1
  // in columns 0 to w, the next-page image beside it.
  std::unique_ptr<CGreyBitmap> m_pBackBuffer;
  int m_nNextPageSteps = 0;
};
