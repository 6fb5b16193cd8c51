#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/AozoraLayout.h"
#include "LaidOutBook.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/LineStarts.h"
#include "layout/Notation.h"

// What the layout pass says a display line draws, without a view and without a renderer.
namespace {

using Book = testsupport::LaidOutBook;

std::vector<int> Widths(const layout::LaidLine& line) {
  std::vector<int> widths;
  for (const auto& unit : line.units) widths.push_back(unit.width);
  return widths;
}

// Composed letters take their own room, never the spelling's: a line of them is as full as the
// letters make it; a letter never leaves its mark for the next line, and a line that starts
// inside a block still composes it.
TEST(LaidLine, AccentBlocksAreLaidOutAsTheirComposedLetters) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> bodies;
  };
  const std::u16string a13(13, u'あ'), a19(19, u'あ');
  const Case cases[] = {
      {a13 + u"〔e'tiquette〕x", {a13 + u"étiquettex"}},
      {a19 + u"〔e'y〕", {a19 + u"é", u"y"}},
      {a19 + u"〔xe'y〕", {a19 + u"x", u"éy"}},
      {a19 + u"〔ae&〕x", {a19 + u"æ", u"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodies.back().size());
    for (const bool vertical : {false, true}) {
      const Book book(c.text, 3, vertical);
      ASSERT_EQ(book.starts.size() - 1, c.bodies.size());
      for (std::size_t n = 0; n < c.bodies.size(); ++n)
        EXPECT_EQ(book.Line(int(n)).body, c.bodies[n]);
    }
  }
}

// In columns a Latin word goes to the next line whole, unless it fills the line from its start;
// a hyphen ends a word. Across a page a word breaks where the line ends.
TEST(LaidLine, LatinWordsBreakOnlyBetweenWordsInColumns) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> columns;
    std::vector<std::u16string> across;
  };
  const std::u16string a18(18, u'あ');
  const Case cases[] = {
      {a18 + u" word", {a18 + u" ", u"word"}, {a18 + u" wo", u"rd"}},
      {a18 + u"-word", {a18 + u"-", u"word"}, {a18 + u"-wo", u"rd"}},
      {a18 + u"“it's”", {a18 + u"“", u"it's”"}, {a18 + u"“i", u"t's”"}},
      {u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
       {u"abcdefghijklmnopqrstuvwxyzabcdefghijklm", u"nopqrstuvwxyz"},
       {u"abcdefghijklmnopqrstuvwxyzabcdefghijklm", u"nopqrstuvwxyz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns.back().size());
    for (const bool vertical : {true, false}) {
      const std::vector<std::u16string>& want = vertical ? c.columns : c.across;
      const Book book(c.text, 3, vertical);
      ASSERT_EQ(book.starts.size() - 1, want.size());
      for (std::size_t n = 0; n < want.size(); ++n) EXPECT_EQ(book.Line(int(n)).body, want[n]);
    }
  }
}

// The body leaves the markup out; readings sit over their base's units, marks on their units.
TEST(LaidLine, Type3GivesTheBodyItsReadingsAndItsMarksByUnit) {
  const Book book(u"｜漢字《かんじ》は［＃「は」に傍点］", 3);
  const layout::LaidLine line = book.Line(0);
  EXPECT_EQ(line.body, u"漢字は");
  ASSERT_EQ(line.readings.size(), 1u);
  EXPECT_EQ(line.readings[0].text, u"かんじ");
  EXPECT_EQ(line.readings[0].baseFirstUnit, 0);
  EXPECT_EQ(line.readings[0].baseEndUnit, 2);
  EXPECT_EQ(line.marks, (std::vector<layout::LaidLine::Mark>{{2, aozora::kSesame}}));
  EXPECT_EQ(Widths(line), (std::vector<int>{2, 2, 2}));
}

// A base longer than a line is divided at the line ends, and each part has the share of its
// reading that its room takes, the shares making the reading whole.
TEST(LaidLine, AReadingOverABaseLongerThanALineIsSharedByItsLines) {
  struct Case {
    std::u16string text;
    std::vector<std::vector<std::u16string>> bases;  // per line: its bases, each with its reading
  };
  const std::u16string k20(20, u'漢'), k5(5, u'漢'), h5(5, u'か');
  const Case cases[] = {
      {k20 + k5 + u"《" + std::u16string(50, u'よ') + u"》",
       {{k20, std::u16string(40, u'よ')}, {k5, std::u16string(10, u'よ')}}},
      // after a ｜ the base holds any kinds of character
      {u"｜" + std::u16string(15, u'漢') + h5 + h5 + u"《" + std::u16string(25, u'よ') + u"》です",
       {{std::u16string(15, u'漢') + h5, std::u16string(20, u'よ')}, {h5, u"よよよよよ"}}},
      // over three lines, and after text that the base leaves on its line
      {u"あい" + k20 + k20 + k5 + u"《ながいながいよみだ》",
       {{std::u16string(18, u'漢'), u"ながいな"}, {k20, u"がいよみ"}, {u"漢漢漢漢漢漢漢", u"だ"}}},
  };
  for (const Case& c : cases) {
    for (const bool vertical : {false, true}) {
      SCOPED_TRACE(vertical);
      const Book book(c.text, 3, vertical);
      ASSERT_EQ(book.starts.size() - 1, c.bases.size());
      for (std::size_t n = 0; n < c.bases.size(); ++n) {
        std::vector<std::u16string> got;
        for (const layout::SideText& side : layout::SideTexts(book.Line(int(n))))
          if (!side.text.empty()) got.insert(got.end(), {side.base, side.text});
        EXPECT_EQ(got, c.bases[n]) << n;
      }
    }
  }
}

// 縦中横 takes one cell in columns, given to its first unit, and is drawn as one upright run;
// across a page it is text like any other.
TEST(LaidLine, UprightTextTakesOneCellOnlyInColumns) {
  const std::u16string text = u"第12［＃「12」は縦中横］回";
  const layout::LaidLine columns = Book(text, 3, true).Line(0);
  EXPECT_EQ(columns.body, u"第12回");
  EXPECT_EQ(Widths(columns), (std::vector<int>{2, 2, 0, 2}));
  EXPECT_EQ(columns.units[1].upright, columns.units[2].upright);
  EXPECT_GE(columns.units[1].upright, 0);
  EXPECT_EQ(columns.units[1].uprightEnd, 3);
  EXPECT_LT(columns.units[3].upright, 0);
  EXPECT_TRUE(columns.drawnInRuns);
  const layout::LaidLine across = Book(text, 3, false).Line(0);
  EXPECT_EQ(Widths(across), (std::vector<int>{2, 1, 1, 2}));
  EXPECT_LT(across.units[1].upright, 0);
  EXPECT_FALSE(across.drawnInRuns);
}

// Bold text and the rest are told apart unit by unit; 割り注 text leaves blanks in the body that
// is drawn, while the body a line shows as text keeps it.
TEST(LaidLine, BoldUnitsAndSplitNotesAreTheLayoutPasses) {
  const Book bold(u"弱く［＃太字］強く［＃太字終わり］弱く", 3);
  const layout::LaidLine line = bold.Line(0);
  ASSERT_EQ(line.body, u"弱く強く弱く");
  std::vector<bool> weights;
  for (const auto& unit : line.units) weights.push_back(unit.bold);
  EXPECT_EQ(weights, (std::vector<bool>{false, false, true, true, false, false}));

  const Book note(u"甲［＃割り注］注の文［＃割り注終わり］乙", 3);
  const layout::LaidLine noted = note.Line(0);
  ASSERT_EQ(noted.notes.size(), 1u);
  EXPECT_EQ(noted.notes[0].halves[0] + noted.notes[0].halves[1], u"注の文");
  EXPECT_EQ(noted.body.find(u"注"), std::u16string::npos);
  const layout::BookLines lines{note.buffer.c_str(),
                                static_cast<int>(note.buffer.size()) - 1,
                                note.starts.data(),
                                static_cast<int>(note.starts.size()) - 1,
                                &note.data,
                                3,
                                false};
  EXPECT_EQ(layout::LineBody(lines, 0), u"甲注の文乙");
}

// Types 1 and 2 keep their readings by half-width units: type 1 over its 《base》, type 2 up to
// where its reading opens.
TEST(LaidLine, PlainTypesPlaceTheirReadingsByHalfWidthUnits) {
  const layout::LaidLine tanzaku = Book(u"ab《漢字》【かんじ】", notation::kTanzakuFormat).Line(0);
  EXPECT_EQ(tanzaku.body, u"ab漢字");
  ASSERT_EQ(tanzaku.plainReadings.size(), 1u);
  EXPECT_EQ(tanzaku.plainReadings[0].text, u"かんじ");
  EXPECT_EQ(tanzaku.plainReadings[0].baseLow, 2);
  EXPECT_EQ(tanzaku.plainReadings[0].baseHigh, 6);
  EXPECT_TRUE(tanzaku.plainReadings[0].centred);
  const layout::LaidLine aozora = Book(u"ab｜漢字《かんじ》", notation::kAozoraBunko).Line(0);
  EXPECT_EQ(aozora.body, u"ab漢字");
  ASSERT_EQ(aozora.plainReadings.size(), 1u);
  EXPECT_EQ(aozora.plainReadings[0].baseHigh, 6);
  EXPECT_FALSE(aozora.plainReadings[0].centred);
  // No line past the book's end.
  const Book empty(u"一", 0);
  const layout::BookLines lines{empty.buffer.c_str(),
                                static_cast<int>(empty.buffer.size()) - 1,
                                empty.starts.data(),
                                static_cast<int>(empty.starts.size()) - 1,
                                nullptr,
                                0,
                                false};
  EXPECT_FALSE(layout::LayOutLine(lines, 1));
  EXPECT_FALSE(layout::LayOutLine(lines, -1));
}

}  // namespace

