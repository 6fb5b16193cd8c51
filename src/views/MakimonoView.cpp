#include "views/MakimonoView.h"

#include "platform/Dc.h"
#include "render/FontSlots.h"
#include "render/LineRenderer.h"
#include "render/PositionDisplay.h"
#include "views/LineSlots.h"
#include "views/PageColours.h"

namespace {
constexpr int kScale = 2;
constexpr int kBackgroundLevel = 4;

int LevelAt(const std::uint8_t* bits, int stride, int height, int x, int y) {
  const std::uint8_t byte = bits[(height - 1 - y) * stride + x / 2];
  return (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
}

void SetLevelAt(std::uint8_t* bits, int stride, int height, int x, int y, int level) {
  std::uint8_t& byte = bits[(height - 1 - y) * stride + x / 2];
  byte = (x % 2 == 0) ? std::uint8_t((byte & 0x0F) | (level << 4))
                      : std::uint8_t((byte & 0xF0) | (level & 0x0F));
}
}  // namespace

CMakimonoView::CMakimonoView() { m_bSkipNextSize = TRUE; }

void CMakimonoView::OnDraw(platform::CDC* pDC) {
  if (!m_pBackBuffer) return;
  pDC->BitBlt(0, 0, m_cxClient, m_cyClient, *m_pBackBuffer->m_pMemDC, 0, 2 * m_cyClient);
}

int CMakimonoView::DrawLine(platform::CDC* pDC, int x, int y, int nLine) {
  return render::DrawLine(*this, pDC, x, y, nLine, kScale);
}

void CMakimonoView::UpdatePositionDisplay() { render::ShowPosition(*this); }

void CMakimonoView::DrawTextRun(platform::CDC* pDC, int nScreenPos, int x, int y, int nSize,
                                BOOL bRuby, std::u16string strText) {
  render::DrawTextRun(*this, pDC, nScreenPos, x, y, nSize, bRuby, strText, kScale);
}

int CMakimonoView::CreateFonts() {
  if (m_strFontFace.empty()) m_strFontFace = render::kDefaultFace;
  render::CreateFontSlots(*this, kScale);
  return 0;
}

void CMakimonoView::CreateBackBuffer() {
  const PageColours colours = StoredPageColours();
  m_pBackBuffer.reset();
  m_pBackBuffer = std::make_unique<CGreyBitmap>(this, 2 * m_cxClient, 3 * m_cyClient,
                                                colours.clrFore, colours.clrBack);
  m_pBackBuffer->FillAll(kBackgroundLevel);
}

void CMakimonoView::RenderPage() {
  if (!m_pBackBuffer) return;
  const int w = m_cxClient;
  const int h = m_cyClient;
  m_pBackBuffer->FillArea(0, 0, 2 * w, 2 * h, kBackgroundLevel);
  m_pBackBuffer->FillArea(0, 2 * h, w, 3 * h, kBackgroundLevel);
  platform::CDC* pDC = m_pBackBuffer->m_pMemDC.get();
  pDC->SetTextColor(StoredPageColours().clrFore);
  if (m_pLineStart) {
    for (int i = 0; i < m_nLinesPerPage; ++i) {
      const platform::CPoint origin = LineSlotOrigin(*this, i);
      DrawLine(pDC, kScale * origin.x, kScale * origin.y, m_nTopLine + i);
    }
    UpdatePositionDisplay();
  }
  DownsamplePage(w, h);
}

void CMakimonoView::DownsampleRect(int x, int y, int cx, int cy) {
  if (!m_pBackBuffer || !m_pBackBuffer->m_pBits) return;
  std::uint8_t* bits = m_pBackBuffer->m_pBits;
  const int width = m_pBackBuffer->m_cx;
  const int height = m_pBackBuffer->m_cy;
  const int stride = platform::Dib4::StrideFor(width);
  const int h = m_cyClient;
  // Page pixels whose block or target lies outside the image are skipped, never touched.
  for (int px = x; px < x + cx; ++px) {
    if (px < 0 || 2 * px + 1 >= width) continue;
    for (int py = y; py < y + cy; ++py) {
      const int target = 2 * h - 1 + py;
      if (py < 0 || 2 * py + 1 >= height || target >= height) continue;
      const int sum = LevelAt(bits, stride, height, 2 * px, 2 * py) +
                      LevelAt(bits, stride, height, 2 * px + 1, 2 * py) +
                      LevelAt(bits, stride, height, 2 * px, 2 * py + 1) +
                      LevelAt(bits, stride, height, 2 * px + 1, 2 * py + 1);
      SetLevelAt(bits, stride, height, px, target, sum / 4);
    }
  }
}
