/*
 * Draws solid fills, text and copies into a 4-bit image, which is either the surface's own or a
 * window on a borrowed one. Origin() moves surface coordinates into the image and Clip() bounds
 * the pixels that may change; for an owned image the two amount to no shift and the whole image.
 * Colours become table indexes through NearestIndex, so the image holds only indexes. While a
 * recording runs, the drawing methods pass image rectangles to AddInk, which grows the current one
 * or starts another.
 */
#include "platform/MemorySurface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/FontEngine.h"
#include "platform/FrameImage.h"

namespace platform {

namespace {

// Rectangles that do not meet give an inverted result: 0..10 and 20..30 become left 20, right 10.
// Callers must test for an empty rectangle before using it.
CRect Intersection(const CRect& a, const CRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

CRect Union(const CRect& a, const CRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

CPoint MemorySurface::Origin() const {
  return m_pBorrowed ? CPoint{m_window.left, m_window.top} : CPoint{0, 0};
}

// The clip's corner is not always Origin(): a window starting at x = -5 has its origin at -5 but
// its clip at 0.
CRect MemorySurface::Clip() const {
  const Dib4& image = Bitmap();
  const CRect whole(0, 0, image.Width(), image.Height());
  return m_pBorrowed ? Intersection(m_window, whole) : whole;
}

void MemorySurface::AddInk(const CRect& rect) {
  // An empty rectangle returns before the flag is looked at, so a draw that changes nothing does
  // not use up a StartInkRect().
  if (!m_pInk || rect.IsRectEmpty()) return;
  if (m_bNewInkRect || m_pInk->empty()) {
    m_pInk->push_back(rect);
    m_bNewInkRect = false;
    return;
  }
  m_pInk->back() = Union(m_pInk->back(), rect);
}

void MemorySurface::DoFillSolidRect(const CRect& rect, COLORREF color) {
  Dib4& image = Bitmap();
  if (image.Width() == 0) return;
  const CPoint o = Origin();
  const CRect target = Intersection(
      CRect(rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y), Clip());
  if (target.IsRectEmpty()) return;
  image.FillRect(target, image.NearestIndex(color));
  AddInk(target);
}

bool MemorySurface::DoExtTextOut(int x, int y, const char16_t* text, int count,
                                 const int* advances) {
  FontInstance* font = TextFont();
  if (font == nullptr || !IsValidText(text, count)) return false;
  Dib4& image = Bitmap();
  if (image.Width() == 0) return true;
  // The text is laid out once without drawing, just to learn its length, because the background
  // must be filled before the glyphs or it would cover them. The fill records its own ink.
  if (GetBkMode() == OPAQUE) {
    const std::int64_t length = LayOutText(*font, x, y, text, count, advances,
                                           [](const Glyph&, std::int64_t, std::int64_t) {});
    DoFillSolidRect(CellsRect(*font, x, y, length), GetBkColor());
  }
  const int index = image.NearestIndex(GetTextColor());
  const CPoint o = Origin();
  const CRect clip = Clip();
  if (clip.IsRectEmpty()) return true;
  // Spans are clipped in the clip rectangle's own coordinates, then moved back into the image.
  const int dx = o.x - clip.left;
  const int dy = o.y - clip.top;
  // Starts inverted, so the first span sets all four sides through min and max. If no span is
  // drawn it stays inverted, and AddInk drops it as empty.
  CRect inked(clip.right, clip.bottom, clip.left, clip.top);
  LayOutText(*font, x, y, text, count, advances,
             [&](const Glyph& glyph, std::int64_t penX, std::int64_t penY) {
               ForEachInkSpan(glyph, penX + dx, penY + dy, clip.Width(), clip.Height(),
                              [&](int row, int x0, int x1) {
                                image.FillSpan(row + clip.top, x0 + clip.left, x1 + clip.left,
                                               index);
                                if (m_pInk) {
                                  inked.left = std::min(inked.left, x0 + clip.left);
                                  inked.right = std::max(inked.right, x1 + clip.left);
                                  inked.top = std::min(inked.top, row + clip.top);
                                  inked.bottom = std::max(inked.bottom, row + clip.top + 1);
                                }
                              });
             });
  AddInk(inked);
  return true;
}

bool MemorySurface::DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) {
  Dib4& image = Bitmap();
  if (m_pBorrowed) {
    // The copy is clipped to the window in the window's coordinates, then moved into the image.
    const CRect clip = Clip();
    const CPoint o = Origin();
    x += o.x - clip.left;
    y += o.y - clip.top;
    // Cuts the copy to the window and moves the source corner along with it. When nothing is left,
    // the result still tells whether the source has an image to copy from.
    if (!ClipCopy(clip.Width(), clip.Height(), source.Width(), source.Height(), &x, &y, &cx, &cy,
                  &xSrc, &ySrc))
      return source.GetDib() || source.GetFrameImage();
    x += clip.left;
    y += clip.top;
  }
  if (m_pInk) AddInk(Intersection(CRect(x, y, x + cx, y + cy), Clip()));
  if (const Dib4* src = source.GetDib()) {
    // Clips against the whole image as well, and against the source's real size, so the loops
    // below can index rows and bytes without further checks.
    if (image.Width() == 0 || !ClipCopy(image.Width(), image.Height(), src->Width(), src->Height(),
                                        &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    // Rows run away from the direction of the move, so a copy within one image may overlap.
    const bool upwards = src == &image && ySrc < y;
    // Example: x = 3, xSrc = 1, cx = 6 gives lead 1, bytes 2 and trail true. Pixel 3 is the low
    // nibble of byte 1, pixels 4 to 7 fill bytes 2 and 3, and pixel 8 is the high nibble of byte
    // 4.
    if ((x & 1) == (xSrc & 1)) {
      // Same nibble phase: whole bytes move as they are, only the two edges are nibbles.
      const int lead = x & 1;                   // a low nibble before the first whole byte
      const int bytes = (cx - lead) / 2;        // whole bytes after it
      const bool trail = (cx - lead) % 2 == 1;  // a high nibble after them
      for (int i = 0; i < cy; ++i) {
        const int row = upwards ? cy - 1 - i : i;
        const std::uint8_t* in = src->RowBits(ySrc + row);
        std::uint8_t* out = image.RowBits(y + row);
        const int first = xSrc >> 1;
        const int last = (xSrc + cx - 1) >> 1;
        // Both edge nibbles are read before the move, which may overwrite them when source and
        // target share a row. With xSrc = 0, x = 2, cx = 3, the move writes byte 1, where the
        // trailing source nibble lies.
        const std::uint8_t leadBits = in[first] & 0x0F;
        const std::uint8_t trailBits = in[last] & 0xF0;
        std::memmove(out + ((x + lead) >> 1), in + ((xSrc + lead) >> 1), std::size_t(bytes));
        if (lead) out[x >> 1] = std::uint8_t((out[x >> 1] & 0xF0) | leadBits);
        if (trail)
          out[(x + cx - 1) >> 1] = std::uint8_t((out[(x + cx - 1) >> 1] & 0x0F) | trailBits);
      }
      return true;
    }
    // With different phases every pixel changes its half of a byte. The row is read out in full
    // before it is written, so an overlap within the row does no harm.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(cx));
    for (int i = 0; i < cy; ++i) {
      const int row = upwards ? cy - 1 - i : i;
      const std::uint8_t* bits = src->RowBits(ySrc + row);
      for (int col = 0; col < cx; ++col) {
        const int sx = xSrc + col;
        const std::uint8_t b = bits[sx >> 1];
        // An even x is the high nibble, an odd x the low one.
        line[std::size_t(col)] = (sx & 1) ? (b & 0x0F) : (b >> 4);
      }
      std::uint8_t* out = image.RowBits(y + row);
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
    if (image.Width() == 0 || !ClipCopy(image.Width(), image.Height(), src->Width(), src->Height(),
                                        &x, &y, &cx, &cy, &xSrc, &ySrc)) {
      return true;
    }
    // Remembers the last colour looked up, so a run of equal pixels costs one NearestIndex call.
    // The lookup for 0 must be done up front, as an image that starts with that value never enters
    // the branch below.
    std::uint32_t lastPixel = 0;
    int lastIndex = image.NearestIndex(FrameImage::ToColor(lastPixel));
    for (int row = 0; row < cy; ++row) {
      const std::uint32_t* in = src->Row(ySrc + row) + xSrc;
      for (int col = 0; col < cx; ++col) {
        if (in[col] != lastPixel) {
          lastPixel = in[col];
          lastIndex = image.NearestIndex(FrameImage::ToColor(lastPixel));
        }
        image.SetPixel(x + col, y + row, lastIndex);
      }
    }
    return true;
  }
  return false;
}

}  // namespace platform