namespace {

std::vector<bool> Boxed(const layout::LaidLine& line) {
  std::vector<bool> boxed;
  for (const auto& unit : line.units) boxed.push_back(unit.boxed);
  return boxed;
}

// A 罫囲み marks its units and no mark is drawn for it; a block's lines say which of them open
// and close its box, one never closed closing at the book's end.
TEST(LaidLine, Type3BoxesMarkTheirUnitsAndTheirBlockLines) {
  const Book text(u"前［＃罫囲み］枠内［＃罫囲み終わり］後と字［＃「字」は罫囲み］", 3);
  const layout::LaidLine line = text.Line(0);
  EXPECT_EQ(Boxed(line), (std::vector<bool>{false, true, true, false, false, true}));
  EXPECT_TRUE(line.marks.empty());
  EXPECT_EQ(line.box, 0);

  using L = layout::LaidLine;
  const Book block(u"前\n［＃ここから罫囲み］\n一\n二\n三\n［＃ここで罫囲み終わり］\n後", 3);
  const int sides[] = {0, L::kInBox | L::kBoxOpens, L::kInBox, L::kInBox | L::kBoxCloses, 0};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(block.Line(n).box, sides[n]) << n;
  EXPECT_TRUE(Boxed(block.Line(2)) == std::vector<bool>{false});

  const Book open(u"［＃ここから罫囲み］一\n二", 3);
  EXPECT_EQ(open.Line(0).box, L::kInBox | L::kBoxOpens);
  EXPECT_EQ(open.Line(1).box, L::kInBox | L::kBoxCloses);
}

// A 窓 heading stands boxed at its line's start; a 同行 heading runs in, the text after it on
// its line.
TEST(LaidLine, Type3WindowHeadingsAreBoxedAndRunInHeadingsShareTheirLine) {
  const Book window(u"一［＃「一」は窓中見出し］本文\n［＃窓小見出し］二［＃窓小見出し終わり］次", 3);
  EXPECT_EQ(Boxed(window.Line(0)), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(window.Line(0).HeadingLevel(0), 2);
  EXPECT_EQ(Boxed(window.Line(1)), (std::vector<bool>{true, false}));
  const Book runIn(u"［＃同行中見出し］三［＃同行中見出し終わり］本文が続く\n四［＃「四」は中見出し］", 3);
  const layout::LaidLine line = runIn.Line(0);
  EXPECT_EQ(line.body, u"三本文が続く");
  EXPECT_EQ(line.HeadingLevel(0), 2);
  EXPECT_EQ(line.HeadingLevel(1), 0);
  EXPECT_EQ(Boxed(line), std::vector<bool>(6, false));
  EXPECT_EQ(Boxed(runIn.Line(1)), (std::vector<bool>{false}));
}

}  // namespace
