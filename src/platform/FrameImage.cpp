/*
 * Allocates the pixel buffer and gives bounds-checked access to single pixels, converting between
 * COLORREF and the stored 0x00RRGGBB form.
 */
#include "platform/FrameImage.h"

#include <new>

namespace platform {

bool FrameImage::Create(int cx, int cy, COLORREF fill) {
  m_nWidth = 0;
  m_nHeight = 0;
  m_aPixels.clear();
  // Both sides can pass while the area fails: 32767 x 32767 is 1,073,676,289 pixels, over the
  // 134,217,728 allowed.
  if (cx < 0 || cy < 0 || cx > kMaxSide || cy > kMaxSide || std::int64_t(cx) * cy > kMaxPixels) {
    return false;
  }
  try {
    m_aPixels.assign(std::size_t(cx) * std::size_t(cy), ToPixel(fill));
  } catch (const std::bad_alloc&) {
    m_aPixels = {};
    return false;
  }
  m_nWidth = cx;
  m_nHeight = cy;
  return true;
}

COLORREF FrameImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return kInvalidColor;
  return ToColor(Row(y)[x]);
}

void FrameImage::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  Row(y)[x] = ToPixel(color);
}

}  // namespace platform
