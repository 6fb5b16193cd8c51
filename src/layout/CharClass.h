#pragma once
// Character classes the line layout counts with.

namespace charclass {

// Room a character takes on a line, in half-width units.
inline int Width(char16_t ch) { return (ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F)) ? 1 : 2; }

// Characters that may hang past a full line when a kinsoku area is set.
inline bool IsHanging(char16_t ch) {
  return ch == u'、' || ch == u'。' || ch == u'」' || ch == u'）' || ch == u'\r';
}

}  // namespace charclass
