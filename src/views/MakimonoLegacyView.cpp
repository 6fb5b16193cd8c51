/*
 * Paints the page directly on the window and moves through it by lines or pages. Movement first
 * changes m_nTopLine and the position display, then either invalidates the window, which leads to
 * OnDraw, or scrolls the existing pixels and repaints only the end bands through ScrollInLine.
 * Both ways describe the page from m_nTopLine, so it must hold its new value before any drawing
 * starts.
 */
#include "views/MakimonoLegacyView.h"

#include "platform/Dc.h"
#include "render/BandSurface.h"
#include "render/LineRenderer.h"
#include "render/ProgressLine.h"
#include "views/FontSlots.h"
#include "views/PageDescribe.h"
#include "views/PositionDisplay.h"
#include "views/TopLine.h"

void CMakimonoLegacyView::OnDraw(platform::CDC* pDC) {
  const DisplaySettings display = GetDisplaySettings();
  pDC->FillSolidRect(platform::CRect(0, 0, Geometry().cxClient, Geometry().cyClient),
                     display.clrBack);
  pDC->SetTextColor(display.clrFore);
  // Without a line table only the background is painted, and the position display keeps what it
  // showed.
  if (!HasLineTable()) return;
  const render::PageDescription page = pageview::DescribePage(*this, m_nTopLine, 1);
  for (int i = 0; i < static_cast<int>(page.lines.size()); ++i) {
    const platform::CPoint origin = page.geometry.SlotOrigin(i);
    render::DrawSlot(page, i, pDC, origin.x, origin.y);
  }
  render::DrawProgressLine(page, *pDC);
  UpdatePositionDisplay();
}

BOOL CMakimonoLegacyView::OnEraseBkgnd(platform::CDC* pDC) {
  // Skipping the erase is right only while the page fills the client area; a larger window needs
  // the base class to clear the rest.
  if (Geometry().cxClient >= ClientWidth() && Geometry().cyClient >= ClientHeight()) return TRUE;
  return CMakimonoViewBase::OnEraseBkgnd(pDC);
}

int CMakimonoLegacyView::DrawLine(platform::CDC* pDC, int x, int y, int nLine) {
  return pageview::DrawLine(*this, pDC, x, y, nLine, 1);
}

void CMakimonoLegacyView::UpdatePositionDisplay() { pageview::ShowPosition(*this, m_pageTops); }

int CMakimonoLegacyView::CreateFonts() {
  // A change made by SetSmoothGlyphs shows only after this has run, as the quality is fixed when a
  // font is made.
  pageview::CreateFontSlots(*this, 1, m_fontBody, m_fontRuby, m_fontHeading, m_nFontQuality);
  pageview::CreateAozoraSlots(*this, 1, m_fontNote, m_fontLargeHeading, m_nFontQuality);
  return 0;
}

void CMakimonoLegacyView::PageBack() {
  if (m_nTopLine == 0) return;
  m_nTopLine = topline::AfterPageBack(*this);
  UpdatePositionDisplay();
  Invalidate(TRUE);
}

void CMakimonoLegacyView::PageForward() {
  if (m_nTopLine == topline::EndPosition(*this)) return;
  m_nTopLine = topline::AfterPageForward(*this);
  UpdatePositionDisplay();
  Invalidate(TRUE);
}

void CMakimonoLegacyView::LineBack() {
  if (m_nTopLine == 0) return;
  --m_nTopLine;
  UpdatePositionDisplay();
  if (StepDrawsWholePage(m_nTopLine)) {
    Invalidate(TRUE);
    return;
  }
  ScrollInLine(linesteps::DirectLineBack(linesteps::MetricsOf(Geometry())));
}

void CMakimonoLegacyView::LineForward() {
  if (m_nTopLine == topline::EndPosition(*this)) return;
  ++m_nTopLine;
  if (m_nTopLine > topline::EndPosition(*this)) {
    // Past the end (after a jump, or a document shorter than a page): the end page anew.
    m_nTopLine = topline::BackToEnd(*this);
    UpdatePositionDisplay();
    Invalidate(TRUE);
    return;
  }
  UpdatePositionDisplay();
  // The test takes the upper of the two top lines in both directions: a step between 10 and 11
  // asks about 10, which is the new top line in LineBack and the old one here.
  if (StepDrawsWholePage(m_nTopLine - 1)) {
    Invalidate(TRUE);
    return;
  }
  ScrollInLine(linesteps::DirectLineForward(linesteps::MetricsOf(Geometry())));
}

void CMakimonoLegacyView::ScrollInLine(const linesteps::Scroll& scroll) {
  // A page too low for one slot shows no line; a repaint shows it as it is.
  if (Geometry().linesPerPage < 1) {
    Invalidate(TRUE);
    return;
  }
  const DisplaySettings display = GetDisplaySettings();
  CClientDC dc(this);
  dc.SetTextColor(display.clrFore);
  // The scroll has to precede the bands: it moves the old pixels, and the bands then cover the
  // ends where those are out of date.
  linesteps::ScrollAndValidate(*this, scroll);
  for (const platform::CRect& band :
       linesteps::StepBands(Geometry(), render::InkReach(pageview::StyleOf(*this, 1)))) {
    render::BandSurface surface(dc, band, display.clrBack);
    render::DrawPageBand(pageview::DescribePage(*this, m_nTopLine, 1, &band), surface, band);
    surface.CopyTo(dc);
  }
}
