/*
 * Checks how annotated text (notation::kAozoraAnnotated) is broken into display lines, and which
 * per-line data, headings, styled ranges and centred runs come with them. A text goes into a
 * buffer with two line feeds after it; linelayout::RunPass usually counts the rows with a null
 * table first, then fills a table sized from that count along with an aozora::LineData. Layout
 * turns both into Row values for comparison with fixed tables, while other tests read the starts
 * or LineData directly. The random tests have no expected rows: they check that counting and
 * filling agree and that positions stay in order and in range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "layout/AozoraLayout.h"
#include "layout/AozoraNotation.h"
#include "layout/LineLayout.h"
#include "layout/Notation.h"
#include "platform/Utf.h"

namespace {

using aozora::LineInfo;
// Flags are bits in one byte, so a row may carry more than one: the picture case expects kBreak |
// LineInfo::kPicture.
constexpr unsigned char kBreak = LineInfo::kPageBreakBefore;
constexpr unsigned char kEnd = LineInfo::kEndAligned;

// A display line as the views get it: its characters as drawn and its per-line data.
struct Row {
  std::u16string body;
  // A full-width cell is two units, so ２字下げ gives 4. On a far-end row this is the space left
  // before the text: at 10 cells (20 units) 署名 takes 4 and starts at 16, and raised by two cells
  // it starts at 12.
  int indent = 0;  // half-width units
  unsigned char flags = 0;
  // 1 for 大見出し, 2 for 中見出し, 3 for 小見出し and 0 for body text. The 窓 and 同行 forms share these levels:
  // 窓小見出し gives 3 and 同行中見出し gives 2.
  unsigned char heading = 0;
  // Compares all four fields. An expected row written as just {u"甲"} therefore still demands
  // indent 0, no flags and heading 0; leaving a field out of the braces does not exempt it from
  // the check.
  bool operator==(const Row&) const = default;
};

// googletest finds this overload by the argument's type and uses it when a comparison fails. The
// casts to int matter because an unsigned char sent to a stream prints as a character, not as a
// number.
void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << platform::Utf16ToUtf8(r.body) << " " << r.indent << " " << int(r.flags) << " "
      << int(r.heading) << "}";
}

// Puts a whole table on one line for failure messages, each row as its text, indent, flags and
// heading. std::to_string takes the byte fields as int, so they need no cast here.
std::string Show(const std::vector<Row>& rows) {
  std::string shown;
  for (const Row& r : rows)
    shown += "[" + platform::Utf16ToUtf8(r.body) + " " + std::to_string(r.indent) + " " +
             std::to_string(r.flags) + " " + std::to_string(r.heading) + "]";
  return shown;
}

struct Laid {
  std::vector<Row> rows;
  std::vector<aozora::Heading> headings;
};

// Lays `text` out as the document buffer holds it (two line feeds appended), in type 3.
Laid Layout(const std::u16string& text, int charsPerLine, int kinsokuArea) {
  // RunPass is told of the text and the first line feed; the second lies just past `length`. The
  // tests that build their own buffer use the same shape, so positions in the text are the same in
  // all of them.
  const std::u16string buffer = text + u"\n\n";
  const int length = static_cast<int>(text.size()) + 1;
  const linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, kinsokuArea};
  // A null table makes this a counting pass. Its result sizes the table for the pass below, so the
  // two must agree or the second would write past the end of the vector.
  const int count = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
  // One entry more than there are rows, because the filling pass also writes an end mark after the
  // last start.
  std::vector<int> starts(count + 1);
  aozora::LineData data;
  EXPECT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data), count);
  // The end mark as written is `length`, which counts the appended line feed. Moving it back by
  // one makes the last row end where the text itself ends.
  starts[count] = length - 1;
  EXPECT_EQ(int(data.lines.size()), count);
  Laid laid;
  // The EXPECT above does not stop the function when the sizes differ, so the second bound keeps
  // the loop from reading past data.lines.
  for (int i = 0; i < count && i < int(data.lines.size()); ++i) {
    // Equal starts are allowed: an empty row has no characters of its own and begins where its
    // successor does.
    EXPECT_LE(starts[i], starts[i + 1]);
    // The next row's start can lie beyond this row's line end and beyond annotation lines that
    // give no row, so the end of what is drawn is asked of DrawnEnd. DrawnText then leaves out
    // readings and annotations and puts in the 外字 characters, which is the form the expected rows
    // are written in.
    const int end = aozora::DrawnEnd(buffer.c_str(), starts[i], starts[i + 1]);
    const std::u16string body =
        aozora::DrawnText(buffer.c_str() + starts[i], end - starts[i], true);
    const LineInfo& info = data.lines[i];
    laid.rows.push_back(Row{body, info.indent, info.flags, info.heading});
  }
  // Copied out because `data` ends with this function.
  laid.headings = data.headings;
  return laid;
}

// One layout and the rows it must give. charsPerLine counts full-width cells while a row's indent
// counts half-width units, so a line of 10 has 20 units. With kinsokuArea 1 a closing mark may
// hang past the line end; with 0 the line feed after an exactly full line gets an empty row of its
// own, which is why some cases end in {u"", ...}.
struct Case {
  const char* name;
  std::u16string text;
  int charsPerLine;
  int kinsokuArea;
  std::vector<Row> rows;
};

// Makes googletest show the case by its name instead of dumping its fields.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Exactly fills the line of 10 cells used in most cases, so a single further character, or an
// indent of one cell, must push text onto a second row.
const std::u16string kTen = u"一二三四五六七八九十";

class AozoraLayoutTest : public testing::TestWithParam<Case> {};

// Rows are compared whole, so a missing, extra or misplaced row fails as surely as a wrong
// character. Show adds the complete table to the message.
TEST_P(AozoraLayoutTest, GivesTheDisplayLines) {
  const Case& c = GetParam();
  const Laid laid = Layout(c.text, c.charsPerLine, c.kinsokuArea);
  EXPECT_EQ(laid.rows, c.rows) << Show(laid.rows);
}

// Two sums behind the expected rows. ２字下げ on a line of 10 takes 4 of 20 units, leaving room for
// eight characters, so kTen splits into eight and two, both at indent 4. With a line of 4 and
// hanging allowed, at most eight marks hang: of twenty 。 after 一二三四 eight hang on the first row,
// four fill the second and the last eight hang there, so 次 starts the third. An indent wider than
// the line is cut so that one cell remains, hence 18.
INSTANTIATE_TEST_SUITE_P(
    Forms, AozoraLayoutTest,
    testing::Values(
        Case{"PlainLinesAsTypeTwo", u"一\n｜日柄《ひがら》", 10, 0, {{u"一"}, {u"日柄"}}},
        Case{"HiddenAnnotationTakesNoRoom",
             u"一二三四五［＃「五」に傍点］六七八九十甲",
             10,
             0,
             {{kTen}, {u"甲"}}},
        Case{"IndentAllLinesOfTheSourceLine",
             u"［＃２字下げ］" + kTen,
             10,
             0,
             {{u"一二三四五六七八", 4}, {u"九十", 4}}},
        Case{"IndentInKanjiAndFromTheTop",
             u"［＃二字下げ］甲\n［＃天から３字下げ］乙",
             10,
             0,
             {{u"甲", 4}, {u"乙", 6}}},
        Case{"IndentOnlyAtTheLineStart", u"甲［＃２字下げ］乙", 10, 0, {{u"甲乙"}}},
        Case{"IndentWithItsOwnWrap",
             u"［＃１字下げ、折り返して３字下げ］" + kTen,
             10,
             0,
             {{u"一二三四五六七八九", 2}, {u"十", 6}}},
        Case{"WrapIndentOnly",
             u"［＃折り返して２字下げ］" + kTen + u"甲",
             10,
             0,
             {{kTen}, {u"甲", 4}}},
        Case{"BlockIndent",
             u"［＃ここから３字下げ］\n甲\n乙\n［＃ここで字下げ終わり］\n丙",
             10,
             0,
             {{u"甲", 6}, {u"乙", 6}, {u"丙"}}},
        Case{"BlockIndentWithWrap",
             u"［＃ここから１字下げ、折り返して３字下げ］\n" + kTen + u"\n甲",
             10,
             0,
             {{u"一二三四五六七八九", 2}, {u"十", 6}, {u"甲", 2}}},
        Case{"BlockFromTheTopWithWrap",
             u"［＃ここから改行天付き、折り返して２字下げ］\n" + kTen + u"甲",
             10,
             0,
             {{kTen}, {u"甲", 4}}},
        Case{"LineIndentInsideABlock",
             u"［＃ここから３字下げ］\n［＃１字下げ］甲\n乙",
             10,
             0,
             {{u"甲", 2}, {u"乙", 6}}},
        Case{"BlockMeasureShortensItsLines",
             u"［＃ここから４字詰め］\n" + kTen + u"\n［＃ここで字詰め終わり］\n" + kTen + u"甲",
             10,
             0,
             {{u"一二三四"}, {u"五六七八"}, {u"九十"}, {kTen}, {u"甲"}}},
        Case{"BlockMeasureWithAnIndentKeepsTheShorter",
             u"［＃ここから８字下げ］\n［＃ここから４字詰め］\n一二三\n［＃ここで字下げ終わり］\n"
             u"一二三四五六",
             10,
             0,
             {{u"一二", 16}, {u"三", 16}, {u"一二三四"}, {u"五六"}}},
        Case{"BlockMeasureLongerThanTheLineChangesNothing",
             u"［＃ここから４０字詰め］\n" + kTen + u"甲",
             10,
             0,
             {{kTen}, {u"甲"}}},
        // Six to five a step: two steps larger take 2.88 half-cells a character, one smaller
        // 1.66, rounded up over the line.
        Case{"LargerTextTakesMoreRoom",
             u"［＃２段階大きな文字］" + kTen + u"［＃大きな文字終わり］甲",
             10,
             0,
             {{u"一二三四五六"}, {u"七八九十甲"}}},
        Case{"SmallerTextTakesLessRoom",
             u"［＃ここから１段階小さな文字］\n" + kTen + u"甲乙\n［＃ここで小さな文字終わり］\n" + kTen + u"甲",
             10,
             0,
             {{kTen + u"甲"}, {u"乙"}, {kTen}, {u"甲"}}},
        Case{"BackwardSizeOnItsText",
             u"一二三四五六七八［＃「五六七八」は２段階大きな文字］九",
             10,
             0,
             {{u"一二三四五六七八"}, {u"九"}}},
        // A picture on its own line is a display line of its own, on a page of its own; one
        // among text is left out.
        Case{"PictureTakesAPageOfItsOwn",
             u"前\n［＃「説明」の図（fig1.png、横40×縦30）入る］\n後\n甲［＃挿絵（fig2.png、横4×縦3）入る］乙",
             10,
             0,
             {{u"前"}, {u"", 0, kBreak | LineInfo::kPicture}, {u"後", 0, kBreak}, {u"甲乙"}}},
        Case{"BlockWithoutEndRunsToTheBookEnd",
             u"［＃ここから２字下げ］\n甲\n乙",
             10,
             0,
             {{u"甲", 4}, {u"乙", 4}}},
        Case{"EndWithoutStartIgnored",
             u"［＃ここで字下げ終わり］\n甲\n［＃ここで字上げ終わり］\n乙",
             10,
             0,
             {{u"甲"}, {u"乙"}}},
        Case{"IndentLargerThanTheLineLeavesOneCell",
             u"［＃１００字下げ］甲乙",
             10,
             0,
             {{u"甲", 18}, {u"乙", 18}, {u"", 18}}},
        Case{"HugeIndentStillHangs",
             u"［＃９９９９９９９９字下げ］甲。乙",
             10,
             1,
             {{u"甲。", 18}, {u"乙", 18}}},
        Case{"ToTheFarEnd", u"［＃地付き］署名", 10, 0, {{u"署名", 16, kEnd}}},
        Case{"RaisedFromTheFarEnd", u"［＃地から２字上げ］署名", 10, 0, {{u"署名", 12, kEnd}}},
        Case{"RaisedHalfWidthText", u"［＃地付き］abc", 10, 0, {{u"abc", 17, kEnd}}},
        Case{"RaisedLineWraps",
             u"［＃地から２字上げ］" + kTen,
             10,
             0,
             {{u"一二三四五六七八", 0, kEnd}, {u"九十", 12, kEnd}}},
        Case{"HangingAtTheShortenedEnd",
             u"［＃地から２字上げ］一二三四五六七八。甲",
             10,
             1,
             {{u"一二三四五六七八。", 0, kEnd}, {u"甲", 14, kEnd}}},
        Case{"HangingAtTheIndentedEnd",
             u"［＃２字下げ］一二三四五六七八」甲",
             10,
             1,
             {{u"一二三四五六七八」", 4}, {u"甲", 4}}},
        Case{"HangingRunUpToItsLimitJoins",
             u"一二三四" + std::u16string(8, u'、') + u"次",
             4,
             1,
             {{u"一二三四" + std::u16string(8, u'、')}, {u"次"}}},
        Case{"HangingRunBeyondItsLimitGoesOnTheNextLines",
             u"一二三四" + std::u16string(20, u'。') + u"次",
             4,
             1,
             {{u"一二三四" + std::u16string(8, u'。')},
              {std::u16string(4, u'。') + std::u16string(8, u'。')},
              {u"次"}}},
        Case{"RaiseLargerThanTheLine",
             u"［＃地から５０字上げ］甲",
             10,
             0,
             {{u"甲", 0, kEnd}, {u"", 2, kEnd}}},
        // A 割り注 takes half its characters' room, its part on each display line split anew.
        Case{"SplitNoteRunsOverTwoLines",
             u"一二［＃割り注］あいうえおかきくけこさし［＃割り注終わり］三",
             4,
             0,
             {{u"一二あいうえおかきく"}, {u"けこさし三"}}},
        // Larger note text takes its room at its size: two steps fit two to a half here.
        Case{"SizedSplitNoteTakesTheRoomOfItsSize",
             u"一二［＃割り注］［＃２段階大きな文字］あいうえおかきく［＃大きな文字終わり］"
             u"［＃割り注終わり］三",
             4,
             0,
             {{u"一二あいうえ"}, {u"おかきく三"}}},
        Case{"SplitNoteNeverClosedEndsWithItsLine",
             u"［＃割り注］あいうえおかきく\n一二三四五",
             4,
             0,
             {{u"あいうえおかきく"}, {u"一二三四"}, {u"五"}}},
        Case{"SplitNoteInsideANoteIsPartOfIt",
             u"［＃割り注］あい［＃割り注］うえ［＃割り注終わり］おか［＃割り注終わり］一二三四",
             4,
             0,
             {{u"あいうえおか一二"}, {u"三四"}}},
        Case{"SplitNoteOverAPageBreak",
             u"一［＃割り注］あいう［＃改ページ］えお［＃割り注終わり］二",
             4,
             0,
             {{u"一あいう"}, {u"えお二", 0, kBreak}}},
        Case{"FarEndAfterTextStartsItsOwnLine",
             u"拝啓［＃地付き］敬具",
             10,
             0,
             {{u"拝啓"}, {u"敬具", 16, kEnd}}},
        Case{"FarEndAtTheLineEndChangesNothing", u"拝啓［＃地付き］", 10, 0, {{u"拝啓"}}},
        Case{"BlockToTheFarEnd",
             u"［＃ここから地付き］\n甲\n［＃ここで地付き終わり］\n乙",
             10,
             0,
             {{u"甲", 18, kEnd}, {u"乙"}}},
        Case{"BlockRaised",
             u"［＃ここから地から１字上げ］\n甲\n乙\n［＃ここで字上げ終わり］\n丙",
             10,
             0,
             {{u"甲", 16, kEnd}, {u"乙", 16, kEnd}, {u"丙"}}},
        Case{"PageBreakOnItsOwnLine",
             u"甲\n［＃改ページ］\n乙",
             10,
             0,
             {{u"甲"}, {u"乙", 0, kBreak}}},
        Case{"PageBreakKinds",
             u"甲\n［＃改丁］\n乙\n［＃改段］\n丙\n［＃改見開き］\n丁",
             10,
             0,
             {{u"甲"}, {u"乙", 0, kBreak}, {u"丙", 0, kBreak}, {u"丁", 0, kBreak}}},
        Case{"PageBreakMidLine", u"甲［＃改ページ］乙", 10, 0, {{u"甲"}, {u"乙", 0, kBreak}}},
        Case{
            "PageBreakAtTheLineEnd", u"甲［＃改ページ］\n乙", 10, 0, {{u"甲"}, {u"乙", 0, kBreak}}},
        Case{"PageBreakAtTheLineStart",
             u"甲\n［＃改ページ］乙",
             10,
             0,
             {{u"甲"}, {u"乙", 0, kBreak}}},
        Case{"PageBreakBeforeTheFirstLineIsNone", u"［＃改ページ］\n甲", 10, 0, {{u"甲"}}},
        Case{"PageBreakAndIndentTogether",
             u"甲\n［＃改ページ］\n［＃２字下げ］乙",
             10,
             0,
             {{u"甲"}, {u"乙", 4, kBreak}}},
        Case{"BackwardHeading",
             u"第一章［＃「第一章」は中見出し］\n本文",
             10,
             0,
             {{u"第一章", 0, 0, 2}, {u"本文"}}},
        Case{"IndentedHeading",
             u"［＃３字下げ］序［＃「序」は大見出し］",
             10,
             0,
             {{u"序", 6, 0, 1}}},
        Case{"HeadingOverTwoLines",
             u"一二三四五六七八九十甲［＃「一二三四五六七八九十甲」は小見出し］",
             10,
             0,
             {{kTen, 0, 0, 3}, {u"甲", 0, 0, 3}}},
        Case{"StartAndEndHeading",
             u"［＃中見出し］序［＃中見出し終わり］\n本文",
             10,
             0,
             {{u"序", 0, 0, 2}, {u"本文"}}},
        Case{"BlockHeading",
             u"［＃ここから大見出し］\n上\n［＃ここで大見出し終わり］\n下",
             10,
             0,
             {{u"上", 0, 0, 1}, {u"下"}}},
        Case{"WindowAndSameLineHeadings",
             u"窓［＃「窓」は窓小見出し］\n［＃同行中見出し］同［＃同行中見出し終わり］本文",
             10,
             0,
             {{u"窓", 0, 0, 3}, {u"同本文", 0, 0, 2}}},
        Case{"OnlyAnnotationsGiveNoLine",
             u"甲\n［＃「甲」はママ］［＃ここから２字下げ］\r\n［＃ここで字下げ終わり］\n乙",
             10,
             0,
             {{u"甲"}, {u"乙"}}},
        Case{"BookOfNothingButAnnotations",
             u"［＃改ページ］\n［＃ここから２字下げ］\n［＃注］",
             10,
             0,
             {{u"", 4}}},
        Case{"UnclosedAnnotationIsBodyText",
             u"甲［＃注\n［＃２字下げ］乙",
             10,
             0,
             {{u"甲［＃注"}, {u"乙", 4}}},
        Case{"AnnotationInsideAReading", u"漢《かん［＃注》字\n次", 10, 0, {{u"漢字"}, {u"次"}}},
        Case{"UnclosedReadingIsText",
             u"甲《こう\n乙\n丙《へい",
             10,
             0,
             {{u"甲《こう"}, {u"乙"}, {u"丙《へい"}}},
        Case{"UnclosedReadingAtALineStartIsText", u"一二三四五六七八九十《あ", 10, 0,
             {{kTen}, {u"《あ"}}},
        Case{"AnnotationAfterAFullLineStaysOnIt",
             kTen + u"［＃「十」に傍点］\n次",
             10,
             1,
             {{kTen}, {u"次"}}},
        Case{"GaijiIsOneCell",
             u"※［＃「口＋愛」、第3水準1-15-23］" + kTen,
             10,
             0,
             {{u"\u566F一二三四五六七八九"}, {u"十"}}},
        Case{"GaijiBeyondTheBasicPlaneIsOneCell",
             u"※［＃「やまいだれ＋仙」、U+2C3E3、360-1］" + kTen,
             10,
             0,
             {{u"\U0002C3E3一二三四五六七八九"}, {u"十"}}},
        Case{"GaijiWithoutCode", u"※［＃「ユの下に鴉」、169-5］", 10, 0, {{u"〓"}}},
        Case{"LegendHidden",
             u"題\n著者\n\n----------\n【テキスト中に現れる記号について】\n\n《》：ルビ\n（例）［＃"
             u"改ページ］\n----------\n本文",
             10,
             0,
             {{u"題"}, {u"著者"}, {u""}, {u"本文"}}},
        Case{"LoneCarriageReturnsEndLines",
             u"［＃２字下げ］甲\r［＃改ページ］\r乙\r\n丙",
             10,
             1,
             {{u"甲", 4}, {u"乙", 0, kBreak}, {u"丙"}}},
        Case{
            "ZeroCapacityIgnoresIndents", u"［＃２字下げ］甲乙", 0, 0, {{u"甲"}, {u"乙"}, {u""}}}));

// ページの左右中央 holds from its annotation to the next page break (or the book's end); the
// lines keep their table.
TEST(AozoraLayout, CentredPagesRunToTheNextPageBreak) {
  // Covers three ways for a centred run to lie: between two page breaks on lines of their own,
  // opened and closed inside one source line, and left open until the book ends. 甲, 本文 and 後 stand
  // outside the runs.
  const std::u16string text =
      u"甲\n［＃改ページ］\n［＃ページの左右中央］\n題\n副題\n［＃改ページ］\n本文\n"
      u"［＃ページの左右中央］終わり［＃改ページ］後\n［＃ページの左右中央］\n奥付";
  const std::u16string buffer = text + u"\n\n";
  const linelayout::Rules rules{notation::kAozoraAnnotated, 10, 0};
  aozora::LineData data;
  // Per-line data can be had without a table of starts: the starts pointer is null here, yet
  // `data` is filled.
  const int count = linelayout::RunPass(buffer.c_str(), int(text.size()) + 1, rules, nullptr, &data);
  ASSERT_EQ(count, 7);  // 甲 題 副題 本文 終わり 後 奥付
  // Ranges are half-open in row numbers. 題 and 副題 are rows 1 and 2, giving {1, 3}; 終わり is row 4,
  // giving {4, 5}; 奥付 is the last row, so its run closes at the row count, 7.
  const std::vector<std::pair<int, int>> want = {{1, 3}, {4, 5}, {6, 7}};
  std::vector<std::pair<int, int>> got;
  for (const aozora::Range& r : data.centred) got.push_back({r.begin, r.end});
  EXPECT_EQ(got, want);
  struct Case {
    int line, limit, centred;
  };
  // CentredLinesFrom counts the centred rows from `line` to the end of its run, up to `limit`.
  // From row 1 that is 2, from row 2 it is 1, and with a limit of 1 row 1 gives 1 as well. A row
  // outside a run, a row past the last one and a negative limit all give 0.
  for (const Case c : {Case{0, 10, 0}, Case{1, 10, 2}, Case{2, 10, 1}, Case{1, 1, 1}, Case{3, 10, 0},
                       Case{6, 10, 1}, Case{7, 10, 0}, Case{1, -1, 0}})
    EXPECT_EQ(aozora::CentredLinesFrom(data, c.line, c.limit), c.centred) << c.line << " " << c.limit;
}

// A heading's line is its row in the table, so annotation-only lines do not count: 題, 第一 and 本文
// are rows 0 to 2, and the heading after the page break is row 3. Its text is as drawn, with the
// reading gone and the 外字 composed. A heading that is never closed is still listed, with the text
// that follows it.
TEST(AozoraLayout, HeadingsListedWithLevelLineAndText) {
  const Laid laid = Layout(
      u"題\n［＃５字下げ］第一［＃「第一」は大見出し］\n本文\n［＃改ページ］\n"
      u"［＃ここから中見出し］\n｜日柄《ひがら》※［＃「口＋愛」、第3水準1-15-"
      u"23］\n［＃ここで中見出し終わり］\n"
      u"［＃小見出し］終［＃小見出し終わり］\n［＃窓中見出し］閉じない",
      10, 0);
  struct Expected {
    int level;
    int line;
    std::u16string text;
  };
  const Expected expected[] = {
      {1, 1, u"第一"}, {2, 3, u"日柄\u566F"}, {3, 4, u"終"}, {2, 5, u"閉じない"}};
  // An ASSERT, since the loop below indexes laid.headings by the expected count.
  ASSERT_EQ(laid.headings.size(), std::size(expected)) << Show(laid.rows);
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(laid.headings[k].level, expected[k].level);
    EXPECT_EQ(laid.headings[k].line, expected[k].line);
    EXPECT_EQ(laid.headings[k].text, expected[k].text);
  }
}

// The quoted text is matched even though the body has an annotation between 柄 and を that the
// quotation lacks. The heading begins at 日, one past the ｜ that opens the reading's base, so that
// mark is not part of the heading's range. The line is wide enough here to keep everything on one
// row.
TEST(AozoraLayout, BackwardHeadingStartsWhereItsTextStarts) {
  const std::u16string text =
      u"前置き。｜日柄《ひがら》［＃注］を［＃「日柄《ひがら》を」は中見出し］";
  const Laid laid = Layout(text, 40, 0);
  ASSERT_EQ(laid.headings.size(), 1u);
  EXPECT_EQ(laid.headings[0].begin, int(text.find(u'｜')) + 1);
  EXPECT_EQ(laid.headings[0].text, u"日柄を");
}

// Each annotation is 30008 UTF-16 units long. The first stands between two characters, which must
// still join as 前後 on one row; the second has a line to itself and must give no row at all.
TEST(AozoraLayout, AnnotationsTensOfKilobytesLong) {
  const std::u16string huge = u"［＃「" + std::u16string(30000, u'あ') + u"」に傍点］";
  const Laid laid = Layout(u"前" + huge + u"後\n" + huge + u"\n次", 10, 0);
  const std::vector<Row> expected = {{u"前後"}, {u"次"}};
  EXPECT_EQ(laid.rows, expected) << Show(laid.rows);
}

// 2000 openings make 4000 characters, fewer than the 5000 cells of the line, so all of them must
// come back unchanged on a single row.
TEST(AozoraLayout, ManyUnclosedAnnotationsAreText) {
  std::u16string text;
  for (int k = 0; k < 2000; ++k) text += u"［＃";
  const Laid laid = Layout(text, 5000, 0);
  ASSERT_EQ(laid.rows.size(), 1u);
  EXPECT_EQ(laid.rows[0].body, text);
}

// Books made of random pieces of markup, broken or not: the table always covers the text in
// order, both passes agree, the per-line data matches the table, and headings name real lines.
TEST(AozoraLayout, RandomMarkupKeepsTheTableWhole) {
  // Whole annotations, halves of them and bare brackets are mixed, so that joining pieces gives
  // both valid and broken markup. Both carriage return and line feed appear, alone and together,
  // since each of them ends a line.
  const std::u16string pieces[] = {u"［＃",
                                   u"］",
                                   u"［",
                                   u"《",
                                   u"》",
                                   u"｜",
                                   u"\n",
                                   u"\r",
                                   u"\r\n",
                                   u"※",
                                   u"「",
                                   u"」",
                                   u"甲",
                                   u"a",
                                   u"。",
                                   u"改ページ",
                                   u"ここから２字下げ",
                                   u"ここで字下げ終わり",
                                   u"地付き",
                                   u"地から３字上げ",
                                   u"中見出し",
                                   u"終わり",
                                   u"「甲」は大見出し",
                                   u"２字下げ",
                                   u"ここから",
                                   u"ここで",
                                   u"、折り返して１字下げ",
                                   u"第3水準1-15-23",
                                   u"U+2C3E3",
                                   u"----------",
                                   u"【テキスト中に現れる記号について】",
                                   u"９９９字下げ"};
  // A fixed seed repeats the same number sequence on each run, so a failing book comes up again;
  // the trace below prints its text with the line width and kinsoku setting.
  std::mt19937 random(13);
  for (int book = 0; book < 3000; ++book) {
    const std::u16string text = testsupport::RandomText(random, pieces, 40);
    const std::u16string buffer = text + u"\n\n";
    const int length = int(text.size()) + 1;
    // 0 is a line with no room, where indents are ignored and rows still have to advance; 1 and 3
    // force breaks in the middle of runs and indents; 10 is the width of the fixed cases.
    for (int charsPerLine : {0, 1, 3, 10}) {
      for (int kinsoku = 0; kinsoku < 2; ++kinsoku) {
        SCOPED_TRACE(testing::Message()
                     << platform::Utf16ToUtf8(text) << " " << charsPerLine << " " << kinsoku);
        const linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, kinsoku};
        const int lines = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
        // Even an empty book, or one holding nothing but annotations, has one row.
        ASSERT_GE(lines, 1);
        std::vector<int> starts(lines + 1);
        aozora::LineData data;
        ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data), lines);
        ASSERT_EQ(int(data.lines.size()), lines);
        // Replaces the end mark with the end of the text, as Layout does, so that the loop can
        // compare the last row with it too.
        starts[lines] = length - 1;
        for (int i = 0; i < lines; ++i) {
          ASSERT_LE(starts[i], starts[i + 1]) << "line " << i;
          ASSERT_GE(data.lines[i].indent, 0) << "line " << i;
        }
        // A heading must name an existing row. Its range may be empty, as when it is opened and
        // closed with nothing between, but it may not run backwards.
        for (const aozora::Heading& h : data.headings) {
          ASSERT_GE(h.line, 0);
          ASSERT_LT(h.line, lines);
          ASSERT_LE(h.begin, h.end);
        }
      }
    }
  }
}

// 100000 pairs are 200000 characters, which at 20 a row make exactly 10000 rows of ten pairs. The
// last row is exactly full, and with a kinsoku area of 1 no empty row follows it. Searching from
// each opening to the end of the text for its ］ would take some 10^10 steps, so the length also
// shows whether unclosed annotations stay cheap to lay out.
TEST(AozoraLayout, LongLineOfUnclosedAnnotationsIsText) {
  std::u16string pair = u"［＃";
  std::u16string text;
  for (int k = 0; k < 100000; ++k) text += pair;
  const Laid laid = Layout(text, 20, 1);
  ASSERT_EQ(laid.rows.size(), 10000u);
  std::u16string line;
  for (int k = 0; k < 10; ++k) line += pair;
  EXPECT_EQ(laid.rows.front().body, line);
  EXPECT_EQ(laid.rows.back().body, line);
}

}  // namespace

// The display lines' starts of `text` (buffered as Layout does) in one direction.
std::vector<int> StartsIn(const std::u16string& text, int charsPerLine, bool vertical) {
  const std::u16string buffer = text + u"\n\n";
  const int length = static_cast<int>(text.size()) + 1;
  linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, 1};
  rules.bVertical = vertical;
  std::vector<int> starts(length + 1);
  const int count = linelayout::RunPass(buffer.c_str(), length, rules, starts.data());
  // Cuts off the end mark and the unused entries, leaving one start a row.
  starts.resize(count);
  return starts;
}

// In vertical writing the three units ／″＼ take two cells, so with 五 they just fill a line of 3; in
// horizontal writing they take three and 五 starts a new row at 3. When ／ fills the last cell, the
// ″ still stays with it in vertical writing, so the next row starts at ＼, unit 4, where horizontal
// writing breaks before the ″ at 3.
TEST(AozoraLayout, VoicedRepeatMarkTakesTwoCellsInVerticalWriting) {
  struct Case {
    std::u16string text;
    int charsPerLine;
    std::vector<int> vertical;
    std::vector<int> horizontal;
  };
  const Case cases[] = {
      {u"／″＼五", 3, {0}, {0, 3}},
      {u"一二／″＼", 3, {0, 4}, {0, 3}},  // the ″ stays with its ／ on a full line
      {u"／＼五", 3, {0}, {0}},
      {u"″＼五", 2, {0, 2}, {0, 2}},  // no ／: the ″ is a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(StartsIn(c.text, c.charsPerLine, true), c.vertical);
    EXPECT_EQ(StartsIn(c.text, c.charsPerLine, false), c.horizontal);
  }
}

// The styled text the layout finds, each as drawn.
TEST(AozoraLayout, StyledTextInEachForm) {
  using Found = std::vector<std::pair<aozora::Style, std::u16string>>;
  // Emphasis and split notes end differently when left open: a 傍線 without its end runs on over
  // line ends to the end of the book, while a 割り注 stops at the end of its source line. A note
  // opened inside another adds no range of its own; the outer one covers both and ends at the
  // second end mark. A style that spans rows or a page break stays one range, and an empty note
  // gives none.
  struct Case {
    const char* name;
    std::u16string text;
    Found styled;
  };
  const Case cases[] = {
      {"Backward", u"たいあれ［＃「あれ」に傍点］が", {{aozora::kSesame, u"あれ"}}},
      {"BackwardTakesTheNearest",
       u"あれとあれ［＃「あれ」に丸傍点］",
       {{aozora::kBlackCircle, u"あれ"}}},
      {"BackwardOverRuby",
       u"日柄《ひがら》を［＃「日柄《ひがら》を」に傍線］",
       {{aozora::kSideLine, u"日柄を"}}},
      {"BackwardNotFound", u"ここにない［＃「あれ」に傍点］あれ", {}},
      {"BackwardNotOnTheLineBefore", u"あれ\n［＃「あれ」に傍点］", {}},
      {"StartAndEnd", u"前［＃傍点］強く［＃傍点終わり］後", {{aozora::kSesame, u"強く"}}},
      {"StartAndEndOverALineBreak",
       u"一二三［＃波線］四五六七八九十甲乙［＃波線終わり］",
       {{aozora::kWavyLine, u"四五六七八九十甲乙"}}},
      {"OverAPageBreak",
       u"［＃ばつ傍点］甲\n［＃改ページ］\n乙［＃ばつ傍点終わり］",
       {{aozora::kSaltire, u"甲乙"}}},
      {"Block",
       u"［＃ここから白ゴマ傍点］\n甲\n乙\n［＃ここで白ゴマ傍点終わり］\n丙",
       {{aozora::kWhiteSesame, u"甲乙"}}},
      {"Bold",
       u"太［＃「太」は太字］と［＃太字］濃く［＃太字終わり］",
       {{aozora::kBold, u"太"}, {aozora::kBold, u"濃く"}}},
      {"EndWithoutStart", u"甲［＃傍点終わり］", {}},
      {"StartWithoutEndRunsToTheEnd", u"甲［＃傍線］乙\n丙", {{aozora::kSideLine, u"乙丙"}}},
      // Only the reading is marked: no body character, nothing drawn.
      {"InsideAReading", u"漢字《か［＃「か」に傍点］んじ》", {{aozora::kSesame, u"か"}}},
      {"SplitNote",
       u"甲［＃割り注］注の《ちゅうの》文［＃割り注終わり］乙",
       {{aozora::kSplitNote, u"注の文"}}},
      {"SplitNoteInsideANote",
       u"［＃割り注］外［＃割り注］内［＃割り注終わり］外［＃割り注終わり］乙",
       {{aozora::kSplitNote, u"外内外"}}},
      {"SplitNoteNeverClosed", u"［＃割り注］注\r\n乙", {{aozora::kSplitNote, u"注"}}},
      {"SplitNoteOnALineOfItsOwn", u"［＃割り注］\n乙", {}},
      {"SplitNoteEmpty", u"甲［＃割り注］［＃割り注終わり］乙［＃割り注終わり］", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string buffer = c.text + u"\n\n";
    const int length = static_cast<int>(c.text.size()) + 1;
    const linelayout::Rules rules{notation::kAozoraAnnotated, 10, 1};
    // Sized for the largest number of rows rather than from a counting pass; this test looks at
    // the styled ranges and ignores the starts.
    std::vector<int> starts(length + 1);
    aozora::LineData data;
    linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data);
    Found found;
    for (const aozora::Styled& s : data.styled) {
      ASSERT_LE(s.begin, s.end);
      // DrawnText is handed just the range, so markup before it is unknown to it. In the
      // InsideAReading case it does not see the 《 in front and returns か as ordinary text.
      found.push_back(
          {s.style, aozora::DrawnText(buffer.c_str() + s.begin, s.end - s.begin, true)});
    }
    EXPECT_EQ(found, c.styled);
  }
}

TEST(AozoraLayout, UprightTextTakesOneCellInVerticalWriting) {
  // Twenty half-width digits fill ten cells, which with 一 make exactly 11.
  const std::u16string twenty(20, u'9');
  struct Case {
    std::u16string text;
    int charsPerLine;
    std::vector<int> vertical;  // display line starts
    std::vector<int> horizontal;
  };
  // First case: upright, １２ is one cell, so 一, 二, the pair and 三 fill a line of 4. Written out,
  // the digits fill it, and 三 goes to the next row at unit 15, after the eleven units of the
  // annotation at 4 to 14. For the twenty digits the row ends once less than a full cell is left:
  // 一 and nineteen digits take 21 of 22 units, so the last digit, at 26, starts a new row.
  const Case cases[] = {
      {u"一二１２［＃「１２」は縦中横］三", 4, {0}, {0, 15}},
      {u"一二［＃縦中横］１２３［＃縦中横終わり］三四", 5, {0}, {0, 20}},
      // Not all on one display line: as written.
      {u"一二三１２［＃「１２」は縦中横］", 4, {0, 4}, {0, 4}},
      // Too long for a cell, and unclosed: as written.
      {u"一［＃縦中横］" + twenty + u"［＃縦中横終わり］", 11, {0, 26}, {0, 26}},
      {u"［＃縦中横］一二三四五", 2, {0, 8, 10}, {0, 8, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(StartsIn(c.text, c.charsPerLine, true), c.vertical);
    EXPECT_EQ(StartsIn(c.text, c.charsPerLine, false), c.horizontal);
  }
}

// The automatic 縦中横: in vertical writing every run of exactly two half-width digits is one
// upright cell, taken onto a line whole; longer runs, single digits, full-width digits, digits
// in a reading and horizontal writing stay as written.
TEST(AozoraLayout, TwoDigitRunsStandUprightWithTheSetting) {
  // For 一二三12 on a line of 4, the text up to the 1 takes 7 of 8 units; half a cell is left, which
  // is not enough, so the 2 starts a row at 4. With the setting on the pair is one cell and
  // everything fits. In 漢《12》12 just the digits outside the reading, at unit 5, are set upright.
  struct Case {
    std::u16string text;
    int charsPerLine;
    std::vector<int> startsOff;  // display line starts in vertical writing
    std::vector<int> startsOn;
    std::vector<int> upright;  // where each upright run starts, with the setting on
  };
  const Case cases[] = {
      {u"一二三12", 4, {0, 4}, {0}, {3}},        {u"一二三123", 4, {0, 4}, {0, 4}, {}},
      {u"一二三1あ", 4, {0, 4}, {0, 4}, {}},     {u"一二三１２", 4, {0, 4}, {0, 4}, {}},
      {u"12と34、5と678", 10, {0}, {0}, {0, 3}}, {u"漢《12》12", 4, {0}, {0}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const std::u16string buffer = c.text + u"\n\n";
    const int length = static_cast<int>(c.text.size()) + 1;
    // All four combinations run, because the setting must have no effect in horizontal writing:
    // the rows then equal startsOff whether it is on or off.
    for (const bool vertical : {true, false}) {
      for (const bool on : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << (vertical ? "vertical" : "horizontal") << " " << (on ? "on" : "off"));
        linelayout::Rules rules{notation::kAozoraAnnotated, c.charsPerLine, 1};
        rules.bVertical = vertical;
        rules.bAutoTateChuYoko = on;
        std::vector<int> starts(length + 1);
        aozora::LineData data;
        const int count = linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data);
        EXPECT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, nullptr), count);
        starts.resize(count);
        // Automatic pairs are reported in uprightDigits, by the position of their first digit, and
        // not as styled ranges.
        EXPECT_TRUE(data.styled.empty());
        const bool automatic = vertical && on;
        EXPECT_EQ(starts, automatic ? c.startsOn : c.startsOff);
        EXPECT_EQ(data.uprightDigits, automatic ? c.upright : std::vector<int>{});
      }
    }
  }
}


// With the body at 16, 大見出し at 24 and 中見出し at 20, a heading line holds no more characters
// than fit at the heading's size: ten cells hold six of 大 and eight of 中. 小見出し stays at the
// body size, and so does every heading when no larger size is given.
TEST(AozoraLayout, LargerHeadingsTakeTheirRoomOnTheLine) {
  // The starts follow from the room in pixels, 10 cells of 16, or 160. At 24 six characters take
  // 144 and a seventh would not fit, so after the seven units of ［＃大見出し］ the second row starts at
  // 13. In HeadingThenBody four characters at 24 take 96, leaving 64 for four of the body, so 九 at
  // 22 begins the next row. A backward heading whose quoted text is not found applies to the whole
  // line.
  struct Case {
    const char* name;
    std::u16string text;
    int sizes[2];
    std::vector<int> starts;
  };
  const std::u16string ten = kTen;
  const Case cases[] = {
      {"Large", u"［＃大見出し］" + ten + u"［＃大見出し終わり］", {24, 20}, {0, 13}},
      {"Middle", u"［＃中見出し］" + ten + u"［＃中見出し終わり］", {24, 20}, {0, 15}},
      {"Backward", ten + u"［＃「" + ten + u"」は大見出し］", {24, 20}, {0, 6}},
      {"BackwardNotFoundTakesTheLine", ten + u"［＃「無い」は大見出し］", {24, 20}, {0, 6}},
      {"HeadingThenBody", u"一二三四［＃「一二三四」は大見出し］五六七八九", {24, 20}, {0, 22}},
      {"Small", u"［＃小見出し］" + ten + u"［＃小見出し終わり］", {24, 20}, {0}},
      {"AtTheBodySize", u"［＃大見出し］" + ten + u"［＃大見出し終わり］", {0, 0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string buffer = c.text + u"\n\n";
    const int length = static_cast<int>(c.text.size()) + 1;
    linelayout::Rules rules{notation::kAozoraAnnotated, 10, 1};
    // Heading sizes are measured against this body size. A heading size of 0 means no larger size
    // is given, and the heading then takes the room of body text.
    rules.nFontSize = 16;
    rules.nHeadingSize[0] = c.sizes[0];
    rules.nHeadingSize[1] = c.sizes[1];
    const int count = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
    std::vector<int> starts(count + 1);
    aozora::LineData data;
    ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data), count);
    starts.resize(count);
    EXPECT_EQ(starts, c.starts);
  }
}

// 行取り: a line whose larger text and readings need more than its slot (body 16, readings 9
// beside it, lines `pitch` apart) takes blank slots before it, each starting where the line does
// and holding nothing; a page break before the line goes before them; the headings and centred
// runs name the lines where they now stand; a pitch of 0 takes none.
TEST(AozoraLayout, LargerTextTakesBlankLineSlotsBeforeIt) {
  // A blank slot shows as a start repeated by the row after it: {0, 2, 2, 26, 28} is 甲, a blank
  // slot and 大, both at 2, then 乙 and the end mark. The end mark is the length passed to RunPass,
  // one more than the text. Where a page break comes before a slot, the slot carries the flag and
  // the enlarged row does not, so that the two are not parted by the page.
  struct Case {
    const char* name;
    std::u16string text;
    int pitch;
    std::vector<int> starts;            // one a display line, the end mark after
    std::vector<unsigned char> breaks;  // kPageBreakBefore, one a line
  };
  constexpr unsigned char B = aozora::LineInfo::kPageBreakBefore;
  const Case cases[] = {
      {"OneStepAtTheFirstRunPitch", u"甲\n［＃１段階大きな文字］大［＃大きな文字終わり］\n乙", 24,
       {0, 2, 2, 26, 28}, {0, 0, 0, 0}},
      // Four steps (33) at 16 + 9 within two pitches of 20.
      {"FourSteps", u"甲\n大［＃「大」は４段階大きな文字］", 20, {0, 2, 2, 19}, {0, 0, 0}},
      // A wide spacing holds the larger text and its readings in its own slot.
      {"RoomInTheSpacing", u"甲\n［＃１段階大きな文字］大［＃大きな文字終わり］\n乙", 36,
       {0, 2, 26, 28}, {0, 0, 0}},
      {"SmallerTextTakesNone", u"甲\n小［＃「小」は２段階小さな文字］", 24, {0, 2, 19}, {0, 0}},
      {"NoPitchNoSlots", u"甲\n大［＃「大」は４段階大きな文字］", 0, {0, 2, 19}, {0, 0}},
      {"PageBreakGoesBeforeTheSlots", u"甲\n［＃改ページ］\n大［＃「大」は１段階大きな文字］", 24,
       {0, 10, 10, 27}, {0, B, 0}},
      // Each display line of a larger block takes its own; the block's end stays a line.
      {"EveryLineOfABlock",
       u"［＃ここから１段階大きな文字］\n一二三四五六七八九十一二\n［＃ここで大きな文字終わり］", 24,
       {16, 16, 24, 24, 29, 44}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string buffer = c.text + u"\n\n";
    const int length = static_cast<int>(c.text.size()) + 1;
    linelayout::Rules rules{notation::kAozoraAnnotated, 10, 1};
    rules.nFontSize = 16;
    rules.nPitch = c.pitch;
    rules.nRubyRoom = 9;
    // The counting pass has to include the blank slots as well, since the table below is sized
    // from it.
    const int count = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
    std::vector<int> starts(count + 1);
    aozora::LineData data;
    ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data), count);
    EXPECT_EQ(starts, c.starts);
    std::vector<unsigned char> breaks;
    for (const aozora::LineInfo& info : data.lines) breaks.push_back(info.flags & B);
    EXPECT_EQ(breaks, c.breaks);
    // The growing table lays out the same.
    linelayout::LineStarts grown;
    // Uses the overload that grows its table as it goes. That table, too, holds the end mark after
    // the last start, so it can be compared with the same expected values.
    EXPECT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, grown, nullptr), count);
    EXPECT_EQ(std::vector<int>(grown.Data(), grown.Data() + grown.Size()), c.starts);
  }
  // Headings and centred runs move with the lines they name.
  const std::u16string text =
      u"［＃ページの左右中央］\n大［＃「大」は１段階大きな文字］\n［＃大見出し］題［＃大見出し終わり］\n"
      u"［＃改ページ］\n後";
  const std::u16string buffer = text + u"\n\n";
  linelayout::Rules rules{notation::kAozoraAnnotated, 10, 1};
  rules.nFontSize = 16;
  rules.nPitch = 24;
  rules.nRubyRoom = 9;
  aozora::LineData data;
  // The four rows are the blank slot, 大, 題 and 後. The slot belongs to the centred run, which
  // therefore covers rows 0 to 3, and it moves the heading from row 1 to row 2. 題 takes no slot of
  // its own, since no larger heading size is set.
  ASSERT_EQ(linelayout::RunPass(buffer.c_str(), int(text.size()) + 1, rules, nullptr, &data), 4);
  ASSERT_EQ(data.centred.size(), 1u);
  EXPECT_EQ(data.centred[0].begin, 0);
  EXPECT_EQ(data.centred[0].end, 3);
  ASSERT_EQ(data.headings.size(), 1u);
  EXPECT_EQ(data.headings[0].line, 2);
}

namespace {

// Lays `buffer` out (its first `length` units) counting and filling: both agree, the starts
// run forward to the end mark, and every styled range lies in the text.
void LayOutWhole(const std::u16string& buffer, int length, const linelayout::Rules& rules,
                 std::vector<int>& starts, aozora::LineData& data) {
  // The ASSERTs here return from this function alone, which is why the callers wrap it in
  // ASSERT_NO_FATAL_FAILURE; without that a caller would go on with a half-filled table.
  const int lines = linelayout::RunPass(buffer.c_str(), length, rules, nullptr);
  ASSERT_GE(lines, 1);
  starts.assign(lines + 1, 0);
  ASSERT_EQ(linelayout::RunPass(buffer.c_str(), length, rules, starts.data(), &data), lines);
  starts[lines] = length - 1;
  for (int i = 0; i < lines; ++i) ASSERT_LE(starts[i], starts[i + 1]) << "line " << i;
  for (const aozora::Styled& s : data.styled) {
    ASSERT_GE(s.begin, 0);
    ASSERT_LE(s.begin, s.end);
    ASSERT_LE(s.end, length);
  }
}

}  // namespace

// Headings of larger sizes and 割り注 in any order, with readings and line ends: counting and
// filling agree, and every note lies in the text.
TEST(AozoraLayout, RandomHeadingsAndNotesKeepTheTableWhole) {
  // Complete annotations stand beside loose parts of them, so that headings and notes open, nest
  // and overlap often enough while broken forms still turn up.
  const std::u16string pieces[] = {u"［＃",
                                   u"］",
                                   u"《",
                                   u"》",
                                   u"｜",
                                   u"\n",
                                   u"「",
                                   u"」",
                                   u"甲",
                                   u"1",
                                   u"、",
                                   u"大見出し",
                                   u"中見出し",
                                   u"終わり",
                                   u"割り注",
                                   u"［＃大見出し］",
                                   u"［＃大見出し終わり］",
                                   u"［＃「甲」は中見出し］",
                                   u"［＃割り注］",
                                   u"［＃割り注終わり］",
                                   u"［＃改ページ］"};
  std::mt19937 random(37);
  for (int book = 0; book < 1000; ++book) {
    const std::u16string text = testsupport::RandomText(random, pieces, 40);
    const std::u16string buffer = text + u"\n\n";
    const int length = int(text.size()) + 1;
    for (int charsPerLine : {0, 1, 3, 10}) {
      SCOPED_TRACE(testing::Message() << platform::Utf16ToUtf8(text) << " " << charsPerLine);
      linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, 1};
      // Both heading sizes are larger than the body, so a size change can fall at any point of a
      // row, inside a split note as well. That is where counting and filling could come to
      // different breaks.
      rules.nFontSize = 16;
      rules.nHeadingSize[0] = 24;
      rules.nHeadingSize[1] = 20;
      std::vector<int> starts;
      aozora::LineData data;
      ASSERT_NO_FATAL_FAILURE(LayOutWhole(buffer, length, rules, starts, data));
    }
  }
}

// Styles, 縦中横 and repeat marks in any order, in both directions: counting and filling agree,
// and every styled range lies in the text.
TEST(AozoraLayout, RandomStylesKeepTheTableWhole) {
  const std::u16string pieces[] = {u"［＃",
                                   u"］",
                                   u"《",
                                   u"》",
                                   u"｜",
                                   u"\n",
                                   u"「",
                                   u"」",
                                   u"甲",
                                   u"1",
                                   u"、",
                                   u"／",
                                   u"＼",
                                   u"″",
                                   u"縦中横",
                                   u"傍点",
                                   u"終わり",
                                   u"ここから",
                                   u"ここで",
                                   u"「甲」は縦中横",
                                   u"「1」に傍線",
                                   u"「甲」は太字",
                                   u"改ページ",
                                   u"［＃縦中横］",
                                   u"［＃縦中横終わり］",
                                   u"［＃「11」は縦中横］",
                                   u"［＃割り注］",
                                   u"［＃割り注終わり］"};
  std::mt19937 random(29);
  for (int book = 0; book < 3000; ++book) {
    const std::u16string text = testsupport::RandomText(random, pieces, 40);
    const std::u16string buffer = text + u"\n\n";
    const int length = int(text.size()) + 1;
    for (int charsPerLine : {0, 1, 3, 10}) {
      for (const bool vertical : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << platform::Utf16ToUtf8(text) << " " << charsPerLine << " " << vertical);
        linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, 1};
        rules.bVertical = vertical;
        // Odd books turn the automatic pairs on and even ones leave them off, so both settings are
        // covered without doubling the number of layouts.
        rules.bAutoTateChuYoko = book % 2 == 1;
        std::vector<int> starts;
        aozora::LineData data;
        ASSERT_NO_FATAL_FAILURE(LayOutWhole(buffer, length, rules, starts, data));
        // Two digits set upright stand on one display line.
        ASSERT_TRUE(std::is_sorted(data.uprightDigits.begin(), data.uprightDigits.end()));
        // Each entry is the position of a pair's first digit, so k + 1 is the second and the pair
        // must end within the text.
        for (const int k : data.uprightDigits) {
          ASSERT_GE(k, 0);
          ASSERT_LE(k + 2, length);
          // A row starting at k + 1 would put the second digit on another row than the first. The
          // binary search is valid because LayOutWhole has already checked that the starts are in
          // ascending order.
          ASSERT_FALSE(std::binary_search(starts.begin(), starts.end(), k + 1)) << k;
        }
      }
    }
  }
}
