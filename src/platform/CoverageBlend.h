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

  std::uint32_t Blend(std::uint32_t under, int level) const {
    if (level >= 255) return m_inkPixel;
    const int rest = 255 - level;
    const auto channel = [&](int shift, std::uint32_t inkLinear) {
      const std::uint32_t u = ToLinear()[(under >> shift) & 0xFF];
      return std::uint32_t(ToSrgb()[(inkLinear * level + u * rest + 127) / 255]) << shift;
    };
    return 0xFF000000u | channel(16, m_linear[0]) | channel(8, m_linear[1]) |
           channel(0, m_linear[2]);
  }
  // The span's pixels under their levels (one a pixel).
  void BlendSpan(std::uint32_t* pixels, const std::uint8_t* levels, int count) const {
    for (int i = 0; i < count; ++i) pixels[i] = Blend(pixels[i], levels[i]);
  }

  // sRGB 0 to 255 to linear 0 to 65535, and back.
  static const std::array<std::uint16_t, 256>& ToLinear();
  static const std::array<std::uint8_t, 65536>& ToSrgb();

 private:
  std::uint32_t m_inkPixel;
  std::array<std::uint32_t, 3> m_linear;  // red, green, blue
};

}  // namespace platform
