#pragma once
// The anti-aliased page view: draws every line at twice the size into a grey back buffer,
// reduces it two by two into the page image, and paints by copying that image.
#include <memory>
#include <vector>

#include "render/GreyBitmap.h"
#include "views/MakimonoViewBase.h"
#include "views/PositionDisplay.h"

class CMakimonoView : public CMakimonoViewBase {
 public:
  CMakimonoView();

  // Copies the page image; draws nothing itself.
  void OnDraw(platform::CDC* pDC) override;
  // With a page image the copy covers the window: no white fill before it.
  BOOL OnEraseBkgnd(platform::CDC* pDC) override;

  int DrawLine(platform::CDC* pDC, int x, int y, int nLine) override;
  void UpdatePositionDisplay() override;
  int CreateFonts() override;
  void RenderPage() override;
  // Renders the page a forward page turn would show into the next-page image, and that image
  // into the window's back framebuffer, so that the turn only flips the two.
  void RenderNextPage() override;
  // Both make the back buffer in the colours in force (the main frame's); this one fills it
  // with the background, the other leaves that to the Relayout that follows.
  void CreateBackBuffer() override;
  void RecreateBackBuffer() override;

  // A forward page turn shows the next page at once by flipping the window's framebuffers and
  // renders the following one after; a turn back renders afresh; line steps move the window and
  // the page image one line pitch and draw afresh only the bands at the page's ends, where lines
  // come and go.
  void LineBack() override;
  void LineForward() override;
  void PageBack() override;
  void PageForward() override;

  // Reduces page pixels x to x + cx - 1 by y to y + cy - 1 from the drawing area into the
  // page image.
  void DownsampleRect(int x, int y, int cx, int cy);
  void DownsamplePage(int cx, int cy) { DownsampleRect(0, 0, cx, cy); }
  // Reduces every page pixel from the drawing area into the next-page image.
  void DownsampleNextPage();

  // Back buffer of 2w x 3h: the drawing area (0, 0, 2w, 2h), the page image from row 2h - 1
  // in columns 0 to w, the next-page image beside it; null before the first size.
  CGreyBitmap* BackBuffer() const { return m_pBackBuffer.get(); }
  // -1: the next-page image follows no top line; k >= 0: it was rendered k line steps forward
  // ago.
  int NextPageSteps() const { return m_nNextPageSteps; }

  // Drawing-area rectangles that may hold ink: outside them and the area's last row every pixel
  // is the background, so a page drawn afresh clears only these, and its reduction reduces only
  // what it inked itself, besides the first and last page rows.
  const std::vector<platform::CRect>& DrawnInk() const { return m_drawnInk; }

 protected:
  std::unique_ptr<CGreyBitmap> m_pBackBuffer;
  int m_nNextPageSteps = 0;

 private:
  // A back buffer with pixels: without one the steps only move the top line and repaint.
  bool HasPageImage() const { return m_pBackBuffer && m_pBackBuffer->m_pBits; }
  // Whether the window's back framebuffer holds the next-page image as it would be shown.
  bool NextPageInWindow() const;
  void CopyNextPageToWindow();
  void MoveWithoutPageImage(int nTopLine);
  // Draws the page from `nFirstLine` into the drawing area, nothing outside it.
  void DrawPage(int nFirstLine);
  // Draws into the drawing area the part of the page from `nFirstLine` that rectangle `page`
  // (page pixels) reduces from, and nothing else.
  void DrawBand(const platform::CRect& page, int nFirstLine);
  // Window rectangle `window` afresh: drawn, reduced into the page image and shown.
  void RedrawBand(platform::CDC& dc, const platform::CRect& window);
  // Reduces the drawing into the page image (`offset` 0) or the next-page image (`offset` w)
  // as DownsamplePage and DownsampleNextPage do, only where the drawing holds ink.
  void ReduceInk(int offset);
  // Nothing is known of where the drawing area holds ink.
  void ForgetDrawnInk();
  // The bands a line step paints afresh after its moves.
  void RedrawStepBands(platform::CDC& dc);
  // Both images for the current top line, and the window repainted from the page image.
  void ShowFreshPage();

  // Set once the next-page image is in the back framebuffer; any new back buffer clears it, and
  // a new window size drops the back framebuffer itself.
  bool m_bNextPageInWindow = false;
  std::vector<platform::CRect> m_drawnInk;
  pageview::PageTops m_pageTops;  // the pages form's count, kept between moves
};
