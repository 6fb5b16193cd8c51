#include <gtest/gtest.h>

#include <vector>

#include "layout/SplitNote.h"

namespace {

// The room a part takes, in the body's half-width units, for characters of the given widths at
// the note's size: the longer half, halved and rounded up; the first half is the longer by count.
TEST(SplitNote, TakesTheRoomOfItsLongerHalf) {
  struct Case {
    std::vector<int> widths;
    int firstHalf;
    int room;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{2}, 1, 1},
      {{2, 2}, 1, 1},
      {{2, 2, 2}, 2, 2},
      {{2, 2, 2, 2, 2, 2}, 3, 3},
      {{1, 1}, 1, 1},  // two half-width characters: half a half-width unit each
      {{1, 1, 1}, 2, 1},
      {{2, 1, 1}, 2, 2},           // halves of 3 and 1
      {{1, 1, 1, 2, 2, 2}, 3, 3},  // halves of 3 and 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.widths));
    aozora::SplitNote part;
    int grown = 0;
    for (const int w : c.widths) {
      const int peeked = part.Peek(w);
      const int added = part.Add(w);
      EXPECT_EQ(peeked, added);
      grown += added;
    }
    EXPECT_EQ(part.Count(), int(c.widths.size()));
    EXPECT_EQ(part.FirstHalf(), c.firstHalf);
    EXPECT_EQ(part.Room(), c.room);
    EXPECT_EQ(grown, c.room);
    part.Clear();
    EXPECT_EQ(part.Room(), 0);
  }
}

}  // namespace
