#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "layout/CharClass.h"
#include "layout/LineLayout.h"
#include "platform/Utf.h"

namespace {

// The display lines of `text` as the document buffer holds it (two line feeds appended),
// each line the characters from its start up to the next start; the end mark closes the last,
// so it never holds the appended line feed.
std::vector<std::u16string> Lines(const std::u16string& text, int docType, int charsPerLine,
                                  int kinsokuArea) {
  const std::u16string buffer = text + u"\n\n";
  // For "abc" the buffer holds five units and the length is 4: the second line feed lies beyond
  // the length given to the pass.
  const int length = static_cast<int>(text.size()) + 1;
  const linelayout::Rules rules{docType, charsPerLine, kinsokuArea};
  // A null table makes this a counting run, so the vector can be sized before the second run fills
  // it; the two counts must agree or the starts would not fit.
  const int count = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
  std::vector<int> starts(count + 1);
  EXPECT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data()), count);
  // The extra slot ends the last line. "ab\n" has length 4 and starts 0 and 3; the end mark is 3
  // as well, so the second line comes out empty.
  starts[count] = length - 1;
  std::vector<std::u16string> lines;
  // The comparison keeps a negative difference away from substr, which would take it as a huge
  // unsigned count and return the rest of the buffer.
  for (int i = 0; i < count; ++i)
    lines.push_back(starts[i] < starts[i + 1] ? buffer.substr(starts[i], starts[i + 1] - starts[i])
                                              : u"");
  return lines;
}

struct Case {
  // Becomes part of the gtest name, so it must be unique in the list and hold only letters, digits
  // and underscores.
  const char* name;
  std::u16string text;
  int docType;
  // Counted in full-width cells, a half-width character taking half of one. Zero and negative
  // values are allowed and still put at least one character on a line.
  int charsPerLine;
  // At 0 nothing joins a full line; at 1 hanging characters and one line feed may.
  int kinsokuArea;
  // Joined together, these give back the text from the first start on. 《よみ》本文 in type 2 starts at
  // 4, so its four hidden characters appear in no line.
  std::vector<std::u16string> lines;
};

// gtest finds this overload through the namespace of Case and prints the name instead of the
// object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::u16string kTen = u"一二三四五六七八九十";
// Nine cells' worth. One more half-width character leaves only half a cell of ten, which already
// counts as full, so "s" stays and "t" wraps.
const std::u16string kEighteenHalf = u"abcdefghijklmnopqr";

class LineLayoutTest : public testing::TestWithParam<Case> {};

TEST_P(LineLayoutTest, BreaksAsExpected) {
  const Case& c = GetParam();
  const auto lines = Lines(c.text, c.docType, c.charsPerLine, c.kinsokuArea);
  // Brackets make the breaks visible in a failure message; an empty line shows as [].
  std::string shown;
  for (const auto& line : lines) shown += "[" + platform::Utf16ToUtf8(line) + "]";
  EXPECT_EQ(lines, c.lines) << shown;
}

