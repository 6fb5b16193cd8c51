#pragma once
// An off-screen image of 4-bit pixels holding five grey levels, a ramp from the foreground
// colour (level 0) to the background colour (level 4), with a surface to draw text into it.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Gdi.h"
#include "platform/MemorySurface.h"
#include "platform/Palette.h"

class CWnd;

class CGreyBitmap {
 public:
  static constexpr int kLevels = 5;

  // Width and height both 0 take the window's client size.
  CGreyBitmap(CWnd* pWnd, int cx, int cy, platform::COLORREF clrFore, platform::COLORREF clrBack);

  // Level k of the ramp from `fore` (k = 0) to `back` (k = 4), per channel rounded down.
  static platform::COLORREF RampColour(platform::COLORREF fore, platform::COLORREF back, int k);

  // The 2 x 2 reduction of a drawing at twice the size: a pixel's level is the sum of its
  // block's four levels divided by 4, rounded down. Rows hold two pixels a byte, the left in the
  // high nibble, so block x of a pair of rows is byte x of each.
  static int BlockLevel(std::uint8_t upper, std::uint8_t lower) {
    return ((upper >> 4) + (upper & 0x0F) + (lower >> 4) + (lower & 0x0F)) >> 2;
  }
  // Reduces blocks x0 to x1 - 1 of rows `upper` and `lower` into row `target`, block 0 going to
  // pixel `offset`. The target must not overlap the source rows.
  static void ReduceRow(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* target,
                        int offset, int x0, int x1);
  // ReduceRow for `bytes` byte pairs at offset 0: target byte i gets, high nibble then low, the
  // levels of the blocks in bytes 2i and 2i + 1.
  static void ReducePairs(const std::uint8_t* upper, const std::uint8_t* lower,
                          std::uint8_t* target, int bytes);
  // Pixel x of a row of two pixels a byte.
  static void SetRowLevel(std::uint8_t* row, int x, int level) {
    std::uint8_t& byte = row[x / 2];
    byte = (x % 2 == 0) ? std::uint8_t((byte & 0x0F) | (level << 4))
                        : std::uint8_t((byte & 0xF0) | level);
  }

  void FillAll(int nLevel);
  // Pixels left <= x < right, top <= y < bottom; clipped to the image.
  void FillArea(int left, int top, int right, int bottom, int nLevel);

  // The drawing surface over the image; its pixels are `m_pBits`, null when the image could not
  // be made (then nothing drawn on the surface is kept).
  std::unique_ptr<platform::MemorySurface> m_pMemDC;
  CWnd* m_pWnd = nullptr;  // borrowed: the view the image belongs to
  int m_cx = 0;
  int m_cy = 0;
  std::uint8_t* m_pBits = nullptr;  // owned by the image in m_pMemDC
  std::array<platform::RGBQUAD, 256> m_aColors{};
  // The displays here have no system palette: the image's colour table gives the levels their
  // colours, and the palette is kept only as the record of the ramp.
  platform::CPalette m_palette;

 private:
  void BuildPalette(const std::array<platform::COLORREF, kLevels>& ramp);
  void BuildImage(const std::array<platform::COLORREF, kLevels>& ramp);
};
