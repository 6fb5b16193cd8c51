#pragma once
// CDC: the abstract drawing surface. Implementations: WindowSurface (a window's 32-bit
// framebuffer), MemorySurface (a 4-bit image with a colour table) and RecordingSurface (logs
// every call, for tests).
//
// Coordinates are device pixels, origin at the top-left corner, y growing downwards. Nothing is
// clipped except to the surface itself: drawing outside it is dropped pixel by pixel.
//
// Text output. (x, y) is the top-left corner of the first character cell in the font's own
// turned frame. The cell is the font's cell height across the baseline; the baseline lies at the
// font's ascent below the cell's top. Per escapement, the cell extends from the point:
//     0  right and down      successive characters towards +x
//   900  right and up        towards -y   (text reads bottom to top)
//  1800  left and up         towards -x
//  2700  left and down       towards +y
// A turned glyph is the exact rotation of the upright one. Glyphs are drawn solid in the text
// colour; a smooth font's (ANTIALIASED_QUALITY) are blended by their coverage onto what the
// window surface holds, and drawn solid wherever they touch on the others. In OPAQUE mode the
// cells are first filled with the background colour, in TRANSPARENT mode only the glyphs are
// painted. Text is UTF-16: a surrogate pair is one character and a lone
// surrogate an empty cell.
//
// A fresh surface has text colour black, background colour white, OPAQUE mode and no selected
// font; text then uses the default font (empty face name, cell height 16, weight 400).
#include <cstdint>
#include <string_view>

#include "platform/Font.h"
#include "platform/Gdi.h"

namespace platform {

class Dib4;
class FontInstance;
class FrameImage;

class CDC {
 public:
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Fills the rectangle (right column and bottom row excluded) with a solid colour. An empty or
  // inverted rectangle fills nothing.
  void FillSolidRect(const CRect& rect, COLORREF color) { DoFillSolidRect(rect, color); }
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    DoFillSolidRect(CRect(x, y, x + cx, y + cy), color);
  }

  // Each setter returns the previous value.
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_clrText; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_clrBack; }
  // TRANSPARENT or OPAQUE; any other value changes nothing and returns 0.
  int SetBkMode(int mode);
  int GetBkMode() const { return m_nBkMode; }

  // Makes `font` current for text output and measuring and returns the font that was selected
  // (empty when none was). Selecting an empty font changes nothing and returns an empty font.
  // The surface shares the font, so deleting the caller's CFont while selected is safe.
  CFont SelectObject(const CFont& font);
  const CFont& GetCurrentFont() const { return m_font; }

  // Draws `count` UTF-16 units of `text` at the reference point (x, y). `advances`, when given,
  // holds one distance per unit, measured along the baseline from a character's reference point
  // to the next one's (a surrogate pair takes the sum of its two); without it each character takes
  // its font's advance. Returns false, drawing nothing, for a negative count, a null text with a
  // positive count, or when no font can be made.
  bool ExtTextOut(int x, int y, const char16_t* text, int count, const int* advances = nullptr) {
    return DoExtTextOut(x, y, text, count, advances);
  }
  bool ExtTextOut(int x, int y, std::u16string_view text, const int* advances) {
    return DoExtTextOut(x, y, text.data(), int(text.size()), advances);
  }
  bool TextOut(int x, int y, std::u16string_view text) {
    return DoExtTextOut(x, y, text.data(), int(text.size()), nullptr);
  }

  // The extent of a string in the current font: cx along the baseline (the sum of the font's own
  // advances), cy the cell height; the same for every turn. {0, 0} when no font can be made.
  CSize GetTextExtent(std::u16string_view text) const {
    return DoGetTextExtent(text.data(), int(text.size()));
  }
  CSize GetTextExtent(const char16_t* text, int count) const {
    return DoGetTextExtent(text, count);
  }

  // Copies cx x cy pixels from (xSrc, ySrc) of `source` to (x, y) of this surface, unchanged:
  // a 4-bit image reaches a 32-bit surface through its colour table, a 32-bit image reaches a
  // 4-bit surface through the nearest colour-table entry, and between two 4-bit images the
  // indices are copied. The rectangle is clipped to both surfaces; source and destination may
  // be the same surface and overlap. Returns false when the source has no pixels.
  bool BitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) {
    return DoBitBlt(x, y, cx, cy, source, xSrc, ySrc);
  }

  // The pixels behind the surface, when it has them.
  virtual const FrameImage* GetFrameImage() const { return nullptr; }
  virtual const Dib4* GetDib() const { return nullptr; }

 protected:
  CDC() = default;

  virtual void DoFillSolidRect(const CRect& rect, COLORREF color) = 0;
  virtual bool DoExtTextOut(int x, int y, const char16_t* text, int count, const int* advances) = 0;
  virtual bool DoBitBlt(int x, int y, int cx, int cy, const CDC& source, int xSrc, int ySrc) = 0;
  virtual CSize DoGetTextExtent(const char16_t* text, int count) const;
  // Hooks for surfaces that watch state changes; the base has already stored the new value.
  virtual void OnSetTextColor(COLORREF) {}
  virtual void OnSetBkColor(COLORREF) {}
  virtual void OnSetBkMode(int) {}
  virtual void OnSelectFont(const CFont&) {}

  // The font text is drawn and measured in: the selected one, else the default font. Null only
  // when no font can be made at all.
  FontInstance* TextFont() const;
  // Whether the text arguments can be drawn (see ExtTextOut).
  static bool IsValidText(const char16_t* text, int count) {
    return count >= 0 && (text != nullptr || count == 0);
  }
  // The device rectangle the cells of a run cover, for the OPAQUE fill.
  static CRect CellsRect(const FontInstance& font, int x, int y, std::int64_t length);

 private:
  COLORREF m_clrText = RGB(0, 0, 0);
  COLORREF m_clrBack = RGB(255, 255, 255);
  int m_nBkMode = OPAQUE;
  CFont m_font;
};

// The overlap of a copy with both surfaces: adjusts the destination point, the size and the
// source point so that every pixel lies inside both; false when nothing is left.
bool ClipCopy(int dstWidth, int dstHeight, int srcWidth, int srcHeight, int* x, int* y, int* cx,
              int* cy, int* xSrc, int* ySrc);

}  // namespace platform
