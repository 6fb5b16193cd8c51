/*
 * Holds the state that drawing surfaces share and the geometry that needs no pixels: text extents,
 * the area of a turned run and the clipping of copies. A setter stores the new value before it
 * calls its hook, so a derived surface already sees the new state there. Sums are made in 64 bits
 * and brought back to int at the end, which keeps extreme coordinates from wrapping.
 */
#include "platform/Dc.h"

#include <algorithm>

#include "platform/FontEngine.h"

namespace platform {

namespace {

int ClampToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF)); }

const CFont& DefaultFont() {
  static const CFont font = [] {
    LOGFONT request;
    request.lfHeight = 16;
    request.lfWeight = FW_NORMAL;
    CFont made;
    made.CreateFontIndirect(request);
    return made;
  }();
  return font;
}

}  // namespace

COLORREF CDC::SetTextColor(COLORREF color) {
  const COLORREF previous = m_clrText;
  m_clrText = color;
  OnSetTextColor(color);
  return previous;
}

COLORREF CDC::SetBkColor(COLORREF color) {
  const COLORREF previous = m_clrBack;
  m_clrBack = color;
  OnSetBkColor(color);
  return previous;
}

int CDC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  const int previous = m_nBkMode;
  m_nBkMode = mode;
  OnSetBkMode(mode);
  return previous;
}

CFont CDC::SelectObject(const CFont& font) {
  if (font.IsEmpty()) return CFont();
  CFont previous = m_font;
  m_font = font;
  OnSelectFont(font);
  return previous;
}

FontInstance* CDC::TextFont() const {
  const CFont& font = m_font.IsEmpty() ? DefaultFont() : m_font;
  return font.Instance().get();
}

CSize CDC::DoGetTextExtent(const char16_t* text, int count) const {
  FontInstance* font = TextFont();
  if (font == nullptr || !IsValidText(text, count)) return {};
  // Only the returned length is wanted, so the glyph callback does nothing; the null advances
  // select the font's own.
  const std::int64_t length = LayOutText(*font, 0, 0, text, count, nullptr,
                                         [](const Glyph&, std::int64_t, std::int64_t) {});
  return CSize{ClampToInt(length), font->CellHeight()};
}

CRect CDC::CellsRect(const FontInstance& font, int x, int y, std::int64_t length) {
  // A run of negative length extends backwards from the point; ordering the two ends keeps the
  // rectangle from being inverted.
  const std::int64_t u0 = std::min<std::int64_t>(0, length);
  const std::int64_t u1 = std::max<std::int64_t>(0, length);
  const std::int64_t h = font.CellHeight();
  std::int64_t l = 0, t = 0, r = 0, b = 0;
  switch (font.QuarterTurns()) {
    case 0:
      l = x + u0;
      r = x + u1;
      t = y;
      b = y + h;
      break;
    // For x 100, y 200, height 16 and length 50 this gives columns 100 to 116 and rows 150 to 200.
    case 1:
      l = x;
      r = x + h;
      t = y - u1;
      b = y - u0;
      break;
    case 2:
      l = x - u1;
      r = x - u0;
      t = y - h;
      b = y;
      break;
    default:
      l = x - h;
      r = x;
      t = y + u0;
      b = y + u1;
      break;
  }
  return CRect(ClampToInt(l), ClampToInt(t), ClampToInt(r), ClampToInt(b));
}

bool ClipCopy(int dstWidth, int dstHeight, int srcWidth, int srcHeight, int* x, int* y, int* cx,
              int* cy, int* xSrc, int* ySrc) {
  std::int64_t dx = *x, dy = *y, w = *cx, h = *cy, sx = *xSrc, sy = *ySrc;
  if (w <= 0 || h <= 0) return false;
  // A start of -5 with size 20 becomes 0 with size 15, and the other surface's start moves on by 5
  // to stay in step.
  const auto clipStart = [](std::int64_t& start, std::int64_t& other, std::int64_t& size) {
    if (start < 0) {
      other -= start;
      size += start;
      start = 0;
    }
  };
  clipStart(dx, sx, w);
  clipStart(sx, dx, w);
  clipStart(dy, sy, h);
  clipStart(sy, dy, h);
  w = std::min({w, dstWidth - dx, srcWidth - sx});
  h = std::min({h, dstHeight - dy, srcHeight - sy});
  // Left before the outputs are written, so the caller's values survive when nothing overlaps.
  if (w <= 0 || h <= 0) return false;
  *x = int(dx);
  *y = int(dy);
  *cx = int(w);
  *cy = int(h);
  *xSrc = int(sx);
  *ySrc = int(sy);
  return true;
}

}  // namespace platform