// Two limits are easy to upset here. Hanging stops at eight characters by default: of twenty 。
// after a full line of four, eight join it and twelve go on, four filling the next line and eight
// hanging from it. A type 1 base is measured in characters, not width: at capacity 10, "a" before
// it leaves ten base characters on the full line and it breaks there, while "ab" leaves nine and
// it moves whole.
INSTANTIATE_TEST_SUITE_P(
    Rules, LineLayoutTest,
    testing::Values(
        Case{"EmptyFileIsOneEmptyLine", u"", 0, 10, 0, {u""}},
        Case{"NoFinalLineFeed", u"abc", 0, 10, 0, {u"abc"}},
        Case{"FinalLineFeedMakesEmptyLine", u"ab\n", 0, 10, 0, {u"ab\n", u""}},
        Case{"ZeroCapacityOneCharacterEach", u"漢字\n", 0, 0, 0, {u"漢", u"字", u"\n", u""}},
        Case{"NegativeCapacityHangsWithKinsoku", u"漢。字", 0, -2, 1, {u"漢。", u"字"}},
        Case{"HalfAndFullWidthCapacity",
             u"一二三四五六七八九a十",
             0,
             10,
             0,
             {u"一二三四五六七八九a", u"十"}},
        Case{
            "NineteenHalfWidthFill", kEighteenHalf + u"st", 0, 10, 0, {kEighteenHalf + u"s", u"t"}},
        Case{"HangingRunJoinsFullLine", kTen + u"。」次", 0, 10, 1, {kTen + u"。」", u"次"}},
        Case{"HangingRunUpToItsLimitJoins",
             u"一二三四" + std::u16string(8, u'、') + u"次",
             0,
             4,
             1,
             {u"一二三四" + std::u16string(8, u'、'), u"次"}},
        Case{"HangingRunBeyondItsLimitGoesOnTheNextLines",
             u"一二三四" + std::u16string(20, u'。') + u"次",
             1,
             4,
             1,
             {u"一二三四" + std::u16string(8, u'。'), std::u16string(12, u'。'), u"次"}},
        Case{"NoHangingWithoutKinsokuArea", kTen + u"。」", 0, 10, 0, {kTen, u"。」"}},
        Case{"LineFeedAfterFullLineWithoutKinsoku", kTen + u"\n次", 0, 10, 0, {kTen, u"\n", u"次"}},
        Case{"LineFeedAfterFullLineTakenIn", kTen + u"\n次", 0, 10, 1, {kTen + u"\n", u"次"}},
        Case{"SecondLineFeedStillEmptyLine",
             kTen + u"\n\n次",
             0,
             10,
             1,
             {kTen + u"\n", u"\n", u"次"}},
        Case{"CarriageReturnFillsLine",
             kEighteenHalf + u"\r\n",
             0,
             10,
             0,
             {kEighteenHalf + u"\r", u"\n", u""}},
        Case{"CarriageReturnThenLineFeedTakenIn",
             kEighteenHalf + u"\r\n",
             0,
             10,
             1,
             {kEighteenHalf + u"\r\n", u""}},
        Case{"TanzakuShortBaseMovesWhole",
             u"一二三四五六七八《四文字列》【よみ】後",
             1,
             10,
             0,
             {u"一二三四五六七八", u"《四文字列》【よみ】後"}},
        Case{"TanzakuLongBaseBreaksInside",
             u"《" + kTen + u"十一》【よ】",
             1,
             10,
             0,
             {u"《" + kTen, u"十一》【よ】"}},
        // A base moves whole while the part of it on the full line is shorter than a line;
        // from a line's length on it breaks where the line fills.
        Case{"TanzakuBaseOfOneLineFromMidLineMovesWhole",
             u"一《" + kTen + u"》【よ】次",
             1,
             10,
             0,
             {u"一", u"《" + kTen + u"》【よ】", u"次"}},
        Case{"TanzakuBaseOfOneLineAfterHalfWidthMovesWhole",
             u"a《" + kTen + u"》【よ】次",
             1,
             10,
             0,
             {u"a", u"《" + kTen + u"》【よ】", u"次"}},
        Case{"TanzakuBaseLongerThanALineMovesThenBreaks",
             u"一《" + kTen + u"零》【よ】",
             1,
             10,
             0,
             {u"一", u"《" + kTen, u"零》【よ】"}},
        Case{"TanzakuBaseOneLineLongOnTheFullLineBreaksThere",
             u"a《一二三四五六七八bcd》【よ】",
             1,
             10,
             0,
             {u"a《一二三四五六七八bc", u"d》【よ】"}},
        Case{"TanzakuBaseOneShortOfALineOnTheFullLineMoves",
             u"ab《一二三四五六七八cd》【よ】",
             1,
             10,
             0,
             {u"ab", u"《一二三四五六七八cd》【よ】"}},
        Case{"TanzakuNoBreakBeforeBaseClose",
             u"《" + kTen + u"》【よみ】次",
             1,
             10,
             0,
             {u"《" + kTen + u"》【よみ】", u"次"}},
        Case{"TanzakuReadingWithoutBaseHidden",
             u"【" + kTen + u"】本文",
             1,
             10,
             0,
             {u"【" + kTen + u"】本文"}},
        Case{"TanzakuHiddenLineFeedNeverBreaks",
             u"《字》【よ\nみ】次",
             1,
             10,
             0,
             {u"《字》【よ\nみ】次"}},
        Case{"PlainTextMarkupIsText", u"漢字《かんじ》", 0, 4, 0, {u"漢字《か", u"んじ》"}},
        Case{"AozoraReadingTakesNoRoom", u"漢字《かんじ》です", 2, 5, 0, {u"漢字《かんじ》です"}},
        Case{"AozoraLeadingReadingSkipped", u"《よみ》本文", 2, 10, 0, {u"本文"}},
        Case{"AozoraReadingStaysWithBase",
             kTen + u"《よみ》次",
             2,
             10,
             0,
             {kTen + u"《よみ》", u"次"}},
        Case{"AozoraBarBeforeReadingStopsStartShort",
             kTen + u"｜《よみ》次",
             2,
             10,
             0,
             {kTen + u"｜《よみ", u"》次"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Hostile text of every kind of unit the pass tells apart gives the same table in wide steps as
// a character at a time: full-width runs longer and shorter than a line, readings across line
// feeds, half-width text, pairs and lone halves of surrogates, hanging characters.
TEST(LineLayoutPass, WideStepsGiveTheTableOfOneCharacterAtATime) {
  // Brackets also come singly, so readings may stay unclosed, and the lone halves D842 and DF9F
  // form a valid pair when drawn one after the other.
  const std::u16string pieces[] = {
      u"漢字仮名交じり文",
      u"あ",
      u"一二三四五六七八九十一二三四五六七八九十",
      u"a",
      u"abcdefghij",
      u"ｱｲｳ",
      u"《",
      u"》",
      u"【",
      u"】",
      u"｜",
      u"\n",
      u"\r\n",
      u"、",
      u"。」",
      u"）",
      u"\r",
      u"\U00020B9F",
      u"\xD842",
      u"\xDF9F",
      u"漢\xDF9F字",
      u"《よみ\nがな》",
      u"【るび】",
  };
  // The fixed seed starts every run from the same generator state, so the round number in a
  // failure message can be found again.
  std::mt19937 random(16);
  for (int round = 0; round < 400; ++round) {
    const std::u16string text = testsupport::RandomText(random, pieces, 60);
    const std::u16string buffer = text + u"\n\n";
    const int length = static_cast<int>(text.size()) + 1;
    for (int docType = 0; docType < 3; ++docType)
      for (const int capacity : {-1, 0, 1, 2, 3, 5, 8, 13, 40})
        for (const int kinsoku : {0, 1}) {
          linelayout::Rules rules{docType, capacity, kinsoku};
          // Cycles through 1, 2 and 3, low enough for short runs of hanging characters to pass the
          // limit; round 4 gives 2.
          rules.nMaxHanging = 1 + round % 3;
          // Declared inside the loops so that each combination starts with empty tables.
          linelayout::LineStarts wide, single;
          const int count = linelayout::RunPass(buffer.c_str(), length, rules, wide);
          ASSERT_EQ(linelayout::RunPassByCharacter(buffer.c_str(), length, rules, single), count);
          // Copying by Data and Size compares the stored lengths along with the starts; the first
          // difference ends the test.
          ASSERT_EQ(std::vector<int>(wide.Data(), wide.Data() + wide.Size()),
                    std::vector<int>(single.Data(), single.Data() + single.Size()))
              << "round " << round << " type " << docType << " capacity " << capacity << " kinsoku "
              << kinsoku;
        }
  }
}


// Book-length text, mostly full-width runs and readings as a book has them, with now and then a
// unit the walk over whole lines must leave to the character loop: the two give the same table
// where a reading or a line crosses the walk's windows and blocks of units, and where a reading
// is longer than a window.
TEST(LineLayoutPass, WholeLineWalkGivesTheTableOfOneCharacterAtATime) {
  const std::u16string longReading = u"《" + std::u16string(70, u'よ') + u"》";
  const std::u16string pieces[] = {
      u"大岡越前守の取扱つた事件",
      u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
      u"天一坊《てんいちばう》",
      u"惡事《あくじ》",
      u"｜浪人《らうにん》",
      u"眞實",
      u"漢",
      u"、",
      u"。",
      u"」",
      u"\r\n",
      u"\n",
      longReading,
      u"《",
      u"》",
      u"｜",
      u"abc",
      u"ｱ",
      u"\U00020B9F",
      u"\xDF9F",
      u"\xD842",
      u"《よみ\nがな》",
      // Each side of the edges of half-width and surrogate ranges, and near the markup.
      std::u16string(1, u'\0') + u"\u007F\u0080\u00FF\u0100\uFF60\uFF61\uFF9F\uFFA0\uD7FF\uE000\u3009\u300C\uFF5B\u0A30"
      u"\u5C30\uFF0A",
  };
  std::mt19937 random(26);
  // Common pieces come up most: the first seven are drawn half of the time.
  std::discrete_distribution<int> pick({8, 8, 8, 8, 8, 8, 8, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1,
                                        1, 1, 1, 1, 1});
  for (int round = 0; round < 12; ++round) {
    std::u16string text;
    const int count = 800 + static_cast<int>(random() % 1200);
    for (int k = 0; k < count; ++k) text += pieces[pick(random)];
    const std::u16string buffer = text + u"\n\n";
    const int length = static_cast<int>(text.size()) + 1;
    for (const int docType : {0, 2})
      for (const int capacity : {1, 2, 3, 15, 16, 31, 40, 70})
        for (const int kinsoku : {0, 1}) {
          linelayout::Rules rules{docType, capacity, kinsoku};
          rules.nMaxHanging = 1 + round % 3;
          linelayout::LineStarts wide, single;
          const int lines = linelayout::RunPass(buffer.c_str(), length, rules, wide);
          ASSERT_EQ(linelayout::RunPassByCharacter(buffer.c_str(), length, rules, single), lines);
          ASSERT_EQ(std::vector<int>(wide.Data(), wide.Data() + wide.Size()),
                    std::vector<int>(single.Data(), single.Data() + single.Size()))
              << "round " << round << " type " << docType << " capacity " << capacity << " kinsoku "
              << kinsoku;
        }
  }
}


// The quick test the walk makes after a full line lets through every character that can join it.
TEST(LineLayoutPass, EveryCharacterThatCanJoinAFullLineMayJoin) {
  for (int c = 0; c <= 0xFFFF; ++c) {
    const auto ch = static_cast<char16_t>(c);
    if (charclass::IsHanging(ch) || charclass::IsLowSurrogate(ch) || ch == u'\n') {
      EXPECT_TRUE(charclass::MayJoinFullLine(ch)) << std::hex << c;
    }
  }
}

}  // namespace
