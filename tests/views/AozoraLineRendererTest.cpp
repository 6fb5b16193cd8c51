#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "layout/Notation.h"
#include "platform/RecordingSurface.h"
#include "render/LineRenderer.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

using Kind = platform::DrawRecord::Kind;

template <class View>
class AozoraRendererTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  void SetUp() override {
    testsupport::ReaderFixtureFor<View>::SetUp();
    this->CreateView(240, 320);
    this->view.SetClientSize(240, 320);
  }

  // Puts `text` into the document as a load would leave it, laid out in type 3.
  void Show(const std::u16string& text, int layout) {
    auto& v = this->view;
    auto& d = this->doc;
    d.m_nTextLength = static_cast<int>(text.size()) + 1;
    d.m_pText = std::make_unique<char16_t[]>(text.size() + 5);
    std::copy(text.begin(), text.end(), d.m_pText.get());
    d.m_pText[text.size()] = d.m_pText[text.size() + 1] = u'\n';
    v.m_nLayout = layout;
    v.m_nDocType = notation::kAozoraAnnotated;
    v.m_nFontSize = v.m_nPitchFontSize = 16;
    v.m_nRubySize = 8;
    v.m_nRubyGap = 1;
    v.m_bShowRuby = true;
    ASSERT_TRUE(v.LayoutLines());
    v.Relayout();
  }

  std::vector<platform::DrawRecord> Draw(int nLine, int indent, int scale) {
    platform::RecordingSurface surface(480, 640);
    EXPECT_EQ(render::DrawAnnotatedLine(this->view, &surface, 5, 8, nLine, indent, scale), 0);
    return surface.RecordsOf(Kind::TextOut);
  }
};

using AozoraDirectTest = AozoraRendererTest<CMakimonoLegacyView>;

TEST_F(AozoraDirectTest, HorizontalLineSkipsAnnotationsAndDrawsGaijiAfterItsIndent) {
  Show(u"［＃２字下げ］漢字《かんじ》※［＃「口＋愛」、第3水準1-15-23］［＃「漢字」に傍点］", 0);
  const auto out = Draw(0, 4, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, u"かんじ");
  EXPECT_EQ(out[0].x, 5 + 32 + 32 - 3 * 8);  // the reading ends over the end of its base
  EXPECT_EQ(out[1].text, u"漢字\u566F");
  EXPECT_EQ(out[1].x, 5 + 32);
  EXPECT_EQ(out[1].y, 8);
  EXPECT_EQ(out[1].advances, (std::vector<int>{16, 16, 16}));
}

TEST_F(AozoraDirectTest, IndentGoesAlongTheLineInEveryLayout) {
  Show(u"甲", 0);
  struct Case {
    int layout;
    int dx;
    int dy;
  };
  const Case cases[] = {{0, 16, 0}, {1, 0, -16}, {2, 0, 16}, {4, 16, 0}, {5, -16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    this->view.m_nLayout = c.layout;
    this->view.Relayout();
    const auto plain = Draw(0, 0, 1);
    const auto indented = Draw(0, 2, 1);
    ASSERT_EQ(plain.size(), indented.size());
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(indented[0].x - plain[0].x, c.dx);
    EXPECT_EQ(indented[0].y - plain[0].y, c.dy);
  }
}

TEST_F(AozoraDirectTest, DrawLineInTypeThreeNeverDrawsAnAnnotation) {
  Show(
      u"題\n［＃改ページ］\n［＃３字下げ］第一［＃「第一」は中見出し］\n本文※［＃「ユの下に鴉」、16"
      u"9-5］"
      u"の［＃「の」に傍点］《ルビ》続き",
      0);
  for (int line = 0; line < this->view.LineCount(); ++line) {
    platform::RecordingSurface surface(480, 640);
    ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, line), 0);
    for (const auto& r : surface.RecordsOf(Kind::TextOut)) {
      EXPECT_EQ(r.text.find(u"［＃"), std::u16string::npos) << "line " << line;
      EXPECT_EQ(r.text.find(u'※'), std::u16string::npos) << "line " << line;
    }
  }
}

