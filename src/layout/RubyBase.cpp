#include "layout/RubyBase.h"

#include <optional>
#include <string_view>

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

int RubyBaseStartHolding(const char16_t* text, const int lineBegin, const int i, const int reach) {
  if (i <= lineBegin) return -1;
  // After a ｜ on the line with no reading between: everything up to the next 《 is the base.
  for (int k = i - 1; k >= lineBegin; --k) {
    const char16_t c = text[k];
    if (c == notation::kAozoraBar) {
      if (k == lineBegin) return -1;
      for (int j = i; j - i < reach; ++j) {
        if (text[j] == notation::kAozoraReadingOpen) return WithBracketBefore(text, lineBegin, k);
        if (StopsBase(text, j)) return -1;
      }
      return -1;
    }
    if (c == notation::kAozoraReadingOpen || StopsBase(text, k)) break;
  }
  // Else a run of one kind of character that reaches on from text[i] to a 《.
  Piece before = PieceBefore(text, lineBegin, i);
  while (before.markup) before = PieceBefore(text, lineBegin, before.begin);
  if (before.kind == BaseKind::kNone) return -1;
  int j = i;
  for (; j - i < reach;) {
    if (text[j] == notation::kAozoraReadingOpen) break;
    const Next next = PieceAt(text, j);
    if (!next.markup && next.kind != before.kind) return -1;
    j = next.end;
  }
  if (text[j] != notation::kAozoraReadingOpen || j == i) return -1;
  int start = before.begin;
  for (int from = start;;) {
    const Piece p = PieceBefore(text, lineBegin, from);
    if (!p.markup && p.kind != before.kind) break;
    from = p.begin;
    if (!p.markup) start = p.begin;
  }
  // A run that fills the line from its start is longer than a line: it is divided where it is.
  if (start <= lineBegin) return -1;
  return WithBracketBefore(text, lineBegin, start);
}

}  // namespace aozora
