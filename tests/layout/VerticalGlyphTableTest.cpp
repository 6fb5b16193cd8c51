#include <gtest/gtest.h>

#include <string>

#include "layout/VerticalGlyphTable.h"

namespace {

TEST(VerticalGlyphTable, EveryClassAndTheRangesThatSkipTheSearch) {
  const std::pair<std::u16string, int> classes[] = {
      {u"。、", 8},
      {u"ー：；―─～，＜＞→←↑↓－…‥", 11},
      {u"「（〔［｛〈《『【", 3},
      {u"」）〕］｝〉》』】", 7},
      {u"ぁぃぅぇぉゃゅょっァィゥェォャュョッ", 4},
      {u"aZ09 \r\n~ｱﾟ｡", 15},
      {u"・０漢字あア", 0},  // searched and not found, or never searched
      {u"\uFFFD\u00E9\u2014\uFF60\uFFA0", 0},
  };
  for (const auto& [chars, code] : classes)
    for (char16_t ch : chars) EXPECT_EQ(vertical::ClassOf(ch, 54), code) << std::hex << int(ch);
}

TEST(VerticalGlyphTable, OnlyTheSearchedEntriesCount) {
  EXPECT_EQ(vertical::ClassOf(u'‥', 54), 11);
  EXPECT_EQ(vertical::ClassOf(u'‥', 53), 0);  // the last filled entry
  EXPECT_EQ(vertical::ClassOf(u'。', 0), 0);  // before the view is created nothing is searched
  EXPECT_EQ(vertical::ClassOf(u'a', 0), 15);  // half width needs no table
  EXPECT_EQ(vertical::ClassOf(u'、', 100), 8);
  EXPECT_EQ(vertical::ClassOf(u'、', 1000), 8);
}

TEST(VerticalGlyphTable, UnusedEntriesAreEmpty) {
  for (int k = vertical::kFilledEntries; k < vertical::kTableSize; ++k) {
    EXPECT_EQ(vertical::Table()[k].ch, 0);
    EXPECT_EQ(vertical::Table()[k].code, 0);
  }
  // An unused entry never matches, whatever is searched for.
  EXPECT_EQ(vertical::ClassOf(u'\u0080', 100), 0);
}

}  // namespace
