#pragma once
// A 32-bit image: the window's client area as the hosts show it. Rows run top-down, one
// std::uint32_t a pixel, 0xFFRRGGBB (blue in the lowest byte, the top byte 0xFF): the layout
// window systems take for opaque 32-bit RGB, so that a host can show the memory as it is.
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

class FrameImage {
 public:
  FrameImage() = default;  // 0 x 0

  // Makes a cx x cy image filled with `fill`. Returns false, leaving the image 0 x 0, for a
  // negative size, one beyond kMaxSide or kMaxPixels, or when memory runs out.
  bool Create(int cx, int cy, COLORREF fill = RGB(255, 255, 255));

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  // Row y starts at Pixels() + y * Width().
  std::uint32_t* Pixels() { return m_aPixels.data(); }
  const std::uint32_t* Pixels() const { return m_aPixels.data(); }
  std::uint32_t* Row(int y) { return m_aPixels.data() + std::size_t(y) * std::size_t(m_nWidth); }
  const std::uint32_t* Row(int y) const {
    return m_aPixels.data() + std::size_t(y) * std::size_t(m_nWidth);
  }

  // Outside the image: GetPixel gives kInvalidColor, SetPixel does nothing.
  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF color);

  static constexpr std::uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) |
           GetBValue(c);
  }
  static constexpr COLORREF ToColor(std::uint32_t p) {
    return RGB(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p));
  }

  static constexpr COLORREF kInvalidColor = 0xFFFFFFFF;
  static constexpr int kMaxSide = 32767;
  static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::vector<std::uint32_t> m_aPixels;
};

}  // namespace platform
