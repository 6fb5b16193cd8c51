#include "views/MakimonoView.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Dc.h"
#include "render/FontSlots.h"
#include "render/LineRenderer.h"
#include "render/PositionDisplay.h"
#include "views/LineSlots.h"
#include "app/SettingsStore.h"

namespace {
constexpr int kScale = 2;
constexpr int kBackgroundLevel = 4;

// The sum of the two levels a byte holds: the top or bottom half of a 2 x 2 block.
constexpr std::array<std::uint8_t, 256> kPairSum = [] {
  std::array<std::uint8_t, 256> sums{};
  for (int b = 0; b < 256; ++b) sums[b] = std::uint8_t((b >> 4) + (b & 0x0F));
  return sums;
}();

void SetLevel(std::uint8_t* row, int x, int level) {
  std::uint8_t& byte = row[x / 2];
  byte = (x % 2 == 0) ? std::uint8_t((byte & 0x0F) | (level << 4))
                      : std::uint8_t((byte & 0xF0) | level);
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
  platform::COLORREF clrFore = settings::kForeColor.defaultValue;
  platform::COLORREF clrBack = settings::kBackColor.defaultValue;
  if (const auto key = platform::RegKey::OpenForRead(settings::kAppKey)) {
    clrFore = settings::ReadColour(*key, settings::kForeColor);
    clrBack = settings::ReadColour(*key, settings::kBackColor);
  }
  m_pBackBuffer.reset();
  m_pBackBuffer = std::make_unique<CGreyBitmap>(this, 2 * m_cxClient, 3 * m_cyClient,
                                                clrFore, clrBack);
  m_pBackBuffer->FillAll(kBackgroundLevel);
}

void CMakimonoView::RenderPage() {
  if (!m_pBackBuffer) return;
  const int w = m_cxClient;
  const int h = m_cyClient;
  m_pBackBuffer->FillArea(0, 0, 2 * w, 2 * h, kBackgroundLevel);
  m_pBackBuffer->FillArea(0, 2 * h, w, 3 * h, kBackgroundLevel);
  platform::CDC* pDC = m_pBackBuffer->m_pMemDC.get();
  pDC->SetTextColor(GetDisplaySettings().clrFore);
  if (m_pLineStart) {
    for (int i = 0; i < m_nLinesPerPage; ++i) {
      const platform::CPoint origin = LineSlotOrigin(*this, i);
      DrawLine(pDC, kScale * origin.x, kScale * origin.y, m_nTopLine + i);
    }
    UpdatePositionDisplay();
  }
  DownsamplePage(w, h);
}

// Each page pixel's 2 x 2 block starts at an even column, so it is one byte of each of its two
// source rows. The results are the same as reducing column by column, x outer and y inner, each
// result stored before the next is read: only the drawing area's last row (page row 0) is both
// written and read, and in that order only the write of page pixel (0, 0) is seen again, by page
// pixel (0, h - 1). Reading that row from a copy taken before, patched with that one result,
// keeps it so while the rows run in memory order.
void CMakimonoView::DownsampleRect(int x, int y, int cx, int cy) {
  if (!m_pBackBuffer || !m_pBackBuffer->m_pBits) return;
  platform::Dib4& image = m_pBackBuffer->m_pMemDC->Bitmap();
  const int h = m_cyClient;
  const int pageRow0 = 2 * h - 1;
  // Page pixels whose block or target lies outside the image are skipped, never touched.
  const int x0 = std::max(x, 0);
  const int x1 = std::min(x + cx, image.Width() / 2);
  const int y0 = std::max(y, 0);
  const int y1 = std::min({y + cy, h, image.Height() - pageRow0});
  if (x0 >= x1 || y0 >= y1 || pageRow0 < 0) return;

  std::vector<std::uint8_t> seenLastRow(image.RowBits(pageRow0),
                                        image.RowBits(pageRow0) + image.Stride());
  const auto levelAt = [](const std::uint8_t* upper, const std::uint8_t* lower, int px) {
    return (kPairSum[upper[px]] + kPairSum[lower[px]]) >> 2;
  };
  for (int py = y0; py < y1; ++py) {
    const std::uint8_t* upper = image.RowBits(2 * py);
    const std::uint8_t* lower = 2 * py + 1 == pageRow0 ? seenLastRow.data() : image.RowBits(2 * py + 1);
    std::uint8_t* target = image.RowBits(pageRow0 + py);
    int px = x0;
    if (px % 2 == 1) {
      SetLevel(target, px, levelAt(upper, lower, px));
      ++px;
    }
    for (; px + 1 < x1; px += 2)  // two page pixels make one target byte
      target[px / 2] = std::uint8_t((levelAt(upper, lower, px) << 4) | levelAt(upper, lower, px + 1));
    if (px < x1) SetLevel(target, px, levelAt(upper, lower, px));
    if (py == 0 && x0 == 0 && h > 1) SetLevel(seenLastRow.data(), 0, target[0] >> 4);
  }
}
