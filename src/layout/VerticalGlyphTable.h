#pragma once
// How characters stand in vertical writing: the table of characters that are turned or shifted
// within their cells, and the rule that gives every character its class.

namespace vertical {

// Class codes. The code modulo 4 is the glyph's counter-clockwise quarter turns against an
// upright glyph; the code as a whole picks its offset within the cell.
enum GlyphClass : int {
  kUpright = 0,
  kOpeningBracket = 3,
  kSmallKana = 4,
  kClosingBracket = 7,
  kCommaStop = 8,
  kTurnedMark = 11,
  kHalfWidth = 15,
};

struct Entry {
  char16_t ch;  // 0 for the unused entries
  int code;
};

inline constexpr int kTableSize = 100;
inline constexpr int kFilledEntries = 54;

// The table in its order; entries past the filled ones are empty.
const Entry* Table();

// The class of `ch`, comparing it with the first `searched` entries where the ranges ask for it.
int ClassOf(char16_t ch, int searched);

}  // namespace vertical
