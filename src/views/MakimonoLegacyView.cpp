#include "views/MakimonoLegacyView.h"

#include "platform/Dc.h"
#include "render/FontSlots.h"
#include "render/LineRenderer.h"
#include "render/PositionDisplay.h"
#include "views/LineSlots.h"

void CMakimonoLegacyView::OnDraw(platform::CDC* pDC) {
  const DisplaySettings display = GetDisplaySettings();
  pDC->FillSolidRect(platform::CRect(0, 0, m_cxClient, m_cyClient), display.clrBack);
  pDC->SetTextColor(display.clrFore);
  if (!m_pLineStart) return;
  for (int i = 0; i < m_nLinesPerPage; ++i) {
    const platform::CPoint origin = LineSlotOrigin(*this, i);
    DrawLine(pDC, origin.x, origin.y, m_nTopLine + i);
  }
  UpdatePositionDisplay();
}

int CMakimonoLegacyView::DrawLine(platform::CDC* pDC, int x, int y, int nLine) {
  return render::DrawLine(*this, pDC, x, y, nLine, 1);
}

void CMakimonoLegacyView::UpdatePositionDisplay() { render::ShowPosition(*this); }

void CMakimonoLegacyView::DrawTextRun(platform::CDC* pDC, int nScreenPos, int x, int y, int nSize,
                                      BOOL bRuby, std::u16string strText) {
  render::DrawTextRun(*this, pDC, nScreenPos, x, y, nSize, bRuby, strText, 1);
}

int CMakimonoLegacyView::CreateFonts() {
  render::CreateFontSlots(*this, 1);
  return 0;
}
