#include "layout/TextFind.h"

#include <algorithm>
#include <optional>

#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/Notation.h"

namespace layout {
namespace {

// Searches the text as type 3 draws it, source line by source line from the one holding
// text[k]. Returns the index of the first matched character (a 外字's ※), or -1; `next` gets the
// index after the last one's source.
int FindDrawn(const char16_t* text, int length, const std::u16string& s, int k, int* next) {
  if (s.empty()) return k < length ? k : -1;  // an empty text matches where it starts
  const std::optional<aozora::Range> legend = aozora::FindLegend(text, length);
  int begin = k;
  while (begin > 0 && !aozora::EndsLine(text, begin - 1)) --begin;
  while (begin < length) {
    const int lineEnd = aozora::LineEndFrom(text, begin, length);
    const int end = lineEnd < 0 ? length : lineEnd + 1;
    if (legend && begin >= legend->begin && begin < legend->end) {
      begin = legend->end;
      continue;
    }
    const aozora::DrawnLine line = aozora::DrawLineText(text + begin, end - begin);
    for (std::size_t at = line.body.find(s); at != std::u16string::npos;
         at = line.body.find(s, at + 1)) {
      const int source = begin + line.bodySource[at];
      if (source < k) continue;
      *next = begin + line.bodySource[at + s.size() - 1] + 1;
      return source;
    }
    begin = end;
  }
  return -1;
}

int FindPlain(const char16_t* text, int length, const std::u16string& s, int k, int* next) {
  int found = -1;
  for (int i = std::max(k, 0); i < length && found < 0; ++i) {
    std::size_t j = 0;
    // The buffer ends in a NUL, which no search text holds: the comparison stops there.
    while (j < s.size() && text[i + j] != u'\0' && text[i + j] == s[j]) ++j;
    if (j == s.size()) found = i;
  }
  *next = found + static_cast<int>(s.size());
  return found;
}

}  // namespace

int LineHolding(const int* lineStart, int lineCount, int k) {
  const int* later = std::upper_bound(lineStart, lineStart + lineCount, k);
  if (lineCount <= 0) return 0;
  int line = later == lineStart ? 0 : static_cast<int>(later - lineStart) - 1;
  // The blank slots a line of larger text takes before it start where it does: the place is
  // shown from the first, so that the larger text stands whole on the page.
  while (line > 0 && lineStart[line - 1] == lineStart[line]) --line;
  return line;
}

int FindInText(const char16_t* text, int length, int docType, const std::u16string& s, int k,
               int* next) {
  if (!text) return -1;
  if (docType == notation::kAozoraAnnotated)
    return FindDrawn(text, length, s, std::max(k, 0), next);
  return FindPlain(text, length, s, k, next);
}

int LineWithReading(const BookLines& book, const std::u16string& s, int k, int before) {
  if (s.empty() || !book.lineStart || book.docType == notation::kPlainText) return -1;
  int line = LineHolding(book.lineStart, book.lineCount, k);
  if (book.lineStart[line] < k) ++line;
  for (; line < std::min(before, book.lineCount); ++line) {
    const std::optional<LaidLine> laid = LayOutLine(book, line);
    if (!laid) continue;
    for (const auto& reading : laid->plainReadings)
      if (reading.text.find(s) != std::u16string::npos) return line;
    for (const auto& reading : laid->readings)
      if (reading.text.find(s) != std::u16string::npos) return line;
  }
  return -1;
}

}  // namespace layout
