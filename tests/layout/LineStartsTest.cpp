/*
 * Checks the growable table of line starts alone, then against the layout pass that fills it.
 * Growth is tried with memory to spare and under an allocation limit, and RunPass must give the
 * same entries whether it writes to a block sized by an earlier counting pass or to a table that
 * grows. The limit outlives a test body, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/LineLayout.h"
#include "layout/LineStarts.h"
#include "platform/Memory.h"

namespace {

class LineStartsTest : public testing::Test {
 protected:
  void TearDown() override { platform::SetAllocationLimitForTesting(0); }
};

TEST_F(LineStartsTest, GrowsPastItsReservationKeepingEveryEntry) {
  linelayout::LineStarts starts;
  ASSERT_TRUE(starts.Reserve(3));
  for (int i = 0; i < 1000; ++i) {
    starts.Set(i, 7 * i);
    // Writing an index again replaces its value, so 2000 calls leave 1000 entries.
    starts.Set(i, 7 * i + 1);  // the current line's start moves on
  }
  ASSERT_FALSE(starts.Failed());
  ASSERT_EQ(starts.Size(), 1000u);
  const auto block = starts.Release();
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 7 * i + 1) << i;
}

TEST_F(LineStartsTest, AGrowthTheHeapRefusesFailsTheTable) {
  platform::SetAllocationLimitForTesting(100 * sizeof(int));
  linelayout::LineStarts starts;
  for (int i = 0; i < 200; ++i) starts.Set(i, i);
  EXPECT_TRUE(starts.Failed());
  // 64 ints fit under the limit of 100 and a larger block is refused, so the writes from index 64
  // on are dropped.
  EXPECT_EQ(starts.Size(), 64u);  // the first block, then nothing more
  // The failure sticks: even a single entry is refused now, and Release gives no partial table.
  EXPECT_FALSE(starts.Reserve(1));
  EXPECT_EQ(starts.Release(), nullptr);
}

// A long text of short and long lines, with readings and notation, gives the same table grown
// from nothing as filled into a block sized by counting first.
TEST_F(LineStartsTest, AGrownTableIsTheCountedOne) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) {
    text += u"吾輩は｜猫《ねこ》である。《名前》【なまえ】はまだ無い。［＃ここで字下げ終わり］";
    text += std::u16string(static_cast<std::size_t>(i % 37), u'あ') + u"」\n";
    if (i % 5 == 0) text += u"\r\n\n";
  }
  const std::u16string buffer = text + u"\n\n";
  const int length = static_cast<int>(text.size()) + 1;
  for (int docType = 0; docType < 4; ++docType)
    for (const int capacity : {0, 1, 3, 16, 50})
      for (const int kinsoku : {0, 1}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << docType << " capacity " << capacity << " kinsoku " << kinsoku);
        const linelayout::Rules rules{docType, capacity, kinsoku};
        // A pass without a table just counts; the table it describes has count + 1 entries.
        const int count = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
        std::vector<int> counted(static_cast<std::size_t>(count) + 1);
        ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, counted.data()), count);
        linelayout::LineStarts grown;
        ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, grown), count);
        ASSERT_EQ(grown.Size(), counted.size());
        EXPECT_EQ(std::vector<int>(grown.Data(), grown.Data() + grown.Size()), counted);
      }
}

}  // namespace
