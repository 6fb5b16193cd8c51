#include "layout/LaidLine.h"

#include <algorithm>

#include "layout/CharClass.h"
#include "layout/Notation.h"

namespace layout {
namespace {

// Types 0 to 2: the body with its ｜, 《》 or 【】 left out, and the readings where they stand.
void LayOutPlainLine(const BookLines& book, int begin, int end, LaidLine& line) {
  std::u16string& body = line.drawn.body;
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

// Type 3: up to the line's first line end, the annotations after that hidden.
void LayOutAnnotatedLine(const BookLines& book, int nLine, int begin, int end, LaidLine& line) {
  static const aozora::LineData kNoData;
  const aozora::LineData& data = book.aozora ? *book.aozora : kNoData;
  const int drawnEnd = aozora::DrawnEnd(book.text, begin, end);
  line.drawn = aozora::DrawLineText(book.text + begin, drawnEnd - begin, book.vertical);
  aozora::DrawnLine& drawn = line.drawn;
  const int last = begin + (drawn.bodySource.empty() ? 0 : drawn.bodySource.back());
  std::vector<aozora::Styled> styled = StyledOn(data, begin, last);
  line.notes = aozora::TakeNotes(drawn, begin, styled);
  if (nLine < static_cast<int>(data.lines.size())) {
    const aozora::LineInfo& info = data.lines[nLine];
    line.indent = info.indent;
    line.pageBreakBefore = (info.flags & aozora::LineInfo::kPageBreakBefore) != 0;
    line.headingLine = info.heading != 0;
  }
  line.drawnInRuns =
      line.headingLine || std::any_of(styled.begin(), styled.end(), [&](const aozora::Styled& s) {
        return s.style == aozora::kBold || (book.vertical && s.style == aozora::kUpright);
      });
  // Heading text draws only in runs; the headings that reach the line, in their order, give
  // each unit the first one it belongs to.
  std::vector<const aozora::Heading*> headings;
  if (line.drawnInRuns) {
    for (const aozora::Heading& h : data.headings)
      if (h.begin <= last && h.end > begin) headings.push_back(&h);
  }
  if (!headings.empty()) {
    for (const int source : drawn.bodySource) {
      const int i = begin + source;
      signed char level = -1;
      for (const aozora::Heading* h : headings) {
        if (i >= h->begin && i < h->end) {
          level = static_cast<signed char>(h->level);
          break;
        }
      }
      line.unitHeading.push_back(level);
    }
  }
  for (aozora::Styled& s : styled) {
    s.begin -= begin;
    s.end -= begin;
  }
  line.styled = std::move(styled);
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

std::u16string LineBody(const BookLines& book, int nLine) {
  if (!book.lineStart || !book.text || nLine < 0 || nLine >= book.lineCount) return {};
  const int begin = book.lineStart[nLine];
  const int end = std::min(book.lineStart[nLine + 1], book.textLength);
  if (book.docType == notation::kAozoraAnnotated) {
    const int drawnEnd = aozora::DrawnEnd(book.text, begin, end);
    return aozora::DrawLineText(book.text + begin, drawnEnd - begin, book.vertical).body;
  }
  LaidLine line;
  LayOutPlainLine(book, begin, end, line);
  return line.drawn.body;
}

}  // namespace layout
