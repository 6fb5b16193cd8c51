#include "layout/RubyBase.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "layout/AozoraNotation.h"
#include "layout/CharClass.h"
#include "layout/Notation.h"

namespace aozora {
namespace {

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// Whether text[k] ends a base's run or a reading: nothing of a base lies beyond it.
bool StopsBase(const char16_t* text, int k) {
  const char16_t c = text[k];
  return c == notation::kAozoraReadingClose || c == notation::kAozoraBar || c == u'\n' ||
         c == u'\r' || c == u'\0';
}

// A character of the run before text[k] (exclusive): its first index and its kind. A 外字 note
// is one kanji from its ※; -1 when nothing of a base can stand there.
struct Piece {
  int begin = -1;
  BaseKind kind = BaseKind::kNone;
  bool markup = false;  // an annotation: the base's run goes on across it, as drawn
};

Piece PieceBefore(const char16_t* text, int lineBegin, int k) {
  if (k <= lineBegin) return {};
  const char16_t c = text[k - 1];
  if (c == kClose) {
    // ※［＃…］ back to its ※, looked for no further than a short note's length.
    // The ［＃ that this ］ closes, past any note nested in it.
    for (int j = k - 2; j > lineBegin && k - j < 200; --j) {
      if (StopsBase(text, j)) return {};
      if (!StartsAnnotation(text, j)) continue;
      const std::optional<Annotation> a = Scan(text, j, k);
      if (!a || a->end != k) continue;
      if (text[j - 1] == kGaijiMark) return {j - 1, BaseKind::kKanji};
      return {j, BaseKind::kNone, true};
    }
    return {};
  }
  if (charclass::IsLowSurrogate(c) && k - 2 >= lineBegin && IsHighSurrogate(text[k - 2]))
    return {k - 2, BaseKindOf(0x10000 + ((char32_t(text[k - 2]) - 0xD800) << 10) + (c - 0xDC00))};
  return {k - 1, c == kGaijiMark ? BaseKind::kKanji : BaseKindOf(c)};
}

// The character at text[k] and where the next starts.
struct Next {
  int end = -1;
  BaseKind kind = BaseKind::kNone;
  bool markup = false;
};

Next PieceAt(const char16_t* text, int k) {
  const char16_t c = text[k];
  if (StartsAnnotation(text, k)) {
    const std::optional<Annotation> a = Scan(text, k, k + 200);
    return a ? Next{a->end, BaseKind::kNone, true} : Next{};
  }
  if (c == kGaijiMark && StartsAnnotation(text, k + 1)) {
    for (int j = k + 2; j - k < 200; ++j) {
      if (text[j] == kClose) return {j + 1, BaseKind::kKanji};
      if (StopsBase(text, j)) return {};
    }
    return {};
  }
  if (IsHighSurrogate(c) && charclass::IsLowSurrogate(text[k + 1]))
    return {k + 2, BaseKindOf(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[k + 1] - 0xDC00))};
  return {k + 1, BaseKindOf(c)};
}

bool IsOpeningBracket(char16_t c) {
  return std::u16string_view(u"「『（〔［〈《【｛‘“").find(c) != std::u16string_view::npos;
}

int WithBracketBefore(const char16_t* text, int lineBegin, int start) {
  while (start - 1 > lineBegin && IsOpeningBracket(text[start - 1])) --start;
  return start;
}

}  // namespace

BaseAround RubyBaseAround(const char16_t* text, const int from, const int i, const int reach) {
  if (i <= from) return {};
  // After a ｜ on the line with no reading between: everything up to the next 《 is the base.
  for (int k = i - 1; k >= from; --k) {
    const char16_t c = text[k];
    if (c == notation::kAozoraBar) {
      for (int j = i; j - i < reach; ++j) {
        if (text[j] == notation::kAozoraReadingOpen) return {k, j};
        if (StopsBase(text, j)) return {};
      }
      return {};
    }
    if (c == notation::kAozoraReadingOpen || StopsBase(text, k)) break;
  }
  // Else a run of one kind of character that reaches on from text[i] to a 《.
  Piece before = PieceBefore(text, from, i);
  while (before.markup) before = PieceBefore(text, from, before.begin);
  if (before.kind == BaseKind::kNone) return {};
  int j = i;
  for (; j - i < reach;) {
    if (text[j] == notation::kAozoraReadingOpen) break;
    const Next next = PieceAt(text, j);
    if (!next.markup && next.kind != before.kind) return {};
    j = next.end;
  }
  if (text[j] != notation::kAozoraReadingOpen || j == i) return {};
  int start = before.begin;
  for (int k = start;;) {
    const Piece p = PieceBefore(text, from, k);
    if (!p.markup && p.kind != before.kind) break;
    k = p.begin;
    if (!p.markup) start = p.begin;
  }
  return {start, j};
}

int RubyBaseStartHolding(const char16_t* text, const int lineBegin, const int i, const int reach) {
  const BaseAround base = RubyBaseAround(text, lineBegin, i, reach);
  // A base that fills the line from its start is longer than a line: it is divided where it is.
  if (base.begin <= lineBegin) return -1;
  return WithBracketBefore(text, lineBegin, base.begin);
}

namespace {

// The room text[begin .. end-1] takes as drawn, in half-width units.
int DrawnWidth(const char16_t* text, int begin, int end) {
  int width = 0;
  if (end > begin)
    for (const char16_t c : DrawnText(text + begin, end - begin, true)) width += charclass::Width(c);
  return width;
}

}  // namespace

int BaseWidth(const char16_t* text, const BaseAround base) {
  return DrawnWidth(text, base.begin, base.readingOpen);
}

std::u16string ReadingShare(const char16_t* text, const BaseAround base,
                            const std::u16string_view reading, const int partBegin,
                            const int partEnd) {
  const int whole = BaseWidth(text, base);
  if (whole <= 0) return std::u16string(reading);
  // Where each character of the reading starts, a pair's high half only.
  std::vector<int> starts;
  for (int k = 0; k < static_cast<int>(reading.size()); ++k)
    if (!charclass::IsLowSurrogate(reading[k]) || k == 0) starts.push_back(k);
  const long long count = static_cast<long long>(starts.size());
  const auto cut = [&](int at) {
    const long long before = DrawnWidth(text, base.begin, std::clamp(at, base.begin, base.readingOpen));
    const long long n = (count * before + whole / 2) / whole;
    return n >= count ? static_cast<int>(reading.size()) : starts[static_cast<std::size_t>(n)];
  };
  const int from = cut(partBegin);
  return std::u16string(reading.substr(from, std::max(cut(partEnd) - from, 0)));
}

}  // namespace aozora
