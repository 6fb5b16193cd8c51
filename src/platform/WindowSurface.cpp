/*
 * Draws solid rectangles, text and copied images straight into the 32-bit pixels of m_image, kept
 * within its width and height. Text goes through LayOutText, which hands each glyph and its pen
 * position to a callback that writes the glyph's spans; an opaque background is first filled by
 * DoFillSolidRect. Copies come from another frame image or from a 4-bit DIB, and ClipCopy trims
 * both before a pixel is touched.
 */
#include "platform/WindowSurface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/Dib4.h"
#include "platform/FontEngine.h"

namespace platform {

// Right and bottom are exclusive: on a surface 8 wide, left -5 and right 10 fill columns 0 to 7.
// An empty or inverted rectangle, or one wholly outside, draws nothing.
void WindowSurface::DoFillSolidRect(const CRect& rect, COLORREF color) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, Width());
  const int bottom = std::min(rect.bottom, Height());
  if (right <= left || bottom <= top) return;
  const std::uint32_t pixel = FrameImage::ToPixel(color);
  for (int y = top; y < bottom; ++y)
    std::fill(m_image.Row(y) + left, m_image.Row(y) + right, pixel);
}

bool WindowSurface::DoExtTextOut(int x, int y, const char16_t* text, int count,
                                 const int* advances) {
  FontInstance* font = TextFont();
  if (font == nullptr || !IsValidText(text, count)) return false;
  const int width = Width();
  const int height = Height();
  if (GetBkMode() == OPAQUE) {
    // This first layout draws nothing and only yields the length the background needs. The fill
    // has to come before the glyphs, or it would cover their ink.
    const std::int64_t length = LayOutText(*font, x, y, text, count, advances,
                                           [](const Glyph&, std::int64_t, std::int64_t) {});
    DoFillSolidRect(CellsRect(*font, x, y, length), GetBkColor());
  }
  const std::uint32_t pixel = FrameImage::ToPixel(GetTextColor());
  FrameImage& image = m_image;
  if (!font->IsSmooth()) {
    LayOutText(*font, x, y, text, count, advances,
               [&](const Glyph& glyph, std::int64_t penX, std::int64_t penY) {
                 ForEachInkSpan(glyph, penX, penY, width, height, [&](int row, int x0, int x1) {
                   std::uint32_t* line = image.Row(row);
                   std::fill(line + x0, line + x1, pixel);
                 });
               });
    return true;
  }
  // Smooth glyphs blend onto whatever lies beneath: the background, or a neighbour's ink.
  if (!m_blend || m_blend->Ink() != GetTextColor()) m_blend.emplace(GetTextColor());
  // The blend is kept between calls and rebuilt only when the text colour differs from its ink.
  CoverageBlend& blend = *m_blend;
  LayOutText(*font, x, y, text, count, advances,
             [&](const Glyph& glyph, std::int64_t penX, std::int64_t penY) {
               ForEachCoverageSpan(glyph, penX, penY, width, height,
                                   [&](int row, int x0, int x1, const std::uint8_t* levels) {
                                     std::uint32_t* line = image.Row(row) + x0;
                                     // Without levels the whole span takes the plain ink colour,
                                     // so nothing is read back from the surface.
                                     if (levels == nullptr) {
                                       std::fill(line, line + (x1 - x0), pixel);
                                     } else {
                                       blend.BlendSpan(line, levels, x1 - x0);
                                     }
                                   });
             });
  return true;
}

bool WindowSurface::DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) {
  if (const FrameImage* src = source.GetFrameImage()) {
    // ClipCopy adjusts the positions and the size in place; when it returns false the call still
    // counts as handled.
    if (!ClipCopy(Width(), Height(), src->Width(), src->Height(), &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    // Rows in an order that never reads a row already overwritten when both are one image.
    const bool upwards = src == &m_image && ySrc < y;
    // Moving 3 rows from row 0 to row 2 of one image copies 2 to 4, then 1 to 3, then 0 to 2.
    // Overlap within a row is left to memmove.
    for (int i = 0; i < cy; ++i) {
      const int row = upwards ? cy - 1 - i : i;
      std::memmove(m_image.Row(y + row) + x, src->Row(ySrc + row) + xSrc,
                   std::size_t(cx) * sizeof(std::uint32_t));
    }
    return true;
  }
  if (const Dib4* src = source.GetDib()) {
    if (!ClipCopy(Width(), Height(), src->Width(), src->Height(), &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    std::array<std::uint32_t, 16> colors{};
    for (int i = 0; i < 16; ++i) colors[std::size_t(i)] = FrameImage::ToPixel(src->ColorOf(i));
    // Each byte gives two pixels: one table look-up and one 8-byte store a byte.
    std::array<std::array<std::uint32_t, 2>, 256> pairs{};
    // The high four bits are the left pixel: byte 0x2F gives colour 2, then colour 15.
    for (int b = 0; b < 256; ++b)
      pairs[std::size_t(b)] = {colors[std::size_t(b >> 4)], colors[std::size_t(b & 0x0F)]};
    for (int row = 0; row < cy; ++row) {
      const std::uint8_t* bits = src->RowBits(ySrc + row);
      std::uint32_t* out = m_image.Row(y + row) + x;
      int col = 0;
      // With xSrc 3 and cx 4, the low half of byte 1 gives the first pixel, byte 2 the next two
      // and the high half of byte 3 the last.
      if (xSrc & 1) {
        out[col] = colors[bits[xSrc >> 1] & 0x0F];
        ++col;
      }
      // From an even source column on, each byte gives two pixels.
      const std::uint8_t* pair = bits + ((xSrc + col) >> 1);
      for (; col + 1 < cx; col += 2, ++pair)
        std::memcpy(out + col, pairs[*pair].data(), 2 * sizeof(std::uint32_t));
      if (col < cx) out[col] = colors[*pair >> 4];
    }
    return true;
  }
  return false;
}

}  // namespace platform
