#pragma once
// The small value types of the drawing layer, with the familiar names of the handheld's system:
// colours, rectangles, sizes and the logical-font request.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A colour: red in the lowest byte, then green, then blue; the top byte is 0.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF color) { return std::uint8_t(color); }
constexpr std::uint8_t GetGValue(COLORREF color) { return std::uint8_t(color >> 8); }
constexpr std::uint8_t GetBValue(COLORREF color) { return std::uint8_t(color >> 16); }

// A colour-table entry of a device-independent bitmap, in its storage order.
struct RGBQUAD {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};
constexpr RGBQUAD ToRgbQuad(COLORREF color) {
  return RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}
constexpr COLORREF ToColorRef(RGBQUAD quad) {
  return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

struct CSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const CSize&, const CSize&) = default;
};

struct CPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

// (left, top, right, bottom), y growing downwards; the right column and the bottom row are not
// part of the rectangle.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // True also for an inverted rectangle: it covers no pixel.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

enum FontWeight : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum FontCharset : std::uint8_t { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };
enum FontQuality : std::uint8_t {
  DEFAULT_QUALITY = 0,
  NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
};

// Room for 31 UTF-16 units of a face name and its terminator.
constexpr int LF_FACESIZE = 32;

// A font request, in the field order of the handheld's logical font.
//  lfHeight      height of the character cell in pixels (1 and more; others cannot be made)
//  lfWidth       taken as 0, the face's own proportions
//  lfEscapement  turn of the baseline, tenths of a degree counter-clockwise: 0, 900, 1800, 2700
//                (any multiple of 900; other values cannot be made)
//  lfWeight      0 no preference, 400 regular, 700 bold (600 and more count as bold)
//  lfQuality     ANTIALIASED_QUALITY: FreeType's grey coverage, blended by surfaces that can;
//                any other value: hinted solid glyphs
//  lfFaceName    family name, NUL-terminated; empty asks for the default Japanese sans-serif
//  lfItalic      non-zero slants the outlines (an oblique of the face)
// Orientation, underline, strike-out, character set, precisions and pitch and family are kept
// in the request (the recording surface logs them) but do not change the glyphs.
struct LOGFONT {
  int lfHeight = 0;
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = FW_DONTCARE;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = DEFAULT_CHARSET;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};
};

// Copies at most LF_FACESIZE - 1 units of `face` into the request and terminates it; a longer
// name is cut, as the handheld does.
inline void SetFaceName(LOGFONT& request, std::u16string_view face) {
  std::size_t i = 0;
  for (; i < face.size() && i < LF_FACESIZE - 1; ++i) request.lfFaceName[i] = face[i];
  for (; i < LF_FACESIZE; ++i) request.lfFaceName[i] = 0;
}

// The face name up to its terminator; a field without one yields its first LF_FACESIZE - 1 units.
inline std::u16string GetFaceName(const LOGFONT& request) {
  std::u16string face;
  for (int i = 0; i < LF_FACESIZE - 1 && request.lfFaceName[i] != 0; ++i) {
    face += request.lfFaceName[i];
  }
  return face;
}

}  // namespace platform
