#include "render/LineRenderer.h"

#include <algorithm>
#include <vector>

#include "document/MakimonoDoc.h"
#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/CharClass.h"
#include "layout/MakimonoViewBase.h"
#include "layout/Notation.h"
#include "layout/VerticalGlyphTable.h"
#include "platform/Dc.h"

namespace render {
namespace {

bool IsHalfWidth(char16_t ch) { return charclass::Width(ch) == 1; }

bool IsVertical(int layout) { return layout >= 3; }

// One advance a character along a horizontal line: half or full of `size`, at the scale.
std::vector<int> HorizontalAdvances(const std::u16string& text, int size, int scale) {
  std::vector<int> advances;
  advances.reserve(text.size());
  for (char16_t ch : text) advances.push_back(scale * (IsHalfWidth(ch) ? size / 2 : size));
  return advances;
}

void SelectIfMade(platform::CDC* pDC, const platform::CFont& font) {
  if (!font.IsEmpty()) pDC->SelectObject(font);
}

// The ruby of one reading: origin from the distance `d` along the line (window scale).
void DrawRuby(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int d,
              const std::u16string& reading, int scale) {
  const int across = scale * (view.m_nRubyGap + view.m_nRubySize);
  const int along = scale * d;
  const int right = scale * view.m_cxClient;
  const int bottom = scale * view.m_cyClient;
  int xr = 0;
  int yr = 0;
  switch (view.m_nLayout) {
    case 0:
    case 4:
      xr = std::max(x + along, 0);
      yr = y - across;
      break;
    case 1:
      xr = x - across;
      yr = std::min(y - along, bottom);
      break;
    case 2:
    case 3:
      xr = x + across;
      yr = std::max(y + along, 0);
      break;
    default:  // 5
      xr = std::min(x - along, right);
      yr = y + across;
      break;
  }
  if (IsVertical(view.m_nLayout)) {
    view.DrawTextRun(pDC, view.m_nLayout - 3, xr, yr, view.m_nRubySize, TRUE, reading);
  } else {
    const std::vector<int> advances = HorizontalAdvances(reading, view.m_nRubySize, scale);
    SelectIfMade(pDC, view.m_fontRuby[0]);
    pDC->ExtTextOut(xr, yr, reading.data(), static_cast<int>(reading.size()), advances.data());
  }
}

// A display line's body from (x, y): one output along a horizontal line, glyph by glyph in a
// vertical one.
void DrawBody(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, const std::u16string& body,
              int scale) {
  const int fontSize = view.m_nFontSize;
  if (IsVertical(view.m_nLayout)) {
    view.DrawTextRun(pDC, view.m_nLayout - 3, x, y, fontSize, FALSE, body);
  } else {
    const std::vector<int> advances = HorizontalAdvances(body, fontSize, scale);
    SelectIfMade(pDC, view.m_fontBody[0]);
    pDC->ExtTextOut(x, y, body.data(), static_cast<int>(body.size()), advances.data());
  }
}

// The point `along` pixels further along the line from (x, y), in reading direction.
platform::CPoint AlongLine(int layout, int x, int y, int along) {
  switch (layout) {
    case 0:
    case 4: return {x + along, y};
    case 1: return {x, y - along};
    case 2:
    case 3: return {x, y + along};
    default: return {x - along, y};  // 5
  }
}

}  // namespace

int DrawAnnotatedLine(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine,
                      int indent, int scale) {
  const CMakimonoDoc* doc = view.GetDocument();
  if (!view.m_pLineStart || nLine < 0 || nLine >= view.m_nLineCount || !doc || !doc->m_pText)
    return -1;
  pDC->SetBkMode(platform::TRANSPARENT);
  const char16_t* text = doc->m_pText.get();
  const int begin = view.m_pLineStart[nLine];
  const int end =
      aozora::DrawnEnd(text, begin, std::min(view.m_pLineStart[nLine + 1], doc->m_nTextLength));
  const aozora::DrawnLine line = aozora::DrawLineText(text + begin, end - begin);
  const int fontSize = view.m_nFontSize;
  const int shift = (fontSize * std::max(indent, 0)) / 2;  // window scale
  if (view.m_bShowRuby) {
    for (const auto& reading : line.readings) {
      const int n = static_cast<int>(reading.text.size());
      const int d = shift + (fontSize * reading.baseEnd) / 2 - n * view.m_nRubySize;
      DrawRuby(view, pDC, x, y, d, reading.text, scale);
    }
  }
  const platform::CPoint origin = AlongLine(view.m_nLayout, x, y, scale * shift);
  DrawBody(view, pDC, origin.x, origin.y, line.body, scale);
  return 0;
}

GlyphOffset OffsetOf(int glyphClass, int size, int scale) {
  const int d = scale * size;
  switch (glyphClass) {
    case vertical::kOpeningBracket: return {d + d / 8, -(d / 4)};
    case vertical::kSmallKana: return {d / 7, -(d / 5)};
    case vertical::kClosingBracket: return {d + d / 8, d / 8};
    // Doubled from the window-scale offset, unlike the others.
    case vertical::kCommaStop: return {scale * 2 * (size / 3), -scale * 2 * (size / 3)};
    case vertical::kTurnedMark: return {d + d / 8, 0};
    case vertical::kHalfWidth: return {d + d / 6, 0};
    default: return {0, 0};
  }
}

int DrawLine(CMakimonoViewBase& view, platform::CDC* pDC, int x, int y, int nLine, int scale) {
  const CMakimonoDoc* doc = view.GetDocument();
  if (!view.m_pLineStart || nLine < 0 || nLine >= view.m_nLineCount || !doc || !doc->m_pText)
    return -1;
  if (view.m_nDocType == notation::kAozoraAnnotated)
    return DrawAnnotatedLine(view, pDC, x, y, nLine, 0, scale);
  pDC->SetBkMode(platform::TRANSPARENT);

  const int docType = view.m_nDocType;
  const int fontSize = view.m_nFontSize;
  std::u16string body;
  std::u16string reading;
  int p = 0;  // body width so far, in half-width units
  bool collecting = false;
  int baseStart = 0;
  int baseEnd = 0;
  bool baseSeen = false;

  const auto addBody = [&](char16_t ch) {
    if (ch == u'\n' || ch == u'\r' || collecting) return;
    body += ch;
    p += charclass::Width(ch);
  };

  const int begin = view.m_pLineStart[nLine];
  const int end = std::min(view.m_pLineStart[nLine + 1], doc->m_nTextLength);
  for (int i = begin; i < end; ++i) {
    const char16_t ch = doc->m_pText[i];
    if (docType == notation::kTanzakuFormat) {
      if (ch == notation::kReadingClose) {
        if (view.m_bShowRuby) {
          // A reading with no base before it on this line is centred where it stands.
          const int s = baseSeen ? baseStart : p;
          const int e = baseSeen ? baseEnd : p;
          const int n = static_cast<int>(reading.size());
          const int d =
              (((fontSize * e) / 2 + (fontSize * s) / 2) / 2) - (n * view.m_nRubySize) / 2;
          DrawRuby(view, pDC, x, y, d, reading, scale);
        }
        reading.clear();
        collecting = false;
        continue;
      }
      if (collecting) reading += ch;
      if (ch == notation::kBaseClose) {
        baseEnd = p;
        baseSeen = true;
      } else if (ch == notation::kBaseOpen) {
        baseStart = p;
      } else if (ch == notation::kReadingOpen) {
        collecting = true;
      } else {
        addBody(ch);
      }
    } else if (docType == notation::kAozoraBunko) {
      if (ch == notation::kAozoraReadingClose) {
        if (view.m_bShowRuby) {
          const int n = static_cast<int>(reading.size());
          const int d = (fontSize * p) / 2 - n * view.m_nRubySize;
          DrawRuby(view, pDC, x, y, d, reading, scale);
        }
        reading.clear();
        collecting = false;
        continue;
      }
      if (ch == notation::kAozoraBar) continue;
      if (collecting) reading += ch;
      if (ch == notation::kAozoraReadingOpen) {
        collecting = true;
      } else {
        addBody(ch);
      }
    } else {
      addBody(ch);
    }
  }

  DrawBody(view, pDC, x, y, body, scale);
  return 0;
}

void DrawTextRun(const CMakimonoViewBase& view, platform::CDC* pDC, int nScreenPos, int x, int y,
                 int nSize, BOOL bRuby, const std::u16string& strText, int scale) {
  static constexpr int kScreenTurns[3] = {0, 1, 3};
  if (nScreenPos < 0 || nScreenPos > 2) return;
  const int size = scale * nSize;
  int x0 = x;
  int y0 = y;
  if (nScreenPos == 0) x0 -= size;
  if (nScreenPos == 1) y0 += size;
  if (nScreenPos == 2) y0 -= size;
  pDC->SetBkMode(platform::TRANSPARENT);

  const auto& fonts = bRuby ? view.m_fontRuby : view.m_fontBody;
  float a = 0.0f;  // single precision: two half-width characters fill exactly one cell
  for (std::size_t k = 0; k < strText.size(); ++k) {
    const char16_t ch = strText[k];
    const int glyphClass = vertical::ClassOf(ch, view.m_nSpecialCharCount);
    SelectIfMade(pDC, fonts[(glyphClass + kScreenTurns[nScreenPos]) % 4]);
    const int along = static_cast<int>(a);
    const GlyphOffset o = OffsetOf(glyphClass, nSize, scale);
    // A surrogate pair is drawn as the one character it is; each half still advances.
    const bool pair = ch >= 0xD800 && ch <= 0xDBFF && k + 1 < strText.size() &&
                      strText[k + 1] >= 0xDC00 && strText[k + 1] <= 0xDFFF;
    const int count = pair ? 2 : 1;
    if (nScreenPos == 0) {
      pDC->ExtTextOut(x0 + o.dx, y0 + along + o.dy, &strText[k], count);
    } else if (nScreenPos == 1) {
      pDC->ExtTextOut(x0 + along + o.dy, y0 - o.dx, &strText[k], count);
    } else {
      pDC->ExtTextOut(x0 - along - o.dy, y0 + o.dx, &strText[k], count);
    }
    for (int u = 0; u < count; ++u) {
      a += IsHalfWidth(strText[k + u]) ? static_cast<float>(size) * 0.5f : static_cast<float>(size);
    }
    k += count - 1;
  }
}

}  // namespace render
