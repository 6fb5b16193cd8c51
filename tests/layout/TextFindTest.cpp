#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaidOutBook.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/LineStarts.h"
#include "layout/Notation.h"
#include "layout/TextFind.h"

// Readings found by the line they sit on, for the notations whose readings are not type 3's.
namespace {

using Book = testsupport::LaidOutBook;

// Lines 0 to 2: the reading sits on line 1, line 2 holds the same text as body only.
TEST(TextFind, PlainTypesFindAReadingOnItsBasesLine) {
  struct Case {
    const char16_t* text;
    int docType;
  };
  const Case books[] = {
      {u"一行目\nab《漢字》【かんじ】\n三行目かんじ", notation::kTanzakuFormat},
      {u"一行目\nab｜漢字《かんじ》\n三行目かんじ", notation::kAozoraBunko},
  };
  for (const Case& c : books) {
    SCOPED_TRACE(c.docType);
    const Book book(c.text, c.docType);
    const layout::BookLines lines = book.Lines();
    ASSERT_EQ(lines.lineCount, 3);
    const int line1 = lines.lineStart[1];
    EXPECT_EQ(layout::LineWithReading(lines, u"かんじ", 0, 3), 1);
    EXPECT_EQ(layout::LineWithReading(lines, u"んじ", line1, 3), 1);  // a line from its start
    // Inside line 1 its reading was searched already; line 2's text is body, not a reading.
    EXPECT_EQ(layout::LineWithReading(lines, u"かんじ", line1 + 1, 3), -1);
    EXPECT_EQ(layout::LineWithReading(lines, u"かんじ", 0, 1), -1);  // before line 1 only
    EXPECT_EQ(layout::LineWithReading(lines, u"", 0, 3), -1);
  }
  // Plain text has no readings: the marks are text, which the search of the text finds.
  const Book plain(u"一行目\nab《漢字》【かんじ】", notation::kPlainText);
  EXPECT_EQ(layout::LineWithReading(plain.Lines(), u"かんじ", 0, 2), -1);
}

}  // namespace

// A line of larger text with blank slots before it (their starts its own) is held from its first
// slot, so that a place or a find there shows the slots and the line together.
TEST(TextFind, LineHoldingAPlaceStartsAtItsBlankSlots) {
  const int starts[] = {0, 5, 5, 5, 9, 12, 12};  // two slots before line 3, one before line 6
  struct Case {
    int k, line;
  };
  for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{8, 1}, Case{9, 4}, Case{11, 4},
                       Case{12, 5}, Case{40, 5}, Case{-1, 0}})
    EXPECT_EQ(layout::LineHolding(starts, 7, c.k), c.line) << c.k;
  EXPECT_EQ(layout::LineHolding(starts, 0, 3), 0);
}