// A page draws each line at the indent its layout gave it: the line's own, a block's, the
// wrap of a long line, and the far end for a raised line.
TEST_F(AozoraDirectTest, DrawLineStandsEachLineAtItsLaidOutIndent) {
  Show(
      u"［＃２字下げ］甲\n［＃ここから３字下げ］\n乙\n［＃ここで字下げ終わり］\n丙\n［＃地から１字"
      u"上げ］丁\n",
      0);
  const int cells = this->view.Geometry().charsPerLine;
  struct Case {
    int line;
    std::u16string body;
    int x;
  };
  const Case cases[] = {{0, u"甲", 5 + 2 * 16},
                        {1, u"乙", 5 + 3 * 16},
                        {2, u"丙", 5},
                        {3, u"丁", 5 + (cells - 2) * 16}};
  ASSERT_EQ(this->view.LineCount(), 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::RecordingSurface surface(480, 640);
    ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, c.line), 0);
    const auto out = surface.RecordsOf(Kind::TextOut);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, c.body);
    EXPECT_EQ(out[0].x, c.x);
  }
}

TEST_F(AozoraDirectTest, VerticalLineGlyphsStartAfterTheIndent) {
  Show(u"［＃２字下げ］甲乙", 3);
  const auto plain = Draw(0, 0, 1);
  const auto indented = Draw(0, 4, 1);
  ASSERT_EQ(indented.size(), 2u);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(indented[0].text, u"甲");
  EXPECT_EQ(indented[0].y - plain[0].y, 32);
  EXPECT_EQ(indented[1].y - plain[1].y, 32);
}

