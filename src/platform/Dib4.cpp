/*
 * Creates the packed bitmap and does the bounds-checked pixel work on it. Create resets the image
 * before it checks its arguments, so a refused call leaves an empty image on which GetPixel,
 * SetPixel and FillRect find nothing in range. FillRect clips and hands each row to the unchecked
 * FillSpan.
 */
#include "platform/Dib4.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

bool Dib4::Create(int cx, int cy, std::span<const COLORREF> colors) {
  m_nWidth = m_nHeight = m_nStride = m_nColorsUsed = 0;
  m_aBits.clear();
  m_aColors = {};
  if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide) return false;
  if (colors.empty() || colors.size() > m_aColors.size()) return false;
  const int stride = StrideFor(cx);
  // The side limit alone is not enough: 32767 x 32767 would take 16384 * 32767 bytes, about twice
  // kMaxBytes.
  if (std::int64_t(stride) * cy > kMaxBytes) return false;
  try {
    m_aBits.assign(std::size_t(stride) * std::size_t(cy), 0);
  } catch (const std::bad_alloc&) {
    m_aBits = {};
    return false;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) m_aColors[i] = ToRgbQuad(colors[i]);
  m_nWidth = cx;
  m_nHeight = cy;
  m_nStride = stride;
  m_nColorsUsed = int(colors.size());
  return true;
}

int Dib4::NearestIndex(COLORREF color) const {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < m_nColorsUsed; ++i) {
    const RGBQUAD& q = m_aColors[std::size_t(i)];
    const long dr = long(q.rgbRed) - GetRValue(color);
    const long dg = long(q.rgbGreen) - GetGValue(color);
    const long db = long(q.rgbBlue) - GetBValue(color);
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lower index on a tie; -1 marks that nothing was measured
    // yet.
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int Dib4::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return -1;
  const std::uint8_t b = RowBits(y)[x >> 1];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

void Dib4::SetPixel(int x, int y, int index) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  std::uint8_t& b = RowBits(y)[x >> 1];
  // Masked to four bits, or a larger index would spill into the neighbouring pixel's nibble.
  const std::uint8_t v = std::uint8_t(index & 0x0F);
  b = (x & 1) ? std::uint8_t((b & 0xF0) | v) : std::uint8_t((b & 0x0F) | (v << 4));
}

void Dib4::FillRect(const CRect& rect, int index) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, m_nWidth);
  const int bottom = std::min(rect.bottom, m_nHeight);
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) FillSpan(y, left, right, index);
}

}  // namespace platform
