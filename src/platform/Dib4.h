#pragma once
// A 4-bit device-independent bitmap with a 16-entry colour table and direct pixel access.
//
// Layout, relied on by code that writes the bits itself:
//  - a row takes Stride() = ((width * 4 + 31) / 32) * 4 bytes, so rows are 32-bit aligned;
//  - rows are stored bottom-up: row 0 in memory is the image's bottom row;
//  - two pixels a byte, the left pixel in the high nibble.
// So pixel (x, y), y counted from the top, is in byte (Height() - 1 - y) * Stride() + x / 2,
// high nibble when x is even. A pixel holds an index into the colour table.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

class Dib4 {
 public:
  Dib4() = default;  // 0 x 0, no colours

  // Makes a cx x cy image, every pixel index 0, with `colors` (at most 16) as the first colour
  // table entries; the other entries are black and unused. Returns false, leaving the image
  // 0 x 0, for a size below 1 or beyond kMaxSide or kMaxBytes, no colours, more than 16, or when
  // memory runs out.
  bool Create(int cx, int cy, std::span<const COLORREF> colors);

  static constexpr int StrideFor(int width) { return ((width * 4 + 31) / 32) * 4; }

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  int Stride() const { return m_nStride; }
  std::uint8_t* Bits() { return m_aBits.data(); }
  const std::uint8_t* Bits() const { return m_aBits.data(); }
  std::size_t SizeBytes() const { return m_aBits.size(); }

  // The 16 entries (blue, green, red, 0), writable in place; the entries in use come first.
  RGBQUAD* ColorTable() { return m_aColors.data(); }
  const RGBQUAD* ColorTable() const { return m_aColors.data(); }
  int ColorsUsed() const { return m_nColorsUsed; }
  COLORREF ColorOf(int index) const { return ToColorRef(m_aColors[std::size_t(index & 15)]); }

  // The entry in use nearest to `color` (squared RGB distance, the lower index on a tie); an
  // exact entry is always chosen. 0 when no entry is in use.
  int NearestIndex(COLORREF color) const;

  // Outside the image GetPixel gives -1 and SetPixel does nothing.
  int GetPixel(int x, int y) const;
  void SetPixel(int x, int y, int index);
  // Sets the pixels of the rectangle clipped to the image.
  void FillRect(const CRect& rect, int index);
  void Fill(int index) { FillRect(CRect(0, 0, m_nWidth, m_nHeight), index); }
  // Sets pixels x0 <= x < x1 of row y (from the top); the span must lie inside the image.
  // Inline, and short spans without a call: text is drawn as many of them.
  void FillSpan(int y, int x0, int x1, int index) {
    if (x1 <= x0) return;
    std::uint8_t* row = RowBits(y);
    const std::uint8_t v = std::uint8_t(index & 0x0F);
    if (x0 & 1) {
      row[x0 >> 1] = std::uint8_t((row[x0 >> 1] & 0xF0) | v);
      ++x0;
    }
    const int whole = (x1 - x0) >> 1;
    std::uint8_t* out = row + (x0 >> 1);
    const std::uint8_t pair = std::uint8_t((v << 4) | v);
    if (whole >= 32) {
      std::memset(out, pair, std::size_t(whole));
    } else {
      for (int i = 0; i < whole; ++i) out[i] = pair;
    }
    x0 += whole * 2;
    if (x0 < x1) row[x0 >> 1] = std::uint8_t((row[x0 >> 1] & 0x0F) | (v << 4));
  }

  // The bytes of row y, counted from the top (0 <= y < Height()).
  std::uint8_t* RowBits(int y) {
    return m_aBits.data() + std::size_t(m_nHeight - 1 - y) * std::size_t(m_nStride);
  }
  const std::uint8_t* RowBits(int y) const {
    return m_aBits.data() + std::size_t(m_nHeight - 1 - y) * std::size_t(m_nStride);
  }

  static constexpr int kMaxSide = 32767;
  static constexpr std::int64_t kMaxBytes = std::int64_t(1) << 28;

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nStride = 0;
  int m_nColorsUsed = 0;
  std::vector<std::uint8_t> m_aBits;
  std::array<RGBQUAD, 16> m_aColors{};
};

}  // namespace platform
