#include "render/LineRenderer.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "layout/AozoraNotation.h"
#include "layout/CharClass.h"
#include "layout/LayoutTable.h"
#include "layout/Notation.h"
#include "layout/SplitNote.h"
#include "layout/TextSize.h"
#include "layout/VerticalGlyphTable.h"
#include "platform/Dc.h"
#include "render/BandSurface.h"
#include "render/BoxDrawer.h"
#include "render/ProgressLine.h"

namespace render {
namespace {

// What the pieces below draw with: the style and the geometry of the page.
struct Page {
  const PageStyle& style;
  const layout::PageGeometry& geometry;
  bool annotated = false;  // a type 3 line: its hyphens turn with the dashes in columns
};

// One advance a character along a horizontal line: half or full of `size`, at the scale. The
// second half of a surrogate pair adds nothing: the pair is one cell.
std::vector<int> HorizontalAdvances(const std::u16string& text, int size, int scale) {
  std::vector<int> advances;
  advances.reserve(text.size());
  for (char16_t ch : text) {
    const int width = charclass::Width(ch);
    advances.push_back(scale * (width == 1 ? size / 2 : width / 2 * size));
  }
  return advances;
}

// Characters of a reading, for its length along the line: a surrogate pair is one.
int CharacterCount(const std::u16string& text) {
  return static_cast<int>(std::count_if(
      text.begin(), text.end(), [](char16_t ch) { return !charclass::IsLowSurrogate(ch); }));
}

void SelectIfMade(platform::CDC* pDC, const platform::CFont& font) {
  if (!font.IsEmpty()) pDC->SelectObject(font);
}

// Where text at the ruby size beside the line starts: the distance `d` along the line and
// `across` back against the way lines stack (window scale); a reading stands at the ruby gap
// plus the ruby size.
platform::CPoint RubyOrigin(const Page& page, int x, int y, int d, int acrossLine, int scale) {
  const int across = scale * acrossLine;
  const int along = scale * d;
  const layout::PageGeometry& g = page.geometry;
  const layout::LayoutRow& row = g.Row();
  // The reading stands on the side the lines stack away from; shifted back along the line, it
  // stops at the page's edge.
  int xr = x - row.stack.dx * across + row.run.dx * along;
  int yr = y - row.stack.dy * across + row.run.dy * along;
  int& alongLine = row.run.AlongX() ? xr : yr;
  alongLine = row.run.Backwards() ? std::min(alongLine, scale * g.runHigh)
                                  : std::max(alongLine, scale * g.runLow);
  return {xr, yr};
}

// Text at the ruby size beside the line, from RubyOrigin.
void DrawRuby(const Page& page, platform::CDC* pDC, int x, int y, int d, int acrossLine,
              const std::u16string& reading, int scale) {
  const layout::PageGeometry& g = page.geometry;
  const layout::LayoutRow& row = g.Row();
  const auto [xr, yr] = RubyOrigin(page, x, y, d, acrossLine, scale);
  if (row.vertical) {
    DrawGlyphRun(page.style, pDC, layout::ScreenPosition(g.layout), xr, yr, page.style.rubySize,
                 page.style.ruby, reading, page.annotated);
  } else {
    const std::vector<int> advances = HorizontalAdvances(reading, page.style.rubySize, scale);
    SelectIfMade(pDC, page.style.ruby[0]);
    pDC->ExtTextOut(xr, yr, reading.data(), static_cast<int>(reading.size()), advances.data());
  }
}

// A display line's body from (x, y): one output along a horizontal line, glyph by glyph in a
// vertical one.
void DrawBody(const Page& page, platform::CDC* pDC, int x, int y, const std::u16string& body,
              int scale) {
  const int fontSize = page.style.fontSize;
  const layout::PageGeometry& g = page.geometry;
  if (g.Row().vertical) {
    DrawGlyphRun(page.style, pDC, layout::ScreenPosition(g.layout), x, y, fontSize, page.style.body,
                 body, page.annotated);
  } else {
    const std::vector<int> advances = HorizontalAdvances(body, fontSize, scale);
    SelectIfMade(pDC, page.style.body[0]);
    pDC->ExtTextOut(x, y, body.data(), static_cast<int>(body.size()), advances.data());
  }
}

// The point `along` pixels further along the line from (x, y), in reading direction.
platform::CPoint AlongLine(const layout::LayoutRow& row, int x, int y, int along) {
  return {x + row.run.dx * along, y + row.run.dy * along};
}

// The size each body unit of a type 3 line is drawn at: the body size, or its heading's.
std::vector<int> UnitSizes(const Page& page, const layout::LaidLine& line) {
  const int fontSize = page.style.fontSize;
  std::vector<int> sizes(line.body.size(), fontSize);
  for (std::size_t k = 0; k < line.body.size() && k < line.units.size(); ++k) {
    const int level = line.headingLine ? line.HeadingLevel(k) : 0;
    const int heading = level != 0 ? page.style.HeadingSize(level) : fontSize;
    // A larger heading keeps its size; other text takes its steps, as the layout counted it.
    if (heading > fontSize)
      sizes[k] = heading;
    else if (line.units[k].sizeSteps != 0)
      sizes[k] = aozora::StepSize(fontSize, line.units[k].sizeSteps);
  }
  return sizes;
}

// Where the body's first `units` half-width units end along the line (window scale), and how
// much larger than the body the last of them is drawn.
struct AlongLineAt {
  int along = 0;
  int grown = 0;
};
AlongLineAt AlongUnits(const layout::LaidLine& line, const std::vector<int>& sizes, int units,
                       int fontSize) {
  int doubled = 0;  // twice the pixels
  int counted = 0;
  int grown = 0;
  for (std::size_t k = 0; k < line.body.size() && counted < units; ++k) {
    const int width = charclass::Width(line.body[k]);
    doubled += sizes[k] * width;
    counted += width;
    if (width > 0) grown = sizes[k] - fontSize;
  }
  return {(doubled + fontSize * std::max(units - counted, 0)) / 2, grown};
}

// A run upright in a square cell of `cell` pixels from `at` along a vertical line, in glyphs of
// `size` in the font selected: side by side across the column, centred.
void DrawUprightInCell(const layout::LayoutRow& row, platform::CDC* pDC, platform::CPoint at,
                       int cell, int size, const std::u16string& run) {
  int units = 0;
  for (const char16_t ch : run) units += charclass::Width(ch);
  const int x0 = at.x + row.stack.dx * cell;  // the cell's corner, as DrawGlyphRun takes it
  const int y0 = at.y + row.stack.dy * cell;
  const int alongOffset = (cell - size) / 2;
  int across = (cell - units * size / 2) / 2;
  for (std::size_t k = 0; k < run.size(); ++k) {
    pDC->ExtTextOut(x0 + row.run.dx * alongOffset - row.stack.dx * across,
                    y0 + row.run.dy * alongOffset - row.stack.dy * across, &run[k], 1);
    across += charclass::Width(run[k]) * size / 2;
  }
}

// A 縦中横 run upright in the one cell at `at` of a vertical line: side by side across the
// column, centred, at the body size when it fits, else at the ruby size.
void DrawUpright(const Page& page, platform::CDC* pDC, platform::CPoint at,
                 const std::array<platform::CFont, 4>& bodyFonts, const std::u16string& run,
                 int scale) {
  const layout::LayoutRow& row = page.geometry.Row();
  int units = 0;
  for (const char16_t ch : run) units += charclass::Width(ch);
  const bool fits = units <= 2;
  const int cell = scale * page.style.fontSize;
  const int size = scale * (fits ? page.style.fontSize : page.style.rubySize);
  const auto& fonts = fits ? bodyFonts : page.style.ruby;
  SelectIfMade(pDC, fonts[row.fontTurns % 4]);
  DrawUprightInCell(row, pDC, at, cell, size, run);
}

bool IsSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// Each body unit's room on the line in half-width units, as laid out.
std::vector<int> LaidWidths(const layout::LaidLine& line) {
  std::vector<int> widths;
  for (const layout::LaidLine::Unit& unit : line.units) widths.push_back(unit.width);
  return widths;
}

// Small text that is 縦中横 too: upright in the small cell from `at` (as RubyOrigin gives it), at
// the ruby size.
void DrawSmallUpright(const Page& page, platform::CDC* pDC, platform::CPoint at,
                      const std::u16string& run, int scale) {
  const layout::LayoutRow& row = page.geometry.Row();
  SelectIfMade(pDC, page.style.ruby[row.fontTurns % 4]);
  DrawUprightInCell(row, pDC, at, scale * page.style.rubySize, scale * page.style.rubySize, run);
}

int RubyAcross(const Page& page) { return page.style.rubyGap + page.style.rubySize; }

// The side opposite the ruby, at the ruby gap from the body.
int OppositeAcross(const Page& page) { return -(page.style.fontSize + page.style.rubyGap); }

// One character's side line, in its style, in the band `band` across (window scale).
void DrawSideLine(const Page& page, platform::CDC* pDC, int x, int y, Span along, Span band,
                  aozora::Style style, int scale) {
  const layout::LayoutRow& row = page.geometry.Row();
  const platform::COLORREF color = pDC->GetTextColor();
  const int thick = std::max(1, page.style.rubySize / 8);
  const int middle = (band.low + band.high) / 2;
  const auto bar = [&](Span a, int at) {
    pDC->FillSolidRect(RectBeside(row, x, y, a, {at - thick / 2, at - thick / 2 + thick}, scale),
                       color);
  };
  const int length = along.high - along.low;
  switch (style) {
    case aozora::kDoubleSideLine:
      bar(along, band.low + thick);
      bar(along, band.high - 2 * thick);
      break;
    case aozora::kDashedLine: bar({along.low, along.low + length / 2}, middle); break;
    case aozora::kChainLine:
      bar({along.low, along.low + length / 2}, middle);
      bar({along.low + 3 * length / 4, along.low + 3 * length / 4 + thick}, middle);
      break;
    case aozora::kWavyLine: {
      // Two arches a character: short bars stepping across and back.
      const int step = std::max(1, length / 4);
      const int rise = std::max(thick, (band.high - band.low) / 4);
      const int heights[4] = {middle - rise, middle, middle + rise, middle};
      for (int k = 0; k < 4; ++k)
        bar({along.low + k * step, std::min(along.high, along.low + (k + 1) * step)}, heights[k]);
      break;
    }
    default: bar(along, middle); break;
  }
}

// A reading's length along the line at the ruby size, as its glyphs advance.
int ReadingLength(const std::u16string& reading, int rubySize) {
  const std::vector<int> advances = HorizontalAdvances(reading, rubySize, 1);
  return std::accumulate(advances.begin(), advances.end(), 0);
}

// Where each reading of a type 3 line stands along it (window scale, from the line's origin):
// centred on its base, overhanging it evenly when longer, but drawn back from the line's far
// edge, and pushed on past the line's start and past the reading before it, so that readings
// never overlap. A unit's room is its laid width at its size (heading text is larger).
std::vector<Span> PlaceReadings(const Page& page, const layout::LaidLine& line,
                                const std::vector<int>& widths, const std::vector<int>& sizes,
                                int shift) {
  std::vector<int> doubledBefore(widths.size() + 1, 0);  // twice the pixels before each unit
  for (std::size_t k = 0; k < widths.size(); ++k)
    doubledBefore[k + 1] = doubledBefore[k] + sizes[k] * widths[k];
  const auto at = [&](int unit) {
    return shift + doubledBefore[std::clamp(unit, 0, static_cast<int>(widths.size()))] / 2;
  };
  // The far edge: the line's cells, or further where hanging characters take it.
  const int lineEnd = std::max(page.geometry.charsPerLine * page.style.fontSize,
                               at(static_cast<int>(widths.size())));
  std::vector<Span> spans;
  int clear[2] = {0, 0};  // by side: the line's start, then the end of the reading before
  for (const aozora::DrawnLine::Reading& reading : line.readings) {
    const int length = ReadingLength(reading.text, page.style.rubySize);
    const int middle2 = at(reading.baseFirstUnit) + at(reading.baseEndUnit);  // twice the middle
    if (reading.kanbun) {
      // Beside the lower half of its character, reaching into the next one's side: no room taken.
      spans.push_back({middle2 / 2, middle2 / 2 + length});
      continue;
    }
    int& sideClear = clear[reading.side == aozora::Side::kLeft ? 1 : 0];
    const int d = std::max(std::min((middle2 - length) / 2, lineEnd - length), sideClear);
    spans.push_back({d, d + length});
    sideClear = d + length;
  }
  return spans;
}

// How much larger than the body a reading's base is drawn: the reading stands that much
// further out, beside the larger text.
int BaseGrowth(const aozora::DrawnLine::Reading& reading, const std::vector<int>& sizes,
               int fontSize) {
  int grown = 0;
  for (int k = std::max(reading.baseFirstUnit, 0);
       k < std::min(reading.baseEndUnit, static_cast<int>(sizes.size())); ++k)
    grown = std::max(grown, sizes[k] - fontSize);
  return grown;
}

// Which marks of a line go to the side opposite the readings: a run of one style on
// neighbouring characters goes there whole when a drawn reading stands over any of it, so that
// its marks stay on one side.
std::vector<bool> MarksMovedOpposite(const layout::LaidLine& line, const std::vector<Span>& ruby,
                                     const std::vector<Span>& cells) {
  const std::size_t count = line.marks.size();
  std::vector<bool> moved(count, false);
  std::vector<bool> taken(count, false);
  for (std::size_t m = 0; m < count; ++m) {
    if (taken[m] || line.marks[m].side != aozora::Side::kRight) continue;
    // The run of marks m belongs to, found by unit, in order.
    std::vector<std::size_t> run{m};
    taken[m] = true;
    for (std::size_t n = m + 1; n < count; ++n) {
      const layout::LaidLine::Mark& last = line.marks[run.back()];
      const layout::LaidLine::Mark& next = line.marks[n];
      if (next.unit > last.unit + 1) break;
      if (taken[n] || next.style != last.style || next.side != last.side || next.unit == last.unit)
        continue;
      run.push_back(n);
      taken[n] = true;
    }
    bool under = false;
    for (const std::size_t r : run) {
      const Span& cell = cells[line.marks[r].unit];
      under = under || std::any_of(ruby.begin(), ruby.end(), [&](const Span& s) {
                return cell.high > cell.low && s.low < cell.high && s.high > cell.low;
              });
    }
    for (const std::size_t r : run) moved[r] = under;
  }
  return moved;
}

// How far back across its line a mark on the ruby side stands, from `across`: the marks keep
// within the spacing before the line, less two pixels (the anti-aliased view shows its rows one
// up, and its edges spread a pixel), moving nearer the body together where the ruby band is wider,
// so that the first line's marks are not cut by the page's edge. Every line keeps the same rule,
// so that a line looks the same in whichever slot it stands.
int MarkAcross(const Page& page, int across) {
  if (across <= 0) return across;
  const int over = RubyAcross(page) - std::max(page.geometry.lineSpacing - 2, 0);
  return over > 0 ? std::max(across - over, 0) : across;
}

// Below this many pixels a font's sesame dot (﹅ ﹆) shrinks to one or two pixels.
constexpr int kLegibleSesameSize = 16;

// Under a small sesame glyph, a dot of three pixels centred at (along, across) from the line's
// origin (window scale): filled for ﹅, a ring for ﹆, so that the mark is seen at the first-run
// ruby size.
void DrawSesameDot(const Page& page, platform::CDC* pDC, int x, int y, int along, int across,
                   bool white, int scale) {
  // Window scale: the anti-aliased view's reduction halves what it draws at scale 2.
  if (page.style.rubySize >= kLegibleSesameSize) return;
  const layout::LayoutRow& row = page.geometry.Row();
  const platform::COLORREF color = pDC->GetTextColor();
  const auto fill = [&](Span a, Span c) {
    pDC->FillSolidRect(RectBeside(row, x, y, a, c, scale), color);
  };
  const Span dot{along - 1, along + 2};
  if (!white) {
    fill(dot, {across - 1, across + 2});
    return;
  }
  fill(dot, {across - 1, across});
  fill(dot, {across + 1, across + 2});
  fill({along - 1, along}, {across, across + 1});
  fill({along + 1, along + 2}, {across, across + 1});
}

// The emphasis marks and side lines of a line: one per body character, centred on it, in the
// ruby position, or on the other side where a drawn reading stands over their run. A mark that
// shares its side with a line stands out past it. They take no room.
void DrawStyleMarks(const Page& page, platform::CDC* pDC, int x, int y,
                    const layout::LaidLine& line, int shift, const std::vector<Span>& ruby,
                    const std::vector<int>& widths, const std::vector<int>& sizes, int scale) {
  if (line.marks.empty()) return;
  const int fontSize = page.style.fontSize;
  const int rubySize = page.style.rubySize;
  std::vector<Span> cells;
  for (int k = 0, doubled = 0; k < static_cast<int>(line.body.size()); ++k) {
    cells.push_back({shift + doubled / 2, shift + (doubled + sizes[k] * widths[k]) / 2});
    doubled += sizes[k] * widths[k];
  }
  const std::vector<bool> moved = MarksMovedOpposite(line, ruby, cells);
  const auto acrossOf = [&](std::size_t m, int grown) {
    const layout::LaidLine::Mark& mark = line.marks[m];
    return mark.side == aozora::Side::kLeft || moved[m] ? OppositeAcross(page)
                                                         : RubyAcross(page) + grown;
  };
  auto mark = line.marks.begin();
  int doubled = 0;  // twice the pixels before the character
  for (std::size_t k = 0; k < line.body.size() && mark != line.marks.end(); ++k) {
    const int width = widths[k];
    const Span cell{shift + doubled / 2, shift + (doubled + sizes[k] * width) / 2};
    doubled += sizes[k] * width;
    const auto first = mark;
    while (mark != line.marks.end() && mark->unit == static_cast<int>(k)) ++mark;
    if (width == 0) continue;
    // Heading text grows into the spacing before its line: what stands beside it moves with it.
    const int grown = sizes[k] - fontSize;
    for (auto m = first; m != mark; ++m) {
      const aozora::Style style = m->style;
      const std::size_t index = static_cast<std::size_t>(m - line.marks.begin());
      int across = acrossOf(index, grown);
      const bool lineBeside = std::any_of(first, mark, [&](const layout::LaidLine::Mark& o) {
        return aozora::IsSideLine(o.style) &&
               acrossOf(static_cast<std::size_t>(&o - line.marks.data()), grown) == across;
      });
      if (aozora::EmphasisMark(style) != 0 && lineBeside) {
        // Out past the line, which runs through the middle of the ruby band; the band's far
        // side is the way away from the body.
        across += (across > 0 ? 1 : -1) * (rubySize / 2 + 1);
      }
      if (aozora::IsSideLine(style)) {
        DrawSideLine(page, pDC, x, y, cell, {-across, -across + rubySize}, style, scale);
        continue;
      }
      const int d = (cell.low + cell.high - rubySize) / 2;
      if (aozora::IsSmall(style)) {
        if (IsSurrogate(line.body[k])) continue;  // a pair stays as it is
        // In its own cell, against the side it names; the body leaves the cell blank.
        const int room = fontSize - rubySize;
        const int side = style == aozora::kSmallRight  ? 0
                         : style == aozora::kSmallLeft ? -room
                                                       : -room / 2;
        if (line.units[k].upright >= 0) {
          const std::size_t e = line.units[k].uprightEnd;
          DrawSmallUpright(page, pDC, RubyOrigin(page, x, y, d, side, scale),
                           line.body.substr(k, e - k), scale);
          continue;
        }
        DrawRuby(page, pDC, x, y, d, side, line.body.substr(k, 1), scale);
        continue;
      }
      const int markAcross = MarkAcross(page, across);
      DrawRuby(page, pDC, x, y, d, markAcross, std::u16string(1, aozora::EmphasisMark(style)),
               scale);
      if (style == aozora::kSesame || style == aozora::kWhiteSesame)
        DrawSesameDot(page, pDC, x, y, (cell.low + cell.high) / 2,
                      -markAcross + rubySize / 2, style == aozora::kWhiteSesame, scale);
    }
  }
}

// The fonts of `fonts` made again at `height` pixels (0: theirs) and slanted for 斜体; a slot
// that cannot be made stays empty.
FontSlots Remade(const FontSlots& fonts, int height, bool slant) {
  FontSlots made;
  for (std::size_t k = 0; k < fonts.size(); ++k) {
    const platform::LOGFONT* request = fonts[k].GetLogFont();
    if (!request) continue;
    platform::LOGFONT again = *request;
    if (height > 0) again.lfHeight = height;
    if (slant) again.lfItalic = 1;
    made[k].CreateFontIndirect(again);
  }
  return made;
}

// A body that holds heading or bold text: runs of those and other text, the first in bold,
// each from where the characters before it end. `body` is the line's, small text blanked.
void DrawHeadingBody(const Page& page, platform::CDC* pDC, platform::CPoint origin,
                     const layout::LaidLine& line, const std::u16string& body,
                     const std::vector<int>& sizes, int scale) {
  const auto isBold = [&](std::size_t k) { return line.units[k].bold; };
  const auto isItalic = [&](std::size_t k) { return line.units[k].italic; };
  const auto isUpright = [&](std::size_t k) { return line.units[k].upright >= 0; };
  const layout::PageGeometry& g = page.geometry;
  const int fontSize = page.style.fontSize;
  std::vector<int> advances;
  for (std::size_t u = 0; u < body.size(); ++u)
    advances.push_back(HorizontalAdvances(body.substr(u, 1), sizes[u], scale)[0]);
  std::size_t k = 0;
  int along = 0;  // pixels from the origin: the sum of the advances before the run
  float verticalAlong = 0.0f;
  while (k < body.size()) {
    const bool bold = isBold(k);
    const bool upright = isUpright(k);
    std::size_t e = k + 1;
    if (upright) {
      e = line.units[k].uprightEnd;
    } else {
      while (e < body.size() && isBold(e) == bold && isItalic(e) == isItalic(k) &&
             sizes[e] == sizes[k] && !isUpright(e))
        ++e;
    }
    const std::u16string run = body.substr(k, e - k);
    const FontSlots& laidFonts =
        bold ? page.style.HeadingFonts(line.HeadingLevel(k)) : page.style.body;
    // Sized text is made at its size from the line's fonts, and slanted from those.
    const bool sized = line.units[k].sizeSteps != 0 && !upright &&
                       sizes[k] != page.style.HeadingSize(line.HeadingLevel(k));
    const bool slant = isItalic(k) && !upright;
    FontSlots made;
    if (sized || slant) made = Remade(laidFonts, sized ? scale * sizes[k] : 0, slant);
    const FontSlots& fonts = sized || slant ? made : laidFonts;
    // A larger heading keeps the line's far side and grows into the spacing before it.
    const int grown = scale * (sizes[k] - fontSize);
    const platform::CPoint back{-g.Row().stack.dx * grown, -g.Row().stack.dy * grown};
    if (upright) {
      const platform::CPoint at =
          AlongLine(g.Row(), origin.x, origin.y, static_cast<int>(verticalAlong));
      DrawUpright(page, pDC, at, fonts, run, scale);
      verticalAlong += static_cast<float>(scale * fontSize);
    } else if (g.Row().vertical) {
      const platform::CPoint at =
          AlongLine(g.Row(), origin.x, origin.y, static_cast<int>(verticalAlong));
      DrawGlyphRun(page.style, pDC, layout::ScreenPosition(g.layout), at.x + back.x, at.y + back.y,
                   sizes[k], fonts, run, page.annotated);
      for (const char16_t ch : run)
        verticalAlong +=
            static_cast<float>(scale * sizes[k]) * 0.5f * static_cast<float>(charclass::Width(ch));
    } else {
      const platform::CPoint at = AlongLine(g.Row(), origin.x, origin.y, along);
      SelectIfMade(pDC, fonts[0]);
      pDC->ExtTextOut(at.x + back.x, at.y + back.y, run.data(), static_cast<int>(run.size()),
                      advances.data() + k);
    }
    for (std::size_t u = k; u < e; ++u) along += advances[u];
    k = e;
  }
}

// The halves of each 割り注 part, side by side across the line in its room, the first on the
// ruby side; `shift` is the line's indent (window scale), `line` and `sizes` the body around.
// Sized note text is drawn at its steps from the note's size, each half against the middle of
// the line, so that larger text grows out from it and never over the other half.
void DrawNotes(const Page& page, platform::CDC* pDC, int x, int y,
               const std::vector<aozora::NotePart>& notes, const layout::LaidLine& line,
               const std::vector<int>& sizes, int shift, int scale) {
  const layout::PageGeometry& g = page.geometry;
  const layout::LayoutRow& row = g.Row();
  const int noteSize = aozora::NoteSize(page.style.fontSize);
  for (const aozora::NotePart& part : notes) {
    const int start = scale * (shift + AlongUnits(line, sizes, part.at, page.style.fontSize).along);
    for (int half = 0; half < 2; ++half) {
      const std::u16string& text = part.halves[half];
      const std::vector<signed char>& steps = part.steps[half];
      int along = start;  // surface pixels
      for (std::size_t k = 0; k < text.size();) {
        const int step = k < steps.size() ? steps[k] : 0;
        std::size_t e = k + 1;
        while (e < text.size() && (e < steps.size() ? steps[e] : 0) == step) ++e;
        const std::u16string run = text.substr(k, e - k);
        const int size = aozora::NoteStepSize(page.style.fontSize, step);
        const FontSlots made =
            step != 0 ? Remade(page.style.note, scale * size, false) : FontSlots{};
        const FontSlots& fonts = step != 0 ? made : page.style.note;
        const int across = scale * (half == 0 ? noteSize - size : noteSize);
        const int xn = x + row.stack.dx * across + row.run.dx * along;
        const int yn = y + row.stack.dy * across + row.run.dy * along;
        const std::vector<int> advances = HorizontalAdvances(run, size, scale);
        if (row.vertical) {
          DrawGlyphRun(page.style, pDC, layout::ScreenPosition(g.layout), xn, yn, size, fonts, run,
                       page.annotated);
        } else {
          SelectIfMade(pDC, fonts[0]);
          pDC->ExtTextOut(xn, yn, run.data(), static_cast<int>(run.size()), advances.data());
        }
        along += std::accumulate(advances.begin(), advances.end(), 0);
        k = e;
      }
    }
  }
}

// The side a side text is drawn on: its own, but across a line every kanbun mark is lowered
// after its character, below the line.
aozora::Side SideOf(const Page& page, const aozora::DrawnLine::Reading& reading) {
  return reading.kanbun && !page.geometry.Row().vertical ? aozora::Side::kLeft : reading.side;
}

// Each body unit's cell along the line (window scale, from the line's origin).
std::vector<Span> UnitCells(const std::vector<int>& widths, const std::vector<int>& sizes,
                            int shift) {
  std::vector<Span> cells;
  int doubled = 0;  // twice the pixels before the unit
  for (std::size_t k = 0; k < widths.size(); ++k) {
    const int next = doubled + sizes[k] * widths[k];
    cells.push_back({shift + doubled / 2, shift + next / 2});
    doubled = next;
  }
  return cells;
}

// A box around each run of boxed units, tight about their cells.
void DrawTextBoxes(const Page& page, platform::CDC* pDC, int x, int y,
                   const layout::LaidLine& line, const std::vector<Span>& cells, int scale) {
  const int fontSize = page.style.fontSize;
  for (std::size_t k = 0; k < line.units.size();) {
    if (!line.units[k].boxed) {
      ++k;
      continue;
    }
    std::size_t e = k;
    int grown = 0;
    while (e < line.units.size() && line.units[e].boxed) {
      grown = std::max(grown, cells[e].high - cells[e].low - fontSize);
      ++e;
    }
    DrawBox(pDC, page.geometry.Row(), x, y, {cells[k].low, cells[e - 1].high},
            {-1 - grown, fontSize}, kAllSides, scale);
    k = e;
  }
}

// A ここから罫囲み block's box, a line at a time: its ends along every line, from the page's
// line start to its far edge, each line's band across the spacing before it joining the next;
// its sides before the first line and after the last.
void DrawBlockBox(const Page& page, platform::CDC* pDC, int x, int y, unsigned char box,
                  int scale) {
  if (!(box & layout::LaidLine::kInBox)) return;
  const layout::PageGeometry& g = page.geometry;
  const int lineStart = g.Row().startsAtLineGap ? g.lineSpacing : g.margin;
  const int low = -std::min(3, std::max(lineStart - 1, 0));
  const int high = std::min(g.charsPerLine * page.style.fontSize + 3,
                            std::max(g.LineExtent() - lineStart - 1, 0));
  unsigned sides = kAlongLow | kAlongHigh;
  if (box & layout::LaidLine::kBoxOpens) sides |= kAcrossLow;
  if (box & layout::LaidLine::kBoxCloses) sides |= kAcrossHigh;
  DrawBox(pDC, g.Row(), x, y, {low, high}, {-g.lineSpacing, page.style.fontSize}, sides, scale);
}

// How far back across a line that takes blank slots before it (行取り) stands, so that its
// largest text and the readings beside it are centred in the room from the body of the line
// before to its own slot's far side (window scale).
int CentredInSlots(const Page& page, const layout::LaidLine& line, const std::vector<int>& sizes) {
  if (line.slotsBefore <= 0) return 0;
  const int largest =
      sizes.empty() ? page.style.fontSize : *std::max_element(sizes.begin(), sizes.end());
  const layout::PageGeometry& g = page.geometry;
  const int room = line.slotsBefore * g.pitch + g.lineSpacing + page.style.fontSize;
  const int spare = room - largest - RubyAcross(page);
  return spare > 0 ? spare / 2 : 0;
}

// A type 3 line: readings, marks and 割り注 beside and in it, its body at its indent.
void DrawAnnotatedLine(const Page& page, const layout::LaidLine& line, platform::CDC* pDC, int x,
                       int y) {
  const int scale = page.style.scale;
  pDC->SetBkMode(platform::TRANSPARENT);
  const std::vector<int> sizes = UnitSizes(page, line);
  const int back = scale * CentredInSlots(page, line, sizes);
  x -= page.geometry.Row().stack.dx * back;
  y -= page.geometry.Row().stack.dy * back;
  const std::vector<int> widths = LaidWidths(line);
  const int fontSize = page.style.fontSize;
  const int shift = (fontSize * std::max(line.indent, 0)) / 2;  // window scale
  std::vector<Span> rubySpans;
  if (page.style.showRuby) {
    rubySpans = PlaceReadings(page, line, widths, sizes, shift);
    for (std::size_t r = 0; r < rubySpans.size(); ++r) {
      const aozora::DrawnLine::Reading& reading = line.readings[r];
      // A larger heading keeps the line's far side: only the near side moves out with it.
      const int across = SideOf(page, reading) == aozora::Side::kLeft
                             ? OppositeAcross(page)
                             : RubyAcross(page) + BaseGrowth(reading, sizes, fontSize);
      DrawRuby(page, pDC, x, y, rubySpans[r].low, across, reading.text, scale);
    }
  }
  // Marks give way only to the readings on their own side.
  std::vector<Span> rightSpans;
  for (std::size_t r = 0; r < rubySpans.size(); ++r)
    if (SideOf(page, line.readings[r]) == aozora::Side::kRight) rightSpans.push_back(rubySpans[r]);
  DrawStyleMarks(page, pDC, x, y, line, shift, rightSpans, widths, sizes, scale);
  DrawNotes(page, pDC, x, y, line.notes, line, sizes, shift, scale);
  DrawTextBoxes(page, pDC, x, y, line, UnitCells(widths, sizes, shift), scale);
  DrawBlockBox(page, pDC, x, y, line.box, scale);
  // Small text is drawn in its cells above; the body keeps the room blank.
  std::u16string body = line.body;
  for (std::size_t k = 0; k < body.size(); ++k) {
    if (line.units[k].small && !IsSurrogate(body[k]))
      body[k] = charclass::Width(body[k]) == 1 ? u' ' : u'　';
  }
  const platform::CPoint origin = AlongLine(page.geometry.Row(), x, y, scale * shift);
  if (!line.drawnInRuns) {
    DrawBody(page, pDC, origin.x, origin.y, body, scale);
    return;
  }
  DrawHeadingBody(page, pDC, origin, line, body, sizes, scale);
}

}  // namespace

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

namespace {

// A line of types 0 to 2: its readings, then its body.
void DrawPlainLine(const Page& page, const layout::LaidLine& line, platform::CDC* pDC, int x,
                   int y) {
  const int scale = page.style.scale;
  const int fontSize = page.style.fontSize;
  const int rubySize = page.style.rubySize;
  pDC->SetBkMode(platform::TRANSPARENT);
  if (page.style.showRuby) {
    for (const layout::LaidLine::PlainReading& ruby : line.plainReadings) {
      const int n = CharacterCount(ruby.text);
      // Type 1 centres a reading on its base; type 2 ends it where the base ends.
      const int d = ruby.centred
                        ? (((fontSize * ruby.baseHigh) / 2 + (fontSize * ruby.baseLow) / 2) / 2) -
                              (n * rubySize) / 2
                        : (fontSize * ruby.baseHigh) / 2 - n * rubySize;
      DrawRuby(page, pDC, x, y, d, RubyAcross(page), ruby.text, scale);
    }
  }
  DrawBody(page, pDC, x, y, line.body, scale);
}

}  // namespace

void DrawLine(const PageStyle& style, const layout::PageGeometry& geometry,
              const layout::LaidLine& line, platform::CDC* pDC, int x, int y) {
  const Page page{style, geometry, line.docType == notation::kAozoraAnnotated};
  if (line.docType == notation::kAozoraAnnotated) {
    DrawAnnotatedLine(page, line, pDC, x, y);
  } else {
    DrawPlainLine(page, line, pDC, x, y);
  }
}

void DrawGlyphRun(const PageStyle& style, platform::CDC* pDC, int nScreenPos, int x, int y,
                  int nSize, const FontSlots& fonts, const std::u16string& strText,
                  const bool turnsHyphen) {
  const int scale = style.scale;
  const int layoutNumber = layout::kFirstVerticalLayout + nScreenPos;
  if (nScreenPos < 0 || layoutNumber >= layout::kLayoutCount) return;
  const layout::LayoutRow& row = layout::LayoutOf(layoutNumber);
  const int size = scale * nSize;
  // The cell's corner lies one size on from the line's origin, the way the lines stack; each
  // glyph's offset across the column points back, towards the ruby side.
  const int x0 = x + row.stack.dx * size;
  const int y0 = y + row.stack.dy * size;
  pDC->SetBkMode(platform::TRANSPARENT);

  float a = 0.0f;  // single precision: two half-width characters fill exactly one cell
  for (std::size_t k = 0; k < strText.size(); ++k) {
    const char16_t ch = strText[k];
    const int glyphClass = turnsHyphen && ch == u'‐' ? static_cast<int>(vertical::kTurnedMark)
                                                     : vertical::ClassOf(ch, style.specialCharCount);
    SelectIfMade(pDC, fonts[(glyphClass + row.fontTurns) % 4]);
    const int along = static_cast<int>(a);
    const GlyphOffset o = OffsetOf(glyphClass, nSize, scale);
    // A surrogate pair is drawn as the one character it is, in one cell.
    const bool pair = ch >= 0xD800 && ch <= 0xDBFF && k + 1 < strText.size() &&
                      strText[k + 1] >= 0xDC00 && strText[k + 1] <= 0xDFFF;
    const int count = pair ? 2 : 1;
    const int run = along + o.dy;
    pDC->ExtTextOut(x0 + row.run.dx * run - row.stack.dx * o.dx,
                    y0 + row.run.dy * run - row.stack.dy * o.dx, &strText[k], count);
    for (int u = 0; u < count; ++u) {
      a += static_cast<float>(size) * 0.5f * static_cast<float>(charclass::Width(strText[k + u]));
    }
    k += count - 1;
  }
}

int InkReach(const PageStyle& style) {
  // A shifted glyph stands at most a sixth of its size out of its cell; two rows for the
  // rasteriser's rounding at either scale.
  return style.rubyGap + style.rubySize + style.fontSize / 2 + 2;
}

bool SlotMeetsBand(const layout::PageGeometry& g, const PageStyle& style, int slot,
                   const platform::CRect& band) {
  const bool alongX = g.Row().stack.AlongX();
  const int bandLow = alongX ? band.left : band.top;
  const int bandHigh = alongX ? band.right : band.bottom;
  const int reach = style.fontSize + InkReach(style);  // from the origin, either way
  const platform::CPoint origin = g.SlotOrigin(slot);
  const int across = alongX ? origin.x : origin.y;
  return across + reach > bandLow && across - reach < bandHigh;
}

namespace {

// A picture's page: the picture's frame as large as the page leaves it (never larger than the
// picture), centred, its caption at the ruby size beneath it, upright as the page's text stands.
// (x, y) is the page's corner on the surface.
void DrawPicturePage(const PageDescription& page, platform::CDC* pDC, int x, int y,
                     const layout::LaidLine::Picture& picture) {
  const layout::PageGeometry& g = page.geometry;
  const int scale = page.style.scale;
  const int turns = g.Row().fontTurns % 4;
  const bool sideways = turns % 2 == 1;
  // The picture's right and down on the screen, and the screen point of its page's top left.
  const platform::CPoint right = turns == 1 ? platform::CPoint{0, -1}
                                 : turns == 3 ? platform::CPoint{0, 1}
                                              : platform::CPoint{1, 0};
  const platform::CPoint down = turns == 1 ? platform::CPoint{1, 0}
                                : turns == 3 ? platform::CPoint{-1, 0}
                                             : platform::CPoint{0, 1};
  const platform::CPoint corner = turns == 1 ? platform::CPoint{0, g.cyClient}
                                  : turns == 3 ? platform::CPoint{g.cxClient, 0}
                                               : platform::CPoint{0, 0};
  const auto at = [&](int u, int v) {
    return platform::CPoint{x + scale * (corner.x + right.x * u + down.x * v),
                            y + scale * (corner.y + right.y * u + down.y * v)};
  };
  const auto fill = [&](int u0, int v0, int u1, int v1) {
    const platform::CPoint a = at(u0, v0);
    const platform::CPoint b = at(u1, v1);
    pDC->FillSolidRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                        std::max(a.y, b.y)},
                       pDC->GetTextColor());
  };
  const int pageWidth = sideways ? g.cyClient : g.cxClient;
  const int pageHeight = sideways ? g.cxClient : g.cyClient;
  const int margin = g.pageMargin + g.margin;
  const int captionRoom = picture.caption.empty() ? 0 : page.style.rubySize + 4;
  const int roomWidth = pageWidth - 2 * margin;
  const int roomHeight = pageHeight - 2 * margin - captionRoom;
  if (roomWidth < 2 || roomHeight < 2) return;
  long long width = std::max(picture.width, 1);
  long long height = std::max(picture.height, 1);
  if (width > roomWidth || height > roomHeight) {
    // Kept in proportion: the tighter of the two ratios.
    if (width * roomHeight > height * roomWidth) {
      height = std::max(1LL, height * roomWidth / width);
      width = roomWidth;
    } else {
      width = std::max(1LL, width * roomHeight / height);
      height = roomHeight;
    }
  }
  const int u0 = (pageWidth - int(width)) / 2;
  const int v0 = (pageHeight - int(height) - captionRoom) / 2;
  const int u1 = u0 + int(width);
  const int v1 = v0 + int(height);
  if (const auto& image = picture.image; image && image->width > 0 && image->height > 0) {
    // Nearest pixels, a surface pixel at a time, in the page's turn.
    const int w = scale * int(width);
    const int h = scale * int(height);
    const platform::CPoint origin = at(u0, v0);
    for (int v = 0; v < h; ++v) {
      const std::uint32_t* row =
          image->pixels.data() + std::size_t(std::int64_t(v) * image->height / h) * image->width;
      for (int u = 0; u < w; ++u) {
        const std::uint32_t p = row[std::int64_t(u) * image->width / w];
        const int sx = origin.x + right.x * u + down.x * v - (right.x < 0 || down.x < 0 ? 1 : 0);
        const int sy = origin.y + right.y * u + down.y * v - (right.y < 0 || down.y < 0 ? 1 : 0);
        pDC->FillSolidRect({sx, sy, sx + 1, sy + 1},
                           platform::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    }
  } else {
    fill(u0, v0, u1, v0 + 1);
    fill(u0, v1 - 1, u1, v1);
    fill(u0, v0, u0 + 1, v1);
    fill(u1 - 1, v0, u1, v1);
  }
  if (picture.caption.empty()) return;
  const std::vector<int> advances = HorizontalAdvances(picture.caption, page.style.rubySize, scale);
  const int length = std::accumulate(advances.begin(), advances.end(), 0) / scale;
  const platform::CPoint text = at(std::max((pageWidth - length) / 2, margin), v1 + 3);
  SelectIfMade(pDC, page.style.ruby[g.Row().vertical ? turns : 0]);
  pDC->SetBkMode(platform::TRANSPARENT);
  pDC->ExtTextOut(text.x, text.y, picture.caption.data(), static_cast<int>(picture.caption.size()),
                  advances.data());
}

}  // namespace

void DrawSlot(const PageDescription& page, int slot, platform::CDC* pDC, int x, int y) {
  if (slot < 0 || slot >= static_cast<int>(page.lines.size()) || !page.lines[slot]) return;
  const layout::LaidLine& line = *page.lines[slot];
  if (line.picture) {
    const platform::CPoint origin = page.geometry.SlotOrigin(slot);
    DrawPicturePage(page, pDC, x - page.style.scale * origin.x, y - page.style.scale * origin.y,
                    *line.picture);
    return;
  }
  const layout::LayoutRow& row = page.geometry.Row();
  x += row.stack.dx * page.style.scale * page.centreShift;
  y += row.stack.dy * page.style.scale * page.centreShift;
  if (!(line.box & layout::LaidLine::kInBox)) {
    DrawLine(page.style, page.geometry, line, pDC, x, y);
    return;
  }
  // A box that goes on over the page's edge is closed there.
  layout::LaidLine closed = line;
  if (slot == 0) closed.box |= layout::LaidLine::kBoxOpens;
  if (slot + 1 == static_cast<int>(page.lines.size())) closed.box |= layout::LaidLine::kBoxCloses;
  DrawLine(page.style, page.geometry, closed, pDC, x, y);
}

void DrawPageBand(const PageDescription& page, BandSurface& surface, const platform::CRect& band) {
  const int scale = page.style.scale;
  surface.Surface().SetTextColor(page.style.fore);
  for (int i = 0; i < static_cast<int>(page.lines.size()); ++i) {
    if (!page.lines[i]) continue;
    if (page.centreShift == 0 && !SlotMeetsBand(page.geometry, page.style, i, band)) continue;
    const platform::CPoint origin = page.geometry.SlotOrigin(i);
    const platform::CPoint at = surface.Local(scale * origin.x, scale * origin.y);
    surface.StartInkRect();  // each slot's ink extent apart
    DrawSlot(page, i, &surface.Surface(), at.x, at.y);
  }
  DrawProgressLine(page, surface, band);
}

}  // namespace render
