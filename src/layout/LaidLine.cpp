#include "layout/LaidLine.h"

#include <algorithm>

#include "layout/AccentDecomposition.h"
#include "layout/CharClass.h"
#include "layout/Notation.h"
#include "layout/RubyBase.h"

namespace layout {
namespace {

// Types 0 to 2: the body with its ｜, 《》 or 【】 left out, and the readings where they stand.
void LayOutPlainLine(const BookLines& book, int begin, int end, LaidLine& line) {
  std::u16string& body = line.body;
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
  for (int i = begin; i < end; ++i) {
    const char16_t ch = book.text[i];
    if (book.docType == notation::kTanzakuFormat) {
      if (ch == notation::kReadingClose) {
        // A reading with no base before it on this line is centred where it stands.
        line.plainReadings.push_back(
            {baseSeen ? baseStart : p, baseSeen ? baseEnd : p, true, std::move(reading)});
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
    } else if (book.docType == notation::kAozoraBunko) {
      if (ch == notation::kAozoraReadingClose) {
        line.plainReadings.push_back({p, p, false, std::move(reading)});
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
}

// The styled text that reaches into text[first .. last], the automatic 縦中横 among it.
std::vector<aozora::Styled> StyledOn(const aozora::LineData& data, int first, int last) {
  std::vector<aozora::Styled> on;
  for (const aozora::Styled& s : data.styled)
    if (s.begin <= last && s.end > first) on.push_back(s);
  const std::vector<int>& digits = data.uprightDigits;
  for (auto k = std::lower_bound(digits.begin(), digits.end(), first - 1);
       k != digits.end() && *k <= last; ++k)
    on.push_back({*k, *k + 2, aozora::kUpright});
  return on;
}

// The span of `style` among `styled` that holds text[i], or null.
const aozora::Styled* SpanOf(const std::vector<aozora::Styled>& styled, aozora::Style style,
                             int i) {
  for (const aozora::Styled& s : styled)
    if (s.style == style && i >= s.begin && i < s.end) return &s;
  return nullptr;
}

// Each unit of type 3's line `drawn`, which starts at text index `begin`, with the styles and
// headings on it; the marks on it in `line`.
void DescribeUnits(const aozora::DrawnLine& drawn, int begin,
                   const std::vector<aozora::Styled>& styled,
                   const std::vector<const aozora::Heading*>& headings, bool vertical,
                   LaidLine& line) {
  const std::size_t count = drawn.body.size();
  line.units.resize(count);
  const aozora::Styled* last = nullptr;
  for (std::size_t k = 0; k < count; ++k) {
    LaidLine::Unit& unit = line.units[k];
    const int i = begin + drawn.bodySource[k];
    const aozora::Styled* upright = vertical ? SpanOf(styled, aozora::kUpright, i) : nullptr;
    unit.width = upright ? (upright == last ? 0 : 2) : charclass::Width(drawn.body[k]);
    last = upright;
    if (upright) {
      unit.upright = static_cast<int>(upright - styled.data());
      std::size_t e = k;
      while (e < count && begin + drawn.bodySource[e] < upright->end) ++e;
      unit.uprightEnd = static_cast<int>(e);
    }
    for (const aozora::Heading* h : headings) {
      if (i >= h->begin && i < h->end) {
        unit.heading = static_cast<signed char>(h->level);
        unit.boxed = h->window;
        break;
      }
    }
    unit.bold = unit.heading >= 0;
    for (const aozora::Styled& s : styled) {
      if (i < s.begin || i >= s.end) continue;
      if (s.style == aozora::kBold) unit.bold = true;
      if (aozora::IsSmall(s.style)) unit.small = true;
      if (s.style == aozora::kBox) unit.boxed = true;
      if (s.style == aozora::kItalic) unit.italic = true;
      if (aozora::IsSize(s.style)) unit.sizeSteps = static_cast<signed char>(unit.sizeSteps + s.steps);
      if (s.style != aozora::kBold && s.style != aozora::kUpright && s.style != aozora::kBox &&
          s.style != aozora::kBlockBox && s.style != aozora::kItalic && !aozora::IsSize(s.style))
        line.marks.push_back({static_cast<int>(k), s.style, s.side});
    }
  }
}

// Type 3's drawn part of text[begin .. end-1], which may start inside an accent block.
aozora::DrawnLine DrawnPart(const BookLines& book, int begin, int end) {
  const int drawnEnd = aozora::DrawnEnd(book.text, begin, end);
  const int blockEnd = aozora::AccentBlockAround(book.text, 0, begin, book.textLength);
  // A block that starts on the line may close on the next display lines of its source line.
  const int readable = std::min(drawnEnd + aozora::kMaxAccentBlock, book.textLength);
  // An empty drawn part has no last character to start from.
  const int lineEnd = aozora::LineEndFrom(book.text, std::max(drawnEnd - 1, begin), readable);
  return aozora::DrawLineText(book.text + begin, drawnEnd - begin, book.vertical,
                              blockEnd > 0 ? blockEnd - begin : 0,
                              (lineEnd < 0 ? readable : lineEnd) - begin);
}

// The reading of the base whose 《 is text[open], as drawn; nullopt when no 》 closes it on its
// source line (the 《 is text then).
std::optional<std::u16string> ReadingAt(const BookLines& book, int open) {
  for (int k = open + 1; k < book.textLength; ++k) {
    if (book.text[k] == u'》') return aozora::DrawnText(book.text + open + 1, k - open - 1, true);
    if (aozora::EndsLine(book.text, k)) break;
  }
  return std::nullopt;
}

int WidthBefore(const std::u16string& body, std::size_t unit) {
  int width = 0;
  for (std::size_t k = 0; k < unit && k < body.size(); ++k) width += charclass::Width(body[k]);
  return width;
}

// A ruby base longer than a line is divided at the line ends: each display line that holds a
// part of it has the share of its reading that the part takes, text[begin .. end-1] this one.
void ShareDividedReadings(const BookLines& book, int begin, int end, aozora::DrawnLine& drawn) {
  constexpr int kReach = 2000;  // no base is longer; a run past it is not searched
  const char16_t* text = book.text;
  int from = begin;
  while (from > 0 && begin - from < kReach && !aozora::EndsLine(text, from - 1)) --from;
  const auto unitOf = [&](int i) {  // the first body unit from text[i] on
    std::size_t u = 0;
    while (u < drawn.bodySource.size() && begin + drawn.bodySource[u] < i) ++u;
    return u;
  };
  // A base that the line starts inside, its reading on this line.
  if (begin > from) {
    const aozora::BaseAround base = aozora::RubyBaseAround(text, from, begin, kReach);
    const std::optional<std::u16string> reading =
        base.begin >= 0 && base.readingOpen < end ? ReadingAt(book, base.readingOpen)
                                                   : std::nullopt;
    if (reading) {
      const int baseEndUnit = static_cast<int>(unitOf(base.readingOpen));
      for (aozora::DrawnLine::Reading& r : drawn.readings) {
        if (r.kanbun || r.side != aozora::Side::kRight || r.baseEndUnit != baseEndUnit ||
            r.text != *reading)
          continue;
        r.baseFirstUnit = 0;
        r.baseBegin = 0;
        r.text = aozora::ReadingShare(text, base, *reading, begin, base.readingOpen);
        break;
      }
    }
  }
  // A base that goes on past the line's end, its reading on a later line.
  if (end >= book.textLength || aozora::LineEndFrom(text, begin, end) >= 0) return;
  const aozora::BaseAround base = aozora::RubyBaseAround(text, from, end, kReach);
  if (base.begin < 0) return;
  const std::optional<std::u16string> reading = ReadingAt(book, base.readingOpen);
  if (!reading) return;
  const int partBegin = std::max(base.begin, begin);
  std::u16string share = aozora::ReadingShare(text, base, *reading, partBegin, end);
  if (share.empty()) return;
  const std::size_t first = unitOf(partBegin);
  drawn.readings.push_back({WidthBefore(drawn.body, first), WidthBefore(drawn.body, drawn.body.size()),
                            static_cast<int>(first), static_cast<int>(drawn.body.size()),
                            std::move(share)});
}

// Where display line `nLine` stands in a ここから罫囲み block among `styled`, the styles on it.
// The block's start and end annotations stand on lines of their own, hidden after the line end
// of the display line before them.
unsigned char BlockBoxSides(const BookLines& book, int nLine, const std::vector<aozora::Styled>& styled) {
  const int begin = book.lineStart[nLine];
  const int next = book.lineStart[nLine + 1];
  for (const aozora::Styled& s : styled) {
    if (s.style != aozora::kBlockBox || s.end <= begin) continue;
    unsigned char sides = LaidLine::kInBox;
    const int before = nLine > 0 ? aozora::DrawnEnd(book.text, book.lineStart[nLine - 1], begin) : 0;
    if (nLine == 0 || s.begin >= before) sides |= LaidLine::kBoxOpens;
    if (s.end < next || nLine + 1 >= book.lineCount) sides |= LaidLine::kBoxCloses;
    return sides;
  }
  return 0;
}

// The picture text[begin .. end-1] shows: its first picture annotation.
std::optional<LaidLine::Picture> PictureOn(const char16_t* text, int begin, int end) {
  for (int k = begin; k + 1 < end; ++k) {
    if (!aozora::StartsAnnotation(text, k)) continue;
    const std::optional<aozora::Annotation> a = aozora::Scan(text, k, end);
    if (!a) continue;
    if (a->kind == aozora::Kind::kPicture) {
      LaidLine::Picture picture;
      picture.name.assign(text + a->nameBegin, text + a->nameEnd);
      picture.width = a->pictureWidth;
      picture.height = a->pictureHeight;
      if (a->quoteEnd > a->quoteBegin)
        picture.caption = aozora::DrawnText(text + a->quoteBegin, a->quoteEnd - a->quoteBegin, true);
      return picture;
    }
    k = a->end - 1;
  }
  return std::nullopt;
}

// Type 3: up to the line's first line end, the annotations after that hidden.
void LayOutAnnotatedLine(const BookLines& book, int nLine, int begin, int end, LaidLine& line) {
  static const aozora::LineData kNoData;
  const aozora::LineData& data = book.aozora ? *book.aozora : kNoData;
  aozora::DrawnLine drawn = DrawnPart(book, begin, end);
  ShareDividedReadings(book, begin, end, drawn);
  const int last = begin + (drawn.bodySource.empty() ? 0 : drawn.bodySource.back());
  const std::vector<aozora::Styled> styled = StyledOn(data, begin, last);
  line.notes = aozora::TakeNotes(drawn, book.text, begin, styled);
  if (nLine < static_cast<int>(data.lines.size())) {
    const aozora::LineInfo& info = data.lines[nLine];
    line.indent = info.indent;
    line.pageBreakBefore = (info.flags & aozora::LineInfo::kPageBreakBefore) != 0;
    line.headingLine = info.heading != 0;
    line.slotsBefore = info.slotsBefore;
    if (info.flags & aozora::LineInfo::kPicture) line.picture = PictureOn(book.text, begin, end);
  }
  line.drawnInRuns =
      line.headingLine || std::any_of(styled.begin(), styled.end(), [&](const aozora::Styled& s) {
        return s.style == aozora::kBold || s.style == aozora::kItalic || aozora::IsSize(s.style) ||
               (book.vertical && s.style == aozora::kUpright);
      });
  // The headings that reach the line, in their order: a unit belongs to the first that holds it.
  std::vector<const aozora::Heading*> headings;
  for (const aozora::Heading& h : data.headings)
    if (h.begin <= last && h.end > begin) headings.push_back(&h);
  DescribeUnits(drawn, begin, styled, headings, book.vertical, line);
  line.box = BlockBoxSides(book, nLine, styled);
  line.body = std::move(drawn.body);
  line.readings = std::move(drawn.readings);
}

}  // namespace

std::optional<LaidLine> LayOutLine(const BookLines& book, int nLine) {
  if (!book.lineStart || !book.text || nLine < 0 || nLine >= book.lineCount) return std::nullopt;
  LaidLine line;
  line.docType = book.docType;
  const int begin = book.lineStart[nLine];
  const int end = std::min(book.lineStart[nLine + 1], book.textLength);
  if (book.docType == notation::kAozoraAnnotated) {
    LayOutAnnotatedLine(book, nLine, begin, end, line);
  } else {
    LayOutPlainLine(book, begin, end, line);
  }
  return line;
}

std::vector<SideText> SideTexts(const LaidLine& line) {
  std::vector<SideText> sides;
  const auto units = [&](int from, int to) {
    from = std::clamp(from, 0, static_cast<int>(line.body.size()));
    to = std::clamp(to, from, static_cast<int>(line.body.size()));
    return line.body.substr(from, to - from);
  };
  for (const aozora::DrawnLine::Reading& r : line.readings)
    sides.push_back({r.side, units(r.baseFirstUnit, r.baseEndUnit), r.text});
  for (const LaidLine::PlainReading& r : line.plainReadings) {
    // The base by half-width units of the body.
    std::u16string base;
    int at = 0;
    for (const char16_t ch : line.body) {
      if (r.centred && at >= r.baseLow && at < r.baseHigh) base += ch;
      at += charclass::Width(ch);
    }
    sides.push_back({aozora::Side::kRight, std::move(base), r.text});
  }
  return sides;
}

std::u16string LineBody(const BookLines& book, int nLine) {
  if (!book.lineStart || !book.text || nLine < 0 || nLine >= book.lineCount) return {};
  const int begin = book.lineStart[nLine];
  const int end = std::min(book.lineStart[nLine + 1], book.textLength);
  if (book.docType == notation::kAozoraAnnotated) {
    return DrawnPart(book, begin, end).body;
  }
  LaidLine line;
  LayOutPlainLine(book, begin, end, line);
  return line.body;
}

}  // namespace layout