// Heading text is drawn in the bold body font, the rest of its line in the plain one, each run
// where the characters before it end; horizontally and glyph by glyph.
TEST_F(AozoraDirectTest, HeadingTextIsDrawnBold) {
  struct Case {
    int layout;
    std::u16string text;
    std::vector<std::pair<std::u16string, bool>> runs;  // text drawn, in bold
  };
  const Case cases[] = {
      {0, u"第一章［＃「第一章」は中見出し］", {{u"第一章", true}}},
      {0, u"本文［＃「本文」は小見出し］続き", {{u"本文", true}, {u"続き", false}}},
      {0,
       u"前置き［＃同行中見出し］見出し［＃同行中見出し終わり］後",
       {{u"前置き", false}, {u"見出し", true}, {u"後", false}}},
      {0, u"ただの行", {{u"ただの行", false}}},
      {3, u"甲［＃「甲」は大見出し］乙", {{u"甲", true}, {u"乙", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    platform::RecordingSurface surface(480, 640);
    ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, 0), 0);
    std::vector<std::pair<std::u16string, bool>> runs;
    int lastEnd = 5;
    for (const auto& r : surface.RecordsOf(Kind::TextOut)) {
      const bool bold = r.font.lfWeight == platform::FW_BOLD;
      if (!runs.empty() && runs.back().second == bold && c.layout == 3) {
        runs.back().first += r.text;
      } else {
        runs.push_back({r.text, bold});
      }
      if (c.layout == 0) {
        EXPECT_EQ(r.x, lastEnd) << "a run starts where the one before ends";
        lastEnd = r.x + 16 * static_cast<int>(r.text.size());
      }
    }
    EXPECT_EQ(runs, c.runs);
  }
}

// Where marks and lines stand, and what they are: the text records in drawing order, and the
// rectangles filled.
struct Ink {
  std::vector<std::pair<std::u16string, platform::CPoint>> texts;
  std::vector<platform::CRect> rects;
};

Ink DrawInk(CMakimonoViewBase& view, int nLine) {
  platform::RecordingSurface surface(480, 640);
  EXPECT_EQ(render::DrawAnnotatedLine(view, &surface, 5, 8, nLine, 0, 1), 0);
  Ink ink;
  for (const auto& r : surface.Records()) {
    if (r.kind == Kind::TextOut) ink.texts.push_back({r.text, {r.x, r.y}});
    if (r.kind == Kind::FillSolidRect) ink.rects.push_back(r.rect);
  }
  return ink;
}

// With the font at 16, ruby 8 and gap 1, a mark is centred on its character at the ruby size: 4
// on along the line, and stands the gap plus the ruby size back (horizontal, y - 9) or over
// (vertical: the column's glyph corner 8 back from x + 9), or on the other side of the body
// when a reading is over it.
TEST_F(AozoraDirectTest, EmphasisMarksStandCentredBesideEachCharacter) {
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  struct Case {
    int layout;
    std::u16string text;
    Texts texts;
  };
  const Case cases[] = {
      {0,
       u"あれ［＃「あれ」に傍点］が",
       {{u"﹅", {9, -1}}, {u"﹅", {25, -1}}, {u"あれが", {5, 8}}}},
      {0, u"［＃丸傍点］甲［＃丸傍点終わり］乙", {{u"●", {9, -1}}, {u"甲乙", {5, 8}}}},
      {0, u"a［＃「a」にばつ傍点］", {{u"×", {5, -1}}, {u"a", {5, 8}}}},  // half-width: 4 - 4 + 0
      {0,
       u"漢字《かんじ》［＃「漢字」に白ゴマ傍点］",
       {{u"かんじ", {13, -1}}, {u"﹆", {9, 25}}, {u"﹆", {25, 25}}, {u"漢字", {5, 8}}}},
      {3,
       u"あれ［＃「あれ」に傍点］が",
       {{u"﹅", {6, 12}},
        {u"﹅", {6, 28}},
        {u"あ", {-11, 8}},
        {u"れ", {-11, 24}},
        {u"が", {-11, 40}}}},
      {3,
       u"［＃ここから蛇の目傍点］\n甲\n［＃ここで蛇の目傍点終わり］",
       {{u"◉", {6, 12}}, {u"甲", {-11, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

TEST_F(AozoraDirectTest, EmphasisMarksAreDrawnWithRubyOff) {
  Show(u"漢字《かんじ》［＃「漢字」に傍点］", 0);
  this->view.m_bShowRuby = false;
  const auto texts = DrawInk(this->view, 0).texts;
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], std::make_pair(std::u16string(u"﹅"), platform::CPoint{9, -1}));
}

// A line beside each character, in the middle of the ruby band: y from 8 - 5, one pixel thick.
TEST_F(AozoraDirectTest, SideLinesAreFilledBesideTheirCharacters) {
  struct Case {
    int layout;
    std::u16string text;
    std::vector<platform::CRect> rects;
  };
  const Case cases[] = {
      {0, u"あれ［＃「あれ」に傍線］", {{5, 3, 21, 4}, {21, 3, 37, 4}}},
      {0, u"あ［＃「あ」に二重傍線］", {{5, 0, 21, 1}, {5, 5, 21, 6}}},
      {0, u"あ［＃「あ」に破線］", {{5, 3, 13, 4}}},
      {0, u"あ［＃「あ」に鎖線］", {{5, 3, 13, 4}, {17, 3, 18, 4}}},
      {0, u"あ［＃「あ」に波線］", {{5, 1, 9, 2}, {9, 3, 13, 4}, {13, 5, 17, 6}, {17, 3, 21, 4}}},
      {3, u"あれ［＃「あれ」に傍線］", {{9, 8, 10, 24}, {9, 24, 10, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).rects, c.rects);
  }
}

TEST_F(AozoraDirectTest, BoldTextIsDrawnInTheBoldFont) {
  Show(u"前［＃太字］濃く［＃太字終わり］後［＃「後」は太字］", 0);
  platform::RecordingSurface surface(480, 640);
  ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, 0), 0);
  std::vector<std::pair<std::u16string, bool>> runs;
  for (const auto& r : surface.RecordsOf(Kind::TextOut))
    runs.push_back({r.text, r.font.lfWeight == platform::FW_BOLD});
  const std::vector<std::pair<std::u16string, bool>> expected = {{u"前", false}, {u"濃く後", true}};
  EXPECT_EQ(runs, expected);
}

// Bad input: nothing found, nothing marked; a reading's character is not the body's.
TEST_F(AozoraDirectTest, MarksOnTextNotThereDrawNothing) {
  const std::u16string texts[] = {
      u"あれ［＃「これ」に傍点］",
      u"［＃「あれ」に傍点］あれ",
      u"漢字《か［＃「か」に傍点］んじ》",
      u"甲［＃傍点終わり］",
  };
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    Show(text, 0);
    const Ink ink = DrawInk(this->view, 0);
    EXPECT_TRUE(ink.rects.empty());
    for (const auto& t : ink.texts) EXPECT_EQ(t.first.find(u'﹅'), std::u16string::npos);
  }
}

// A style that starts on one line and ends on a later one marks the lines between too.
TEST_F(AozoraDirectTest, MarksGoOnOverLineAndPageBreaks) {
  Show(u"［＃傍点］甲\n乙\n［＃改ページ］\n丙［＃傍点終わり］丁", 0);
  ASSERT_EQ(this->view.LineCount(), 3);
  const int marks[] = {1, 1, 1};
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    const auto texts = DrawInk(this->view, line).texts;
    const auto n =
        std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == u"﹅"; });
    EXPECT_EQ(n, marks[line]);
  }
}

