#pragma once
// Where a ruby base stands in the text as it is written, for the line breaking of type 3: a line
// that would break inside a base breaks before it instead, so that the base and its reading stay
// on one line.

namespace aozora {

// The start of the ruby base that holds both text[i - 1] and text[i], when it starts after
// text[lineBegin] and its 《 comes within `reach` characters of text[i]; else -1. The base is the
// text after a ｜ (its start the ｜), or the run of one kind of character before the 《 (a 外字
// note ※［＃…］ counts as a kanji; other annotations are not drawn, and the run goes on across
// them). An opening bracket just before the base goes with it, as a
// line never ends with one.
int RubyBaseStartHolding(const char16_t* text, int lineBegin, int i, int reach);

}  // namespace aozora
