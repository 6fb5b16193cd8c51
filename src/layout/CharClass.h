#pragma once
// Character classes the line layout counts with.

namespace charclass {

// The second half of a surrogate pair: the decoders leave no surrogate outside a pair.
inline bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Room a character takes on a line, in half-width units. A surrogate pair is one full-width
// cell: its first half takes the room, its second none.
inline int Width(char16_t ch) {
  if (ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F)) return 1;
  return IsLowSurrogate(ch) ? 0 : 2;
}

// Characters that may hang past a full line when a kinsoku area is set.
inline bool IsHanging(char16_t ch) {
  return ch == u'、' || ch == u'。' || ch == u'」' || ch == u'）' || ch == u'\r';
}

// False for most characters in two comparisons, and true for every character that can join a
// full line: hanging characters, line feeds and second halves.
inline bool MayJoinFullLine(char16_t ch) { return ch <= u'」' || ch >= 0xDC00; }

}  // namespace charclass
