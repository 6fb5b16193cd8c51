#include "render/GreyBitmap.h"

#include "platform/Host.h"
#include "platform/Wnd.h"

namespace {

std::uint8_t RampChannel(std::uint8_t fore, std::uint8_t back, int k) {
  return std::uint8_t(((4 - k) * fore + k * back) / 4);
}

}  // namespace

platform::COLORREF CGreyBitmap::RampColour(platform::COLORREF fore, platform::COLORREF back,
                                           int k) {
  using namespace platform;
  return RGB(RampChannel(GetRValue(fore), GetRValue(back), k),
             RampChannel(GetGValue(fore), GetGValue(back), k),
             RampChannel(GetBValue(fore), GetBValue(back), k));
}

CGreyBitmap::CGreyBitmap(CWnd* pWnd, int cx, int cy, platform::COLORREF clrFore,
                         platform::COLORREF clrBack)
    : m_pWnd(pWnd) {
  std::array<platform::COLORREF, kLevels> ramp{};
  for (int k = 0; k < kLevels; ++k) ramp[k] = RampColour(clrFore, clrBack, k);
  if (cx == 0 && cy == 0 && pWnd) {
    cx = pWnd->ClientWidth();
    cy = pWnd->ClientHeight();
  }
  m_cx = cx;
  m_cy = cy;
  BuildPalette(ramp);
  BuildImage(ramp);
}

void CGreyBitmap::BuildPalette(const std::array<platform::COLORREF, kLevels>& ramp) {
  m_palette.DeleteObject();
  std::array<platform::PALETTEENTRY, kLevels> entries{};
  for (int k = 0; k < kLevels; ++k) {
    m_aColors[k] = platform::ToRgbQuad(ramp[k]);
    entries[k] = {platform::GetRValue(ramp[k]), platform::GetGValue(ramp[k]),
                  platform::GetBValue(ramp[k]), 0};
  }
  m_palette.CreatePalette(entries);
}

void CGreyBitmap::BuildImage(const std::array<platform::COLORREF, kLevels>& ramp) {
  m_pBits = nullptr;
  m_pMemDC = std::make_unique<platform::MemorySurface>();
  if (!m_pMemDC->Create(m_cx, m_cy, ramp)) {
    platform::MessageBox(u"Can't Create Bitmap", u"Error",
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  m_pBits = m_pMemDC->Bitmap().Bits();
}

void CGreyBitmap::FillAll(int nLevel) {
  if (m_pBits) m_pMemDC->Bitmap().Fill(nLevel);
}

void CGreyBitmap::FillArea(int left, int top, int right, int bottom, int nLevel) {
  if (m_pBits) m_pMemDC->Bitmap().FillRect(platform::CRect(left, top, right, bottom), nLevel);
}
