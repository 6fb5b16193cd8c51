#include "platform/MemorySurface.h"

#include <cstring>
#include <vector>

#include "platform/FontEngine.h"
#include "platform/FrameImage.h"

namespace platform {

void MemorySurface::DoFillSolidRect(const CRect& rect, COLORREF color) {
  if (m_image.Width() == 0) return;
  m_image.FillRect(rect, m_image.NearestIndex(color));
}

bool MemorySurface::DoExtTextOut(int x, int y, const char16_t* text, int count,
                                 const int* advances) {
  FontInstance* font = TextFont();
  if (font == nullptr || !IsValidText(text, count)) return false;
  if (m_image.Width() == 0) return true;
  if (GetBkMode() == OPAQUE) {
    const std::int64_t length = LayOutText(*font, x, y, text, count, advances,
                                           [](const Glyph&, std::int64_t, std::int64_t) {});
    DoFillSolidRect(CellsRect(*font, x, y, length), GetBkColor());
  }
  const int index = m_image.NearestIndex(GetTextColor());
  const int width = Width();
  const int height = Height();
  Dib4& image = m_image;
  LayOutText(*font, x, y, text, count, advances,
             [&](const Glyph& glyph, std::int64_t penX, std::int64_t penY) {
               ForEachInkSpan(glyph, penX, penY, width, height,
                              [&](int row, int x0, int x1) { image.FillSpan(row, x0, x1, index); });
             });
  return true;
}

bool MemorySurface::DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) {
  if (const Dib4* src = source.GetDib()) {
    if (m_image.Width() == 0 ||
        !ClipCopy(Width(), Height(), src->Width(), src->Height(), &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    // Rows run away from the direction of the move, so a copy within one image may overlap.
    const bool upwards = src == &m_image && ySrc < y;
    if ((x & 1) == (xSrc & 1)) {
      // Same nibble phase: whole bytes move as they are, only the two edges are nibbles.
      const int lead = x & 1;                   // a low nibble before the first whole byte
      const int bytes = (cx - lead) / 2;        // whole bytes after it
      const bool trail = (cx - lead) % 2 == 1;  // a high nibble after them
      for (int i = 0; i < cy; ++i) {
        const int row = upwards ? cy - 1 - i : i;
        const std::uint8_t* in = src->RowBits(ySrc + row);
        std::uint8_t* out = m_image.RowBits(y + row);
        const int first = xSrc >> 1;
        const int last = (xSrc + cx - 1) >> 1;
        const std::uint8_t leadBits = in[first] & 0x0F;
        const std::uint8_t trailBits = in[last] & 0xF0;
        std::memmove(out + ((x + lead) >> 1), in + ((xSrc + lead) >> 1), std::size_t(bytes));
        if (lead) out[x >> 1] = std::uint8_t((out[x >> 1] & 0xF0) | leadBits);
        if (trail)
          out[(x + cx - 1) >> 1] = std::uint8_t((out[(x + cx - 1) >> 1] & 0x0F) | trailBits);
      }
      return true;
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(cx));
    for (int i = 0; i < cy; ++i) {
      const int row = upwards ? cy - 1 - i : i;
      const std::uint8_t* bits = src->RowBits(ySrc + row);
      for (int col = 0; col < cx; ++col) {
        const int sx = xSrc + col;
        const std::uint8_t b = bits[sx >> 1];
        line[std::size_t(col)] = (sx & 1) ? (b & 0x0F) : (b >> 4);
      }
      std::uint8_t* out = m_image.RowBits(y + row);
      for (int col = 0; col < cx; ++col) {
        const int dx = x + col;
        std::uint8_t& b = out[dx >> 1];
        const std::uint8_t v = line[std::size_t(col)];
        b = (dx & 1) ? std::uint8_t((b & 0xF0) | v) : std::uint8_t((b & 0x0F) | (v << 4));
      }
    }
    return true;
  }
  if (const FrameImage* src = source.GetFrameImage()) {
    if (m_image.Width() == 0 ||
        !ClipCopy(Width(), Height(), src->Width(), src->Height(), &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    std::uint32_t lastPixel = 0;
    int lastIndex = m_image.NearestIndex(FrameImage::ToColor(lastPixel));
    for (int row = 0; row < cy; ++row) {
      const std::uint32_t* in = src->Row(ySrc + row) + xSrc;
      for (int col = 0; col < cx; ++col) {
        if (in[col] != lastPixel) {
          lastPixel = in[col];
          lastIndex = m_image.NearestIndex(FrameImage::ToColor(lastPixel));
        }
        m_image.SetPixel(x + col, y + row, lastIndex);
      }
    }
    return true;
  }
  return false;
}

}  // namespace platform
