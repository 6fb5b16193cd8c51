#pragma once
// Where a ruby base stands in the text as it is written, for the line breaking of type 3: a line
// that would break inside a base breaks before it instead, so that the base and its reading stay
// on one line.

#include <string>
#include <string_view>

namespace aozora {

// A ruby base as written: text[begin] is its first character (or its ｜), text[readingOpen] its 《.
struct BaseAround {
  int begin = -1;
  int readingOpen = -1;
};
// The ruby base that holds both text[i - 1] and text[i], starting at text[from] or later, whose 《
// comes within `reach` characters of text[i]; begin -1 when there is none.
BaseAround RubyBaseAround(const char16_t* text, int from, int i, int reach);

// The room the base takes as drawn, in half-width units.
int BaseWidth(const char16_t* text, BaseAround base);

// The share of `reading` that stands over text[partBegin .. partEnd-1], the part of `base` that a
// display line holds when line ends divide the base: the reading's characters in proportion to
// the room the base's parts take, so that the parts' shares make the reading whole.
std::u16string ReadingShare(const char16_t* text, BaseAround base, std::u16string_view reading,
                            int partBegin, int partEnd);

// The start of the ruby base that holds both text[i - 1] and text[i], when it starts after
// text[lineBegin] and its 《 comes within `reach` characters of text[i]; else -1. The base is the
// text after a ｜ (its start the ｜), or the run of one kind of character before the 《 (a 外字
// note ※［＃…］ counts as a kanji; other annotations are not drawn, and the run goes on across
// them). An opening bracket just before the base goes with it, as a
// line never ends with one.
int RubyBaseStartHolding(const char16_t* text, int lineBegin, int i, int reach);

}  // namespace aozora
