#pragma once
// Coverage blending in linear light: a smooth glyph's pixel of coverage a (0 to 255) becomes
// ink * a + under * (1 - a), each channel taken out of sRGB, mixed, and put back. Mixed in the
// sRGB values themselves, thin strokes would come out lighter and thinner than they are.
#include <array>
#include <cstdint>

#include "platform/Gdi.h"

namespace platform {

class CoverageBlend {
 public:
  // Blends onto 0xFFRRGGBB pixels (FrameImage's format) in colour `ink`.
  explicit CoverageBlend(COLORREF ink);
  // It points into its own tables.
  CoverageBlend(const CoverageBlend&) = delete;
  CoverageBlend& operator=(const CoverageBlend&) = delete;

  COLORREF Ink() const { return m_ink; }

  // Nearly every pixel a glyph touches lies on the page's background or on one of a few other
  // colours, so the results are kept per colour beneath, in a few tables filled as they are
  // met (0 marks a result not yet made: every result has its top byte set).
  std::uint32_t Blend(std::uint32_t under, int level) {
    if (level >= 255) return m_inkPixel;
    if (level <= 0) return under;
    if (under != m_pLast->under) m_pLast = &TableFor(under);
    std::uint32_t& result = m_pLast->results[std::size_t(level)];
    if (result == 0) result = Mix(under, level);
    return result;
  }
  // The span's pixels under their levels (one a pixel).
  void BlendSpan(std::uint32_t* pixels, const std::uint8_t* levels, int count) {
    for (int i = 0; i < count; ++i) pixels[i] = Blend(pixels[i], levels[i]);
  }
  // The blend worked out afresh, without the tables.
  std::uint32_t Mix(std::uint32_t under, int level) const;

  // sRGB 0 to 255 to linear 0 to 65535, and back.
  static const std::array<std::uint16_t, 256>& ToLinear();
  static const std::array<std::uint8_t, 65536>& ToSrgb();

 private:
  static constexpr std::size_t kTables = 4;
  struct Table {
    std::uint32_t under = 0;  // no pixel is 0: the top byte is set
    std::array<std::uint32_t, 256> results{};
  };

  Table& TableFor(std::uint32_t under) {
    Table& table = m_tables[(under ^ (under >> 11) ^ (under >> 19)) % kTables];
    if (table.under != under) {
      table.under = under;
      table.results.fill(0);
    }
    return table;
  }

  COLORREF m_ink;
  std::uint32_t m_inkPixel;
  std::array<std::uint32_t, 3> m_linear;  // red, green, blue
  std::array<Table, kTables> m_tables;
  Table* m_pLast = &m_tables[0];  // the table of the pixel blended last
};

}  // namespace platform
