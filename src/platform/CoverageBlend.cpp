/*
 * Converts channels between sRGB and linear light through two tables, each built on its first use,
 * and mixes ink with the pixel beneath between the two conversions; the constructor converts the
 * ink once, so Mix converts only the pixel beneath.
 */
#include "platform/CoverageBlend.h"

#include <cmath>

namespace platform {
namespace {

double SrgbToLinear(double s) {
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double l) {
  return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}

}  // namespace

const std::array<std::uint16_t, 256>& CoverageBlend::ToLinear() {
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
      t[std::size_t(i)] = std::uint16_t(std::lround(SrgbToLinear(i / 255.0) * 65535.0));
    return t;
  }();
  return table;
}

// One entry for each 16-bit linear value, so a mixed channel indexes it directly.
const std::array<std::uint8_t, 65536>& CoverageBlend::ToSrgb() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (int i = 0; i < 65536; ++i)
      t[std::size_t(i)] = std::uint8_t(std::lround(LinearToSrgb(i / 65535.0) * 255.0));
    return t;
  }();
  return table;
}

CoverageBlend::CoverageBlend(COLORREF ink)
    : m_ink(ink),
      m_inkPixel(0xFF000000u | (std::uint32_t(GetRValue(ink)) << 16) |
                 (std::uint32_t(GetGValue(ink)) << 8) | GetBValue(ink)),
      m_linear{ToLinear()[GetRValue(ink)], ToLinear()[GetGValue(ink)], ToLinear()[GetBValue(ink)]} {
}

std::uint32_t CoverageBlend::Mix(std::uint32_t under, int level) const {
  const int rest = 255 - level;
  const auto channel = [&](int shift, std::uint32_t inkLinear) {
    const std::uint32_t u = ToLinear()[(under >> shift) & 0xFF];
    // The weights sum to 255 and 127 rounds to nearest, so the index stays within 65535: white
    // over black at level 128 gives 8388607 / 255 = 32896, which returns to sRGB as 188.
    return std::uint32_t(ToSrgb()[(inkLinear * level + u * rest + 127) / 255]) << shift;
  };
  return 0xFF000000u | channel(16, m_linear[0]) | channel(8, m_linear[1]) | channel(0, m_linear[2]);
}

}  // namespace platform