// 縦中横 in vertical writing: side by side across the column in one cell, centred, at the ruby
// size when the body size would not fit; horizontal writing draws it as written.
TEST_F(AozoraDirectTest, UprightTextStandsInOneCell) {
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  struct Case {
    int layout;
    std::u16string text;
    Texts texts;
  };
  const Case cases[] = {
      {3,
       u"甲12［＃「12」は縦中横］乙",
       {{u"甲", {-11, 8}}, {u"1", {-11, 24}}, {u"2", {-3, 24}}, {u"乙", {-11, 40}}}},
      {3,
       u"甲［＃縦中横］123［＃縦中横終わり］乙",
       {{u"甲", {-11, 8}},
        {u"1", {-9, 28}},
        {u"2", {-5, 28}},
        {u"3", {-1, 28}},
        {u"乙", {-11, 40}}}},
      {3, u"！？［＃「！？」は縦中横］", {{u"！", {-11, 12}}, {u"？", {-3, 12}}}},
      {0, u"甲12［＃「12」は縦中横］乙", {{u"甲12乙", {5, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

// Small text at the ruby size in its own cell, centred along it: against the right (upper)
// side, the left (lower) side, or across the middle; the body leaves the cell blank.
TEST_F(AozoraDirectTest, SmallTextStandsBesideTheLineInItsCell) {
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  struct Case {
    int layout;
    std::u16string text;
    Texts texts;
  };
  const Case cases[] = {
      {0, u"H2［＃「2」は行左小書き］O", {{u"2", {13, 16}}, {u"H O", {5, 8}}}},
      {0, u"x［＃行右小書き］2［＃行右小書き終わり］", {{u"2", {13, 8}}, {u"x ", {5, 8}}}},
      {0, u"甲乙［＃「乙」は小書き］", {{u"乙", {25, 12}}, {u"甲　", {5, 8}}}},
      {3,
       u"甲乙［＃「乙」は行右小書き］",
       {{u"乙", {-3, 28}}, {u"甲", {-11, 8}}, {u"　", {-11, 24}}}},
      {3,
       u"甲乙［＃「乙」は行左小書き］",
       {{u"乙", {-11, 28}}, {u"甲", {-11, 8}}, {u"　", {-11, 24}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

// Closed style annotations, 縦中横 and repeat marks in any order draw in both directions
// without an annotation.
TEST_F(AozoraDirectTest, RandomStylesDrawNoAnnotation) {
  const std::u16string pieces[] = {u"］",
                                   u"《",
                                   u"》",
                                   u"｜",
                                   u"\n",
                                   u"「",
                                   u"」",
                                   u"甲",
                                   u"1",
                                   u"／",
                                   u"＼",
                                   u"″",
                                   u"縦中横",
                                   u"傍点",
                                   u"終わり",
                                   u"「甲」は縦中横",
                                   u"「1」に波線",
                                   u"「甲」は太字",
                                   u"［＃縦中横］",
                                   u"［＃縦中横終わり］",
                                   u"［＃「11」は縦中横］",
                                   u"［＃「甲」に丸傍点］"};
  std::mt19937 random(31);
  for (int book = 0; book < 200; ++book) {
    const std::u16string text = testsupport::RandomText(random, pieces, 30);
    for (const int layout : {0, 3}) {
      SCOPED_TRACE(testing::Message() << platform::Utf16ToUtf8(text) << " " << layout);
      Show(text, layout);
      for (int line = 0; line < this->view.LineCount(); ++line)
        for (const auto& t : DrawInk(this->view, line).texts)
          ASSERT_EQ(t.first.find(u"［＃"), std::u16string::npos) << "line " << line;
    }
  }
}

// Every display line of every real book, drawn in type 3, shows no annotation.
TEST_F(AozoraDirectTest, CorpusBooksDrawNoAnnotation) {
  const auto readme = testsupport::CorpusFile("README.md");
  if (!readme) GTEST_SKIP() << "the corpus is not here";
  int drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path())) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename());
    auto& v = this->view;
    v.m_nDocType = notation::kAozoraAnnotated;
    ASSERT_TRUE(this->doc.LoadDocument(platform::Utf8ToUtf16(entry.path().string())));
    v.m_nDocType = notation::kAozoraAnnotated;
    v.Relayout();
    v.FinishLayout();
    ASSERT_GT(v.LineCount(), 0);
    platform::RecordingSurface surface(480, 640);
    for (int line = 0; line < v.LineCount(); ++line) {
      surface.Clear();
      ASSERT_EQ(v.DrawLine(&surface, 5, 8, line), 0);
      ++drawn;
      for (const auto& r : surface.RecordsOf(Kind::TextOut))
        ASSERT_EQ(r.text.find(u"［＃"), std::u16string::npos)
            << "line " << line << ": " << platform::Utf16ToUtf8(r.text);
    }
  }
  EXPECT_GT(drawn, 100000);  // the books were there and laid out
}

}  // namespace
