/*
 * Sorts characters into classes for vertical setting through a small table built at compile time.
 * ClassOf answers by range where it can and otherwise searches the table's first entries in order,
 * as many as the caller asks for. What the table doesn't settle is kUpright.
 */
#include "layout/VerticalGlyphTable.h"

#include <array>

namespace vertical {
namespace {

constexpr std::array<Entry, kTableSize> kTable = [] {
  std::array<Entry, kTableSize> t{};
  const Entry filled[kFilledEntries] = {
      {u'。', 8}, {u'、', 8},  {u'ー', 11}, {u'「', 3},  {u'」', 7},  {u'（', 3},  {u'）', 7},
      {u'ぁ', 4}, {u'ぃ', 4},  {u'ぅ', 4},  {u'ぇ', 4},  {u'ぉ', 4},  {u'ゃ', 4},  {u'ゅ', 4},
      {u'ょ', 4}, {u'っ', 4},  {u'ァ', 4},  {u'ィ', 4},  {u'ゥ', 4},  {u'ェ', 4},  {u'ォ', 4},
      {u'ャ', 4}, {u'ュ', 4},  {u'ョ', 4},  {u'ッ', 4},  {u'：', 11}, {u'；', 11}, {u'―', 11},
      {u'─', 11}, {u'～', 11}, {u'，', 11}, {u'〔', 3},  {u'〕', 7},  {u'［', 3},  {u'］', 7},
      {u'｛', 3}, {u'｝', 7},  {u'〈', 3},  {u'〉', 7},  {u'《', 3},  {u'》', 7},  {u'『', 3},
      {u'』', 7}, {u'【', 3},  {u'】', 7},  {u'＜', 11}, {u'＞', 11}, {u'→', 11},  {u'←', 11},
      {u'↑', 11}, {u'↓', 11},  {u'－', 11}, {u'…', 11},  {u'‥', 11},
  };
  // Entries past kFilledEntries keep a zero ch, which the search passes over.
  for (int k = 0; k < kFilledEntries; ++k) t[k] = filled[k];
  return t;
}();

}  // namespace

const Entry* Table() { return kTable.data(); }

int ClassOf(char16_t ch, int searched) {
  if (ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F)) return kHalfWidth;
  // No table entry may lie in this range, or it would never be found.
  if (ch >= 0x3100 && ch <= 0xFEFF) return kUpright;  // kanji and most scripts skip the search
  // The order of entries matters: with searched = 3 only 。, 、 and ー are looked up, and 「, the
  // fourth, comes out kUpright.
  const int n = searched < 0 ? 0 : (searched > kTableSize ? kTableSize : searched);
  for (int k = 0; k < n; ++k) {
    // An empty entry is an empty string, which no character equals.
    if (kTable[k].ch != 0 && kTable[k].ch == ch) return kTable[k].code;
  }
  return kUpright;
}

}  // namespace vertical
