/*
 * Checks how Aozora Bunko markup is read, from a single annotation up to a whole book.
 * Table-driven tests hand a body to Classify or a buffer to Scan, then follow the results through
 * DrawLineText and DrawnText, which turn a line into what is shown: body text, readings and side
 * texts. The last group looks at whole texts: the legend between hyphen lines, the colophon, and
 * the title and author. Offsets that come back count UTF-16 units from the start of the buffer
 * passed in, so the tests cut the expected strings straight out of that buffer. Positions called
 * half-width units are a separate measure, in which a kanji or kana counts two.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "layout/AozoraNotation.h"
#include "layout/TextSize.h"
#include "platform/TextDecoder.h"
#include "platform/Utf.h"

namespace {

using aozora::Kind;

// One annotation body with the result it must give. A wrapCells of -1 means that no wrap indent
// was stated, which differs from a stated 0. The level is 1 for 大, 2 for 中 and 3 for 小 headings,
// and 0 for whatever is not a heading.
struct ClassifyCase {
  std::u16string body;  // between ［＃ and ］
  Kind kind;
  int cells;
  int wrapCells;
  int level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClassifyCase. It makes a failing parameter show its body as UTF-8 instead of a dump of the
// struct's bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << platform::Utf16ToUtf8(c.body); }

class AozoraClassifyTest : public testing::TestWithParam<ClassifyCase> {};

TEST_P(AozoraClassifyTest, ReadsTheForm) {
  const ClassifyCase& c = GetParam();
  const aozora::Annotation a = aozora::Classify(c.body);
  EXPECT_EQ(a.kind, c.kind);
  // With the wrong kind the remaining numbers mean nothing, so the case stops here with one
  // failure instead of four.
  if (a.kind != c.kind) return;
  EXPECT_EQ(a.cells, c.cells);
  EXPECT_EQ(a.wrapCells, c.wrapCells);
  EXPECT_EQ(a.level, c.level);
}

// Counts may be full-width, ASCII or kanji digits: 二十 is 20 and 十五 is 15. A count too large for an
// int is held at kMaxCells, while a measure of 0 turns the whole form into kHidden. Words after
// the 、 that state no wrap leave the indent as it is, so ２字下げ、折り返して still gives 2 with a wrap of
// -1. 改行天付き is an indent of 0 for the first line, and the wrap of 1 then applies to the rest.
INSTANTIATE_TEST_SUITE_P(
    Forms, AozoraClassifyTest,
    testing::Values(
        ClassifyCase{u"３字下げ", Kind::kIndent, 3, -1, 0},
        ClassifyCase{u"10字下げ", Kind::kIndent, 10, -1, 0},
        ClassifyCase{u"二字下げ", Kind::kIndent, 2, -1, 0},
        ClassifyCase{u"十五字下げ", Kind::kIndent, 15, -1, 0},
        ClassifyCase{u"二十字下げ", Kind::kIndent, 20, -1, 0},
        ClassifyCase{u"天から２字下げ", Kind::kIndent, 2, -1, 0},
        ClassifyCase{u"１字下げ、折り返して３字下げ", Kind::kIndent, 1, 3, 0},
        ClassifyCase{u"99999999999999字下げ", Kind::kIndent, aozora::kMaxCells, -1, 0},
        ClassifyCase{u"折り返して２字下げ", Kind::kWrapIndent, 2, -1, 0},
        ClassifyCase{u"ここから２字下げ", Kind::kBlockIndent, 2, -1, 0},
        ClassifyCase{u"ここから１字下げ、折り返して２字下げ", Kind::kBlockIndent, 1, 2, 0},
        ClassifyCase{u"ここから改行天付き、折り返して１字下げ", Kind::kBlockIndent, 0, 1, 0},
        ClassifyCase{u"ここで字下げ終わり", Kind::kBlockIndentEnd, 0, -1, 0},
        ClassifyCase{u"ここで字下げ終わり、「レ」は返り点", Kind::kBlockIndentEnd, 0, -1, 0},
        ClassifyCase{u"ここから２字下げ、「レ」は返り点", Kind::kBlockIndent, 2, -1, 0},
        ClassifyCase{u"ここから１字下げ、折り返して２字下げ、「レ」は返り点", Kind::kBlockIndent, 1,
                     2, 0},
        ClassifyCase{u"天から２字下げて", Kind::kIndent, 2, -1, 0},
        ClassifyCase{u"３字下げて、地より２字上げて", Kind::kIndent, 3, -1, 0},
        ClassifyCase{u"地付き", Kind::kAlignEnd, 0, -1, 0},
        ClassifyCase{u"地から１字上げ", Kind::kAlignEnd, 1, -1, 0},
        ClassifyCase{u"地から１５字上げ", Kind::kAlignEnd, 15, -1, 0},
        ClassifyCase{u"ここから地付き", Kind::kBlockAlignEnd, 0, -1, 0},
        ClassifyCase{u"ここから地から２字上げ", Kind::kBlockAlignEnd, 2, -1, 0},
        ClassifyCase{u"ここで地付き終わり", Kind::kBlockAlignEndEnd, 0, -1, 0},
        ClassifyCase{u"ここで字上げ終わり", Kind::kBlockAlignEndEnd, 0, -1, 0},
        ClassifyCase{u"ここから１５字詰め", Kind::kBlockMeasure, 15, -1, 0},
        ClassifyCase{u"ここから二十字詰め", Kind::kBlockMeasure, 20, -1, 0},
        ClassifyCase{u"ここから０字詰め", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"ここで字詰め終わり", Kind::kBlockMeasureEnd, 0, -1, 0},
        ClassifyCase{u"「第一」は大見出し", Kind::kHeading, 0, -1, 1},
        ClassifyCase{u"「一」は中見出し", Kind::kHeading, 0, -1, 2},
        ClassifyCase{u"「一」は小見出し", Kind::kHeading, 0, -1, 3},
        ClassifyCase{u"「一」は窓中見出し", Kind::kHeading, 0, -1, 2},
        ClassifyCase{u"「一」は同行大見出し", Kind::kHeading, 0, -1, 1},
        ClassifyCase{u"「「入れ子」の題」は中見出し", Kind::kHeading, 0, -1, 2},
        ClassifyCase{u"中見出し", Kind::kHeadingStart, 0, -1, 2},
        ClassifyCase{u"窓小見出し", Kind::kHeadingStart, 0, -1, 3},
        ClassifyCase{u"ここから大見出し", Kind::kHeadingStart, 0, -1, 1},
        ClassifyCase{u"ここから同行中見出し", Kind::kHeadingStart, 0, -1, 2},
        ClassifyCase{u"中見出し終わり", Kind::kHeadingEnd, 0, -1, 2},
        ClassifyCase{u"同行小見出し終わり", Kind::kHeadingEnd, 0, -1, 3},
        ClassifyCase{u"ここで大見出し終わり", Kind::kHeadingEnd, 0, -1, 1},
        ClassifyCase{u"改ページ", Kind::kPageBreak, 0, -1, 0},
        ClassifyCase{u"改丁", Kind::kPageBreak, 0, -1, 0},
        ClassifyCase{u"改段", Kind::kPageBreak, 0, -1, 0},
        ClassifyCase{u"改見開き", Kind::kPageBreak, 0, -1, 0},
        ClassifyCase{u"「あれ」に傍点", Kind::kStyle, 0, -1, 0},
        // Everything else is markup with nothing to lay out.
        ClassifyCase{u"「X」は底本では「Y」", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"「見出し」はママ", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"割り注", Kind::kStyleStart, 0, -1, 0},  // a note set in two lines
        ClassifyCase{u"字下げ", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"２字下げ、折り返して", Kind::kIndent, 2, -1, 0},  // an unfinished wrap
        ClassifyCase{u"２字下げ終わり", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"地から字上げ", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"改ページしない", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"「閉じない は中見出し", Kind::kHidden, 0, -1, 0},
        ClassifyCase{u"", Kind::kHidden, 0, -1, 0}));

// Steps are signed: 大きな counts up and 小さな counts down, so 二段階小さな文字 gives -2. An end form may leave
// its number out and then reports 0, but a start without a number, or with 0, is hidden. Nine
// steps are held at kMaxSizeSteps. The quoted form takes は; with に it is hidden.
TEST(AozoraClassify, SizesReadTheirStepsInEachForm) {
  struct Case {
    std::u16string body;
    Kind kind;
    aozora::Style style;
    int steps;
  };
  const Case cases[] = {
      {u"「字」は１段階大きな文字", Kind::kStyle, aozora::kLarger, 1},
      {u"「字」は二段階小さな文字", Kind::kStyle, aozora::kSmaller, -2},
      {u"２段階小さな文字", Kind::kStyleStart, aozora::kSmaller, -2},
      {u"小さな文字終わり", Kind::kStyleEnd, aozora::kSmaller, 0},
      {u"ここから１段階大きな文字", Kind::kStyleStart, aozora::kLarger, 1},
      {u"ここで大きな文字終わり", Kind::kStyleEnd, aozora::kLarger, 0},
      {u"１段階大きな文字終わり", Kind::kStyleEnd, aozora::kLarger, 1},
      {u"９段階大きな文字", Kind::kStyleStart, aozora::kLarger, aozora::kMaxSizeSteps},
      {u"０段階大きな文字", Kind::kHidden, aozora::kNoStyle, 0},
      {u"大きな文字", Kind::kHidden, aozora::kNoStyle, 0},
      {u"「字」に１段階大きな文字", Kind::kHidden, aozora::kNoStyle, 0},
  };
  for (const Case& c : cases) {
    const aozora::Annotation a = aozora::Classify(c.body);
    EXPECT_EQ(a.kind, c.kind) << platform::Utf16ToUtf8(c.body);
    EXPECT_EQ(a.style, c.style) << platform::Utf16ToUtf8(c.body);
    EXPECT_EQ(a.steps, c.steps) << platform::Utf16ToUtf8(c.body);
  }
  // Each step is six to five, rounded; never below one pixel, never past the last step.
  EXPECT_EQ(aozora::StepSize(20, 1), 24);
  // 20 × 5/6 is 16.67, which rounds to 17.
  EXPECT_EQ(aozora::StepSize(20, -1), 17);
  // 20 × 6/5 × 6/5 is 28.8, which rounds to 29.
  EXPECT_EQ(aozora::StepSize(20, 2), 29);
  EXPECT_EQ(aozora::StepSize(20, 0), 20);
  // Four steps down from 1 would come to about 0.48 and round to 0; the floor of one pixel holds
  // it at 1.
  EXPECT_EQ(aozora::StepSize(1, -4), 1);
  EXPECT_EQ(aozora::StepSize(16, 99), aozora::StepSize(16, aozora::kMaxSizeSteps));
}

// The bodies here keep their closing ］ because Scan, unlike Classify, is given the brackets too.
// Name and caption come back as offset ranges, the sizes as numbers, and ２０ reads the same as 20.
// A picture without a quoted title has an empty caption range.
TEST(AozoraClassify, PicturesGiveTheirFileSizeAndCaption) {
  struct Case {
    std::u16string body;
    std::u16string name;
    int width, height;
    std::u16string caption;
  };
  const Case cases[] = {
      {u"「地球の周圍」の図（fig46668_02.png、横573×縦452）入る］", u"fig46668_02.png", 573, 452,
       u"地球の周圍"},
      {u"「時計の圖」のキャプション付きの図（fig3.jpg、横461×縦632）入る］", u"fig3.jpg", 461, 632,
       u"時計の圖"},
      {u"挿絵（fig1.png、横２０×縦１０）入る］", u"fig1.png", 20, 10, u""},
  };
  for (const Case& c : cases) {
    // The opening ［＃ goes into the same string that is later cut up, so the offsets from Scan
    // apply to it unchanged.
    const std::u16string text = u"［＃" + c.body;
    const auto a = aozora::Scan(text.c_str(), 0, int(text.size()));
    ASSERT_TRUE(a) << platform::Utf16ToUtf8(c.body);
    EXPECT_EQ(a->kind, Kind::kPicture);
    EXPECT_EQ(text.substr(a->nameBegin, a->nameEnd - a->nameBegin), c.name);
    EXPECT_EQ(a->pictureWidth, c.width);
    EXPECT_EQ(a->pictureHeight, c.height);
    EXPECT_EQ(text.substr(a->quoteBegin, a->quoteEnd - a->quoteBegin), c.caption);
  }
  // Near misses that stay hidden: a file without its size, a remark that merely ends in 入る, an
  // empty file name, and a height with no digits.
  for (const std::u16string body : {u"挿絵（fig1.png）入る", u"ここに「下ニ詳ナリ」という注意書きが入る",
                                    u"図（、横1×縦1）入る", u"図（a.png、横1×縦）入る"})
    EXPECT_EQ(aozora::Classify(body).kind, Kind::kHidden) << platform::Utf16ToUtf8(body);
}

// The window flag is separate from the heading level: 窓中見出し has the flag and still reports level
// 2. 同行 headings and plain ones leave it false.
TEST(AozoraClassify, WindowHeadingsAreKnownInEachForm) {
  for (const std::u16string body : {u"「一」は窓中見出し", u"窓大見出し", u"ここから窓小見出し"}) {
    const aozora::Annotation a = aozora::Classify(body);
    EXPECT_TRUE(a.window) << platform::Utf16ToUtf8(body);
    EXPECT_NE(a.level, 0);
  }
  EXPECT_FALSE(aozora::Classify(u"「一」は同行中見出し").window);
  EXPECT_FALSE(aozora::Classify(u"中見出し").window);
}

// The end is the offset just past the closing ］. In ［＃改ページ］後 the bracket is at 6, so the end is 7.
// Inner brackets are counted, so in ［＃「［注］」に傍点］ the ］ at 5 closes the inner pair and the one at 10
// gives 11.
TEST(AozoraScan, FindsTheMatchingBracketOnItsLine) {
  struct Case {
    std::u16string text;
    int end;  // -1: not an annotation
  };
  const Case cases[] = {
      {u"［＃改ページ］後", 7},
      {u"［＃「［注］」に傍点］後", 11},  // nested brackets
      {u"［＃改ページ", -1},              // unclosed
      {u"［＃改ペ\nージ］", -1},          // a line end comes first
      {u"［＃改ペ\r\nージ］", -1},
      {u"［＃［＃注］", -1},  // the inner one closes, the outer does not
  };
  for (const Case& c : cases) {
    // Two line ends follow the text and the length counts only the first, so an unclosed
    // annotation meets a line end before the length runs out.
    const std::u16string buffer = c.text + u"\n\n";
    const auto a = aozora::Scan(buffer.c_str(), 0, int(c.text.size()) + 1);
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    // An empty result is folded to -1, so that found and not found go through one comparison.
    EXPECT_EQ(a ? a->end : -1, c.end);
  }
}

// The scanner that keeps an unclosed line answers as a fresh scan does, at every ［＃ in order.
TEST(AozoraScanner, AgreesWithAFreshScan) {
  const std::u16string texts[] = {
      u"［＃［＃注］",
      u"［＃［＃［＃注］後",
      u"［＃注［＃内］］［＃",
      u"［＃［＃［＃］］",
      u"［＃「［」に傍点［＃注］］［＃閉じない",
      u"［＃閉じない\n［＃次の行］",
      u"］］［＃［＃a］b］c］［＃［＃d］",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    const std::u16string buffer = text + u"\n\n";
    const int length = int(text.size()) + 1;
    // One scanner serves all positions of a text, in rising order, because what it keeps from one
    // call to the next is the thing under test. It is made anew for each text, as its state
    // belongs to a single buffer.
    aozora::Scanner scanner;
    for (int pos = 0; pos < length; ++pos) {
      // The last position tried is the first line end. The second one after it means that looking
      // one character ahead for the ＃ stays inside the buffer.
      if (!aozora::StartsAnnotation(buffer.c_str(), pos)) continue;
      const auto fresh = aozora::Scan(buffer.c_str(), pos, length);
      const auto kept = scanner.At(buffer.c_str(), pos, length);
      // Comparing the ends is enough to show disagreement on both questions: whether the
      // annotation closes, and at which bracket.
      EXPECT_EQ(kept ? kept->end : -1, fresh ? fresh->end : -1) << "at " << pos;
    }
  }
}

// No time is asserted, so a lost shortcut would show as a very slow run and not as a failure.
// Walking to the line's end from each of the 200,000 starts would touch about 200,000 units on
// average, some 40 billion in total, where one walk covers 400,000.
TEST(AozoraScanner, LineOfUnclosedAnnotationsIsWalkedOnce) {
  std::u16string text;
  for (int k = 0; k < 200000; ++k) text += u"［＃";
  text += u"\n\n";
  aozora::Scanner scanner;
  int found = 0;
  // Steps of two land on each ［ in turn, and the bound stops before the two line ends: with
  // 400,002 units the last start is at 399,998.
  for (int pos = 0; pos + 2 < int(text.size()); pos += 2)
    if (scanner.At(text.c_str(), pos, int(text.size()) - 1)) ++found;
  EXPECT_EQ(found, 0);
}

// What find searches: a line of millions of unclosed ［＃ and 《 is drawn in one walk, all of it
// text (walked again for each, it would take hours).
TEST(AozoraDrawnLine, ALineOfUnclosedMarkupIsDrawnInOneWalk) {
  for (const std::u16string& unit : {std::u16string(u"［＃"), std::u16string(u"《")}) {
    std::u16string text;
    // Dividing by the unit's length gives both texts the same size: 2,000,000 copies of ［＃ or
    // 4,000,000 of 《.
    for (int k = 0; k < 4000000 / int(unit.size()); ++k) text += unit;
    text += u"x\n";
    const aozora::DrawnLine line = aozora::DrawLineText(text.c_str(), int(text.size()));
    // Everything except the line end must be drawn, so the body is one unit shorter than the text.
    EXPECT_EQ(line.body.size(), text.size() - 1);
    EXPECT_TRUE(line.readings.empty());
  }
}

// The quote range counts from the buffer's start, not from the annotation's. Here 序 in the quote
// is at 4, giving the range 4 to 5; counted from the ［ at 1 it would be 3 and would pick out the
// 「.
TEST(AozoraScan, QuoteOfABackwardHeadingIsInTheBuffer) {
  const std::u16string text = u"序［＃「序」は中見出し］\n\n";
  const auto a = aozora::Scan(text.c_str(), 1, int(text.size()) - 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, Kind::kHeading);
  EXPECT_EQ(text.substr(a->quoteBegin, a->quoteEnd - a->quoteBegin), u"序");
}

// Guards against a length limit on the search for the closing bracket. Three units, 40,000 あ and
// the five of 」に傍点］ put the end at 40,008, two short of the text's 40,010.
TEST(AozoraScan, AnnotationTensOfKilobytesLong) {
  const std::u16string text = u"［＃「" + std::u16string(40000, u'あ') + u"」に傍点］\n\n";
  const auto a = aozora::Scan(text.c_str(), 0, int(text.size()) - 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->end, int(text.size()) - 2);
  EXPECT_EQ(a->kind, Kind::kStyle);
  EXPECT_EQ(a->quoteEnd - a->quoteBegin, 40000);
}

// Many names end in another one: 白丸傍点 contains 丸傍点, which contains 傍点. Checking the style as well
// as the kind shows that the whole name was matched and not just its tail.
TEST(AozoraClassify, ReadsEveryStyleInEachForm) {
  struct Name {
    std::u16string name;
    aozora::Style style;
  };
  const Name names[] = {
      {u"傍点", aozora::kSesame},
      {u"白ゴマ傍点", aozora::kWhiteSesame},
      {u"丸傍点", aozora::kBlackCircle},
      {u"白丸傍点", aozora::kWhiteCircle},
      {u"黒三角傍点", aozora::kBlackTriangle},
      {u"白三角傍点", aozora::kWhiteTriangle},
      {u"二重丸傍点", aozora::kBullseye},
      {u"蛇の目傍点", aozora::kFisheye},
      {u"ばつ傍点", aozora::kSaltire},
      {u"傍線", aozora::kSideLine},
      {u"二重傍線", aozora::kDoubleSideLine},
      {u"鎖線", aozora::kChainLine},
      {u"破線", aozora::kDashedLine},
      {u"波線", aozora::kWavyLine},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(platform::Utf16ToUtf8(n.name));
    // The backward form quotes the text it marks. The others come in pairs around it, where ここから
    // goes with a start and ここで with an end; the mixed pairs are refused further down.
    const std::pair<std::u16string, Kind> forms[] = {
        {u"「字」に" + n.name, Kind::kStyle},
        {n.name, Kind::kStyleStart},
        {n.name + u"終わり", Kind::kStyleEnd},
        {u"ここから" + n.name, Kind::kStyleStart},
        {u"ここで" + n.name + u"終わり", Kind::kStyleEnd},
    };
    for (const auto& [body, kind] : forms) {
      const aozora::Annotation a = aozora::Classify(body);
      EXPECT_EQ(a.kind, kind) << platform::Utf16ToUtf8(body);
      EXPECT_EQ(a.style, n.style) << platform::Utf16ToUtf8(body);
      EXPECT_EQ(a.side, aozora::Side::kRight) << platform::Utf16ToUtf8(body);
    }
    // The left side: の左に, and 左に before the start and end forms.
    const std::pair<std::u16string, Kind> leftForms[] = {
        {u"「字」の左に" + n.name, Kind::kStyle},
        {u"左に" + n.name, Kind::kStyleStart},
        {u"左に" + n.name + u"終わり", Kind::kStyleEnd},
    };
    for (const auto& [body, kind] : leftForms) {
      const aozora::Annotation a = aozora::Classify(body);
      EXPECT_EQ(a.kind, kind) << platform::Utf16ToUtf8(body);
      EXPECT_EQ(a.style, n.style) << platform::Utf16ToUtf8(body);
      EXPECT_EQ(a.side, aozora::Side::kLeft) << platform::Utf16ToUtf8(body);
    }
    EXPECT_EQ(aozora::Classify(u"「字」は" + n.name).kind, Kind::kHidden);  // marks go on (に)
    EXPECT_EQ(aozora::Classify(u"ここから" + n.name + u"終わり").kind, Kind::kHidden);
    EXPECT_EQ(aozora::Classify(u"ここで" + n.name).kind, Kind::kHidden);
    EXPECT_EQ(aozora::Classify(n.name + u"を").kind, Kind::kHidden);
  }
  // Unlike the marks in the table, these styles take は after the quote, so 「字」は太字 is a style and
  // 「字」に太字 is hidden.
  EXPECT_EQ(aozora::Classify(u"「字」は太字").style, aozora::kBold);
  EXPECT_EQ(aozora::Classify(u"「字」は太字").kind, Kind::kStyle);
  EXPECT_EQ(aozora::Classify(u"「字」に太字").kind, Kind::kHidden);
  EXPECT_EQ(aozora::Classify(u"太字").kind, Kind::kStyleStart);
  EXPECT_EQ(aozora::Classify(u"太字終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"「12」は縦中横").style, aozora::kUpright);
  EXPECT_EQ(aozora::Classify(u"「12」に縦中横").kind, Kind::kHidden);
  EXPECT_EQ(aozora::Classify(u"縦中横").kind, Kind::kStyleStart);
  EXPECT_EQ(aozora::Classify(u"縦中横終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"「2」は小書き").style, aozora::kSmall);
  EXPECT_EQ(aozora::Classify(u"「2」は行右小書き").style, aozora::kSmallRight);
  EXPECT_EQ(aozora::Classify(u"行左小書き").style, aozora::kSmallLeft);
  EXPECT_EQ(aozora::Classify(u"行左小書き終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"「2」に小書き").kind, Kind::kHidden);
  // Superscript and subscript have no style of their own: 上付き shares kSmallRight with 行右小書き, and
  // 下付き shares kSmallLeft with 行左小書き.
  EXPECT_EQ(aozora::Classify(u"「2」は上付き小文字").style, aozora::kSmallRight);
  EXPECT_EQ(aozora::Classify(u"「2」は上付き小文字").kind, Kind::kStyle);
  EXPECT_EQ(aozora::Classify(u"下付き小文字").style, aozora::kSmallLeft);
  EXPECT_EQ(aozora::Classify(u"下付き小文字終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"割り注").style, aozora::kSplitNote);
  EXPECT_EQ(aozora::Classify(u"「字」は斜体").style, aozora::kItalic);
  EXPECT_EQ(aozora::Classify(u"「字」は斜体").kind, Kind::kStyle);
  EXPECT_EQ(aozora::Classify(u"斜体").kind, Kind::kStyleStart);
  EXPECT_EQ(aozora::Classify(u"斜体終わり").style, aozora::kItalic);
  EXPECT_EQ(aozora::Classify(u"「枠」は罫囲み").style, aozora::kBox);
  EXPECT_EQ(aozora::Classify(u"「枠」は罫囲み").kind, Kind::kStyle);
  EXPECT_EQ(aozora::Classify(u"「枠」に罫囲み").kind, Kind::kHidden);
  EXPECT_EQ(aozora::Classify(u"罫囲み").style, aozora::kBox);
  EXPECT_EQ(aozora::Classify(u"罫囲み終わり").style, aozora::kBox);
  // ここから and ここで make a different style, kBlockBox, from the plain 罫囲み, kBox. The end form has to
  // give the same style as its start, or the two could not be paired.
  EXPECT_EQ(aozora::Classify(u"ここから罫囲み").style, aozora::kBlockBox);
  EXPECT_EQ(aozora::Classify(u"ここから罫囲み").kind, Kind::kStyleStart);
  EXPECT_EQ(aozora::Classify(u"ここで罫囲み終わり").style, aozora::kBlockBox);
  EXPECT_EQ(aozora::Classify(u"ここで罫囲み終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"割り注終わり").kind, Kind::kStyleEnd);
  EXPECT_EQ(aozora::Classify(u"「注」は割り注").kind, Kind::kHidden);  // no backward form
  EXPECT_EQ(aozora::Classify(u"「注」に割り注").kind, Kind::kHidden);
  EXPECT_EQ(aozora::Classify(u"「字」の左に太字").kind, Kind::kHidden);  // bold has no side
  EXPECT_EQ(aozora::Classify(u"左に縦中横").kind, Kind::kHidden);
  // A dot mark has a character to draw beside the text, while a side line has none and gives 0.
  EXPECT_NE(aozora::EmphasisMark(aozora::kSesame), 0);
  EXPECT_EQ(aozora::EmphasisMark(aozora::kSideLine), 0);
}

// The code is a plane-row-cell triple of JIS X 0213 or a U+ code point, in either letter case.
// With U+2C3E3、360-1 the code point is used and the pair of numbers after it is ignored; a pair
// alone gives 〓. Rows stop at 94, so 1-95-23 fails. Surrogates, values above U+10FFFF and 0 are
// refused as well.
TEST(AozoraGaiji, ResolvesToOneCharacterOrGeta) {
  struct Case {
    std::u16string body;
    // A string and not one code point, because 1-4-87 resolves to か followed by a combining mark.
    std::u32string expected;
  };
  const Case cases[] = {
      {u"「口＋愛」、第3水準1-15-23", U"\u566F"},
      {u"「丶＋丿」、第4水準2-1-3", U"\u4E0F"},
      {u"二の字点、1-2-22", U"\u303B"},
      {u"「か」に半濁点、1-4-87", U"\u304B\u309A"},  // a base and a combining mark
      {u"「やまいだれ＋仙」、U+2C3E3、360-1", U"\U0002C3E3"},
      {u"「丸」、U+4E38、12-3", U"\u4E38"},
      {u"「小文字」、u+00e9", U"\u00E9"},
      // No code, or one that names no character: 〓.
      {u"「圖」の「回」に代えて「面から一、二画目をとったもの」、27-16", U"〓"},
      {u"「※」は、「ユの下に鴉を置いたもの」、169-5", U"〓"},
      {u"「口＋愛」、第3水準1-95-23", U"〓"},
      {u"「口＋愛」、第4水準2-2-1", U"〓"},  // plane 2 has no row 2
      {u"「口＋愛」、3-1-1", U"〓"},
      {u"「何か」、U+D800", U"〓"},
      {u"「何か」、U+DFFF", U"〓"},
      {u"「何か」、U+110000", U"〓"},
      {u"「何か」、U+0", U"〓"},
      {u"", U"〓"},
      // The numbers of the description never count as a code.
      {u"「1-15-23」の形", U"〓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.body));
    EXPECT_EQ(aozora::ResolveGaiji(c.body), c.expected);
  }
}

// Annotations, readings, the ｜ and line ends are all dropped, but an annotation that never closes
// stays as plain text. A ※ belongs to a 外字 only when its annotation comes right after it, so in
// ［＃注］※ it stays a ※.
TEST(AozoraDrawnText, LeavesOutMarkupAndResolvesGaiji) {
  struct Case {
    std::u16string text;
    // When false, the ※ itself stays in the text, though its annotation is still left out.
    bool resolve;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"あれ［＃「あれ」に傍点］が", true, u"あれが"},
      {u"｜日柄《ひがら》を", true, u"日柄を"},
      {u"※［＃「口＋愛」、第3水準1-15-23］気", true, u"\u566F気"},
      {u"※［＃「口＋愛」、第3水準1-15-23］気", false, u"※気"},
      {u"※［＃「やまいだれ＋仙」、U+2C3E3、360-1］", true, u"\U0002C3E3"},
      {u"［＃注］※", true, u"※"},
      {u"本［＃閉じない", true, u"本［＃閉じない"},
      {u"行\r\n次", true, u"行次"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    // The length here is the bare text with no line end behind it, so in 本［＃閉じない the search has to
    // stop at the length itself.
    EXPECT_EQ(aozora::DrawnText(c.text.c_str(), int(c.text.size()), c.resolve), c.expected);
  }
}

// Widths are counted on the drawn text: 漢字 ends at 4, and ab日柄 at 1 + 1 + 2 + 2 = 6. A resolved 外字
// counts as one full-width character, whatever the length of its annotation. An annotation between
// a base and its 《 does not part them.
TEST(AozoraDrawnLine, ReadingsStandWhereTheirBaseEnds) {
  struct Case {
    std::u16string text;
    std::u16string body;
    std::vector<std::pair<int, std::u16string>> readings;  // base end in half-width units
  };
  const Case cases[] = {
      {u"漢字《かんじ》です", u"漢字です", {{4, u"かんじ"}}},
      {u"ab｜日柄《ひがら》を", u"ab日柄を", {{6, u"ひがら"}}},
      {u"※［＃「口＋愛」、第3水準1-15-23］《あい》気", u"\u566F気", {{2, u"あい"}}},
      {u"噯《※［＃「口＋愛」、第3水準1-15-23］》", u"噯", {{2, u"\u566F"}}},
      {u"漢《かん［＃注》字", u"漢字", {{2, u"かん［＃注"}}},  // the reading closes first
      {u"強調［＃「強調」に傍点］《きょうちょう》", u"強調", {{4, u"きょうちょう"}}},
      {u"閉じない《よみ", u"閉じない《よみ", {}},  // a 《 that nothing closes is text
      {u"閉じない《よ\nみ》", u"閉じない《よみ》", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const aozora::DrawnLine line = aozora::DrawLineText(c.text.c_str(), int(c.text.size()));
    EXPECT_EQ(line.body, c.body);
    // Must be an assert, since the loop below indexes both lists by the expected size.
    ASSERT_EQ(line.readings.size(), c.readings.size());
    for (std::size_t k = 0; k < c.readings.size(); ++k) {
      EXPECT_EQ(line.readings[k].baseEnd, c.readings[k].first);
      EXPECT_EQ(line.readings[k].text, c.readings[k].second);
    }
  }
}

// Each reading's base: the text after a ｜, else the run of one kind of character before the
// 《, never reaching back past the reading before; with where it begins in half-width units.
TEST(AozoraDrawnLine, ReadingBasesAsAozoraBunkoMarksThem) {
  struct Case {
    std::u16string text;
    // The base's text and its baseBegin. An empty base still makes a reading: 漢｜《よみ》 gives one at
    // 2, and 「漢字」《かんじ》 one at 8, as a bracket belongs to no run.
    std::vector<std::pair<std::u16string, int>> bases;
  };
  const Case cases[] = {
      {u"あ｜いう《よみ》", {{u"いう", 2}}},
      {u"ab｜日柄《ひがら》を", {{u"日柄", 2}}},
      {u"漢｜《よみ》", {{u"", 2}}},
      {u"ひらがな漢字《かんじ》", {{u"漢字", 8}}},
      {u"の人々〆ヶ〇《…》", {{u"人々〆ヶ〇", 2}}},
      {u"かなカナー《かなかな》", {{u"カナー", 4}}},
      {u"漢字ひらがな《よみ》", {{u"ひらがな", 4}}},
      {u"漢abc12《よみ》", {{u"abc12", 2}}},
      {u"はＡＢ《えーびー》", {{u"ＡＢ", 2}}},
      {u"「漢字」《かんじ》", {{u"", 8}}},
      {u"漢字《かん》字《じ》", {{u"漢字", 0}, {u"字", 4}}},
      {u"｜あ漢《かん》い字《じ》", {{u"あ漢", 0}, {u"字", 6}}},
      {u"漢《か｜ん》字", {{u"漢", 0}}},
      {u"あ※［＃「口＋愛」、第3水準1-15-23］気《あいき》", {{u"\u566F気", 2}}},
      {u"あ※［＃「ユの下に鴉」、169-5］《あ》", {{u"〓", 2}}},
      {u"の\U00020B9F《しか》", {{u"\U00020B9F", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const aozora::DrawnLine line = aozora::DrawLineText(c.text.c_str(), int(c.text.size()));
    std::vector<std::pair<std::u16string, int>> bases;
    for (const aozora::DrawnLine::Reading& r : line.readings) {
      // Checked before the cut, because a reversed range would wrap to a huge length and a start
      // past the end would make substr throw.
      ASSERT_LE(r.baseFirstUnit, r.baseEndUnit);
      ASSERT_LE(r.baseEndUnit, int(line.body.size()));
      // Two measures meet here: baseFirstUnit and baseEndUnit index the body in UTF-16 units,
      // while baseBegin is in half-width units. For の𠮟 the base covers units 1 to 3, a surrogate
      // pair, and begins at 2.
      bases.push_back(
          {line.body.substr(r.baseFirstUnit, r.baseEndUnit - r.baseFirstUnit), r.baseBegin});
    }
    EXPECT_EQ(bases, c.bases);
  }
}

// Left readings, notes, 傍記 and kanbun marks are side texts among the readings, each on its base
// and side, in the order of their bases; forms that name no base draw nothing.
TEST(AozoraDrawnLine, SideTextsStandOnTheirBases) {
  using aozora::Side;
  // What is compared of a side text. The defaulted equality lets whole vectors be checked at once,
  // so a missing, extra or misplaced entry fails too.
  struct Side_ {
    std::u16string base;
    Side side;
    std::u16string text;
    // True for return marks and small kana written as bare annotations. They quote no base and
    // stand on the character before them: in 自［＃二］女［＃（ノ）］王［＃一］ the 二 goes left of 自, and ノ goes
    // right of 女 without its parentheses.
    bool kanbun;
    bool operator==(const Side_&) const = default;
  };
  struct Case {
    std::u16string text;
    std::u16string body;
    std::vector<Side_> sides;
  };
  const Side L = Side::kLeft, R = Side::kRight;
  const Case cases[] = {
      {u"未［＃「未」の左に「ざル」のルビ］だ", u"未だ", {{u"未", L, u"ざル", false}}},
      {u"其《そ》の猫［＃「猫」の左に「ねこ」のルビ］", u"其の猫",
       {{u"其", R, u"そ", false}, {u"猫", L, u"ねこ", false}}},
      {u"紅《くれない》［＃「紅」の左に「べに」のルビ］", u"紅",
       {{u"紅", R, u"くれない", false}, {u"紅", L, u"べに", false}}},
      {u"ある［＃左にルビ付き］言葉［＃左に「ことば」のルビ付き終わり］", u"ある言葉",
       {{u"言葉", L, u"ことば", false}}},
      {u"本［＃「本」に「ほん」の注記］", u"本", {{u"本", R, u"ほん", false}}},
      {u"本［＃「本」の左に「ほん」の注記］", u"本", {{u"本", L, u"ほん", false}}},
      {u"［＃注記付き］同［＃「ママ」の注記付き終わり］", u"同", {{u"同", R, u"ママ", false}}},
      {u"［＃左に注記付き］同［＃左に「ママ」の注記付き終わり］", u"同",
       {{u"同", L, u"ママ", false}}},
      {u"伏字［＃「伏字」に「×」の傍記］", u"伏字", {{u"伏字", R, u"×", false}}},
      {u"自［＃二］女［＃（ノ）］王［＃一］", u"自女王",
       {{u"自", L, u"二", true}, {u"女", R, u"ノ", true}, {u"王", L, u"一", true}}},
      {u"過［＃上レ］", u"過", {{u"過", L, u"上レ", true}}},
      {u"𠮟［＃レ］", u"𠮟", {{u"𠮟", L, u"レ", true}}},
      // Nothing to stand beside: a mark at the line's start, a base not there, an end alone.
      {u"［＃レ］始", u"始", {}},
      {u"本［＃「末」に「すえ」の注記］", u"本", {}},
      {u"本［＃「ママ」の注記付き終わり］", u"本", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const aozora::DrawnLine line = aozora::DrawLineText(c.text.c_str(), int(c.text.size()));
    EXPECT_EQ(line.body, c.body);
    std::vector<Side_> sides;
    for (const aozora::DrawnLine::Reading& r : line.readings) {
      ASSERT_LE(r.baseEndUnit, int(line.body.size()));
      sides.push_back({line.body.substr(r.baseFirstUnit, r.baseEndUnit - r.baseFirstUnit), r.side,
                       r.text, r.kanbun});
    }
    // The order counts as well: when 紅 has a reading on both sides, the right one comes first.
    EXPECT_EQ(sides, c.sides);
  }
  // Side texts are drawn only: the text as found and read has none of them.
  EXPECT_EQ(aozora::DrawnText(u"自［＃二］女［＃（ノ）］", 12, true), u"自女");
}

// In あれ［＃「あれ」に傍点］が the annotation fills offsets 2 to 11, so が maps to 12. A resolved 外字 maps to
// its ※, and when it needs a surrogate pair both units carry that same offset.
TEST(AozoraDrawnLine, EveryBodyUnitKnowsItsSourceCharacter) {
  struct Case {
    std::u16string text;
    std::vector<int> sources;
  };
  const Case cases[] = {
      {u"あれ［＃「あれ」に傍点］が", {0, 1, 12}},
      {u"｜日柄《ひがら》を", {1, 2, 8}},
      {u"a※［＃「口＋愛」、第3水準1-15-23］b", {0, 1, 22}},
      {u"※［＃「やまいだれ＋仙」、U+2C3E3、360-1］x", {0, 0, 27}},  // a pair, one character
      {u"本［＃閉じない", {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const aozora::DrawnLine line = aozora::DrawLineText(c.text.c_str(), int(c.text.size()));
    EXPECT_EQ(line.bodySource, c.sources);
    EXPECT_EQ(line.bodySource.size(), line.body.size());
  }
}

// ／＼ becomes 〳〵 and ／″＼ becomes 〴〵. The second folds three source characters into two drawn ones,
// so the lower half keeps the offset of its ＼: 色／″＼ gives 0, 1 and 3.
TEST(AozoraDrawnLine, RepeatMarksInVerticalWritingOnly) {
  struct Case {
    std::u16string text;
    std::u16string vertical;  // body in vertical writing; horizontal keeps the text
    std::vector<int> sources;
    int baseEnd;  // of the reading after the text, half-width units
  };
  const Case cases[] = {
      {u"色／＼", u"色〳〵", {0, 1, 2}, 6},
      {u"色／″＼", u"色〴〵", {0, 1, 3}, 6},
      {u"／″", u"／″", {0, 1}, 4},                  // no ＼: no mark
      {u"″＼", u"″＼", {0, 1}, 4},                  // no ／ on the line: as written
      {u"／／＼＼", u"／〳〵＼", {0, 1, 2, 3}, 8},  // one mark, the pair in the middle
      {u"／［＃注］＼", u"／＼", {0, 5}, 4},        // markup between: not a mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    // The reading is added to make the width visible: its base end comes after the replacement, so
    // 色／″＼ ends at 6 and not at 8.
    const std::u16string text = c.text + u"《よみ》";
    const int n = int(text.size());
    const aozora::DrawnLine line = aozora::DrawLineText(text.c_str(), n, true);
    EXPECT_EQ(line.body, c.vertical);
    EXPECT_EQ(line.bodySource, c.sources);
    ASSERT_EQ(line.readings.size(), 1u);
    EXPECT_EQ(line.readings[0].baseEnd, c.baseEnd);
    const aozora::DrawnLine across = aozora::DrawLineText(text.c_str(), n, false);
    // Across the page the marks stay as typed, so the body must match what DrawnText gives for the
    // same text.
    EXPECT_EQ(across.body, aozora::DrawnText(text.c_str(), n, true));
  }
}

// Shared by the legend and head tests. It holds sample markup, 《》 and ［＃改ページ］, that belongs to the
// explanation and not to the book.
const std::u16string kLegend =
    u"-------------------------------------------------------\r\n"
    u"【テキスト中に現れる記号について】\r\n"
    u"\r\n"
    u"《》：ルビ\r\n"
    u"（例）［＃改ページ］\r\n"
    u"-------------------------------------------------------\r\n";

// The range takes in both hyphen lines, along with the line end of the closing one. The head is 9
// units long, so the legend begins at 9 and the text that follows starts exactly at its end.
TEST(AozoraLegend, FoundBetweenTheHyphenLines) {
  const std::u16string head = u"題\r\n著者\r\n\r\n";
  const std::u16string text = head + kLegend + u"本文\r\n\n";
  const auto legend = aozora::FindLegend(text.c_str(), int(text.size()) - 1);
  ASSERT_TRUE(legend);
  EXPECT_EQ(legend->begin, int(head.size()));
  EXPECT_EQ(legend->end, int(head.size() + kLegend.size()));
}

TEST(AozoraLegend, NotFoundWithoutTitleOrEnd) {
  const std::u16string texts[] = {
      u"題\n----------\n本文\n----------\n\n",                          // hyphens, no legend title
      u"題\n----------\n【テキスト中に現れる記号について】\n本文\n\n",  // no closing line
      u"題\n-----\n【テキスト中に現れる記号について】\n-----\n\n",      // too short for a rule
      u"\n\n",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    EXPECT_FALSE(aozora::FindLegend(text.c_str(), int(text.size()) - 1));
  }
}

// Real books are decoded from their bytes first, in Shift_JIS and UTF-8, one of them with invalid
// bytes, and each must then pass all three checks.
TEST(AozoraRecognised, EveryCorpusBookHasItsLegendAndColophon) {
  for (const char* name :
       {"akutagawa-wagaya-no-kogan.sjis.txt", "dostoevsky-tsumi-to-batsu.utf8.txt",
        "hozumi-hoso-yawa.sjis-invalid.txt", "miyazawa-dokumomi-no-sukina-shochosan.sjis.txt",
        "natsume-botchan.sjis.txt"}) {
    SCOPED_TRACE(name);
    const auto file = testsupport::CorpusFile(name);
    // FAIL returns from the test, so the first missing book also skips those after it.
    if (!file) FAIL() << "corpus missing";
    const std::u16string text = platform::DecodeText(testsupport::ReadBytes(*file));
    const int length = static_cast<int>(text.size());
    EXPECT_TRUE(aozora::FindLegend(text.c_str(), length));
    EXPECT_TRUE(aozora::HasColophon(text.c_str(), length));
    EXPECT_TRUE(aozora::IsAozoraBunkoText(text.c_str(), length));
  }
}

// A line must open with 底本： after optional spaces, and 入力： or 校正： must follow within a limited
// distance. 底本の親本： does not count, since the colon has to come right after 底本.
TEST(AozoraRecognised, AColophonNeedsItsSourceAndWhoTypedIt) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"本文。\n\n底本：「本」出版社\n　　　1971年発行\n入力：甲\n", true},
      {u"底本：「本」\n校正：乙\n", true},
      {u"　底本：「本」\n　入力：甲\n", true},                                 // spaces before them
      {u"本文。\n入力：甲\n底本：「本」\n", false},                            // the order matters
      {u"底本：「本」\n" + std::u16string(50, u'\n') + u"入力：甲\n", false},  // too far apart
      {u"底本の親本：「本」\n入力：甲\n", false},
      {u"底本:「本」\n入力:甲\n", false},  // half-width colons are no colophon
      {u"", false},
  };
  for (const auto& [text, found] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    EXPECT_EQ(aozora::HasColophon(text.c_str(), int(text.size())), found);
  }
}

TEST(AozoraHead, TitleAndAuthorBeforeTheLegend) {
  struct Case {
    std::u16string head;
    std::u16string title;
    std::u16string author;
  };
  const Case cases[] = {
      {u"坊っちゃん\r\n夏目漱石\r\n\r\n", u"坊っちゃん", u"夏目漱石"},
      {u"罪と罰\r\nドストエフスキー\r\n米川正夫訳\r\n\r\n", u"罪と罰", u"ドストエフスキー"},
      {u"大岡政談\r\n尾佐竹猛校訂\r\n", u"大岡政談", u"尾佐竹猛校訂"},
      {u"群集の人\r\nTHE MAN\r\nポー　Poe\r\n佐々木直次郎訳\r\n", u"群集の人", u"ポー　Poe"},
      {u"　題だけ　\r\n", u"題だけ", u""},
      // as drawn: readings, a base's ｜ and annotations left out, 外字 resolved
      {u"月の道《つきのみち》\r\n｜某《なにがし》［＃「某」に傍点］作\r\n", u"月の道", u"某作"},
      {u"※［＃「口＋愛」、第3水準1-15-23］の話\r\n著者\r\n", u"\u566F\u306E\u8A71", u"著者"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.head));
    // The legend follows the head directly, in some cases with no blank line between, so it alone
    // must be able to end the head.
    const std::u16string text = c.head + kLegend + u"本文\r\n\n";
    const aozora::Head head = aozora::ReadHead(text.c_str(), int(text.size()) - 1);
    EXPECT_EQ(head.title, c.title);
    EXPECT_EQ(head.author, c.author);
  }
}

// The blank line keeps 本文の一行目 out of the head.
TEST(AozoraHead, WithoutLegendTheHeadEndsAtTheFirstBlankLine) {
  const std::u16string text = u"題\n著者\n\n本文の一行目\n\n";
  const aozora::Head head = aozora::ReadHead(text.c_str(), int(text.size()) - 1);
  EXPECT_EQ(head.title, u"題");
  EXPECT_EQ(head.author, u"著者");
}

}  // namespace
