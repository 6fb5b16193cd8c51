#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/SettingsStore.h"
#include "layout/AozoraNotation.h"
#include "layout/Notation.h"
#include "platform/RecordingSurface.h"
#include "render/LineRenderer.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"
#include "views/PageDescribe.h"

namespace {

using Kind = platform::DrawRecord::Kind;

// Draws display line `nLine` from (5, 8) as the view lays it out, but at `indent`.
void DrawAtIndent(const CMakimonoViewBase& view, platform::CDC* surface, int nLine, int indent,
                  int scale) {
  std::optional<layout::LaidLine> line = view.LaidOutLine(nLine);
  ASSERT_TRUE(line);
  line->indent = indent;
  render::DrawLine(pageview::StyleOf(view, scale), view.Geometry(), *line, surface, 5, 8);
}

// Where glyph k of a reading that starts d along the line stands, with the line's origin at
// (5, 8) and the ruby gap plus size 9: one output a reading across a line, glyph by glyph down a
// column (the glyph's corner 8 back).
platform::CPoint ReadingGlyphAt(int layout, int d, int k) {
  switch (layout) {
    case 0: return {5 + d, 8 - 9};
    case 1: return {5 - 9, 8 - d};
    default: return {5 + 9 - 8, 8 + d + 8 * k};
  }
}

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
    Fields(v).m_nLayout = layout;
    Fields(v).m_nDocType = notation::kAozoraAnnotated;
    Fields(v).m_nFontSize = PitchField(v) = 16;
    Fields(v).m_nRubySize = 8;
    Fields(v).m_nRubyGap = 1;
    Fields(v).m_bShowRuby = true;
    ASSERT_TRUE(v.LayoutLines());
    v.Relayout();
  }

  std::vector<platform::DrawRecord> Draw(int nLine, int indent, int scale) {
    platform::RecordingSurface surface(480, 640);
    DrawAtIndent(this->view, &surface, nLine, indent, scale);
    return surface.RecordsOf(Kind::TextOut);
  }

  // Lays `text` out in `layout` and expects its readings to start `starts` pixels along its
  // first line, each glyph where ReadingGlyphAt puts it.
  void ExpectReadingsAt(const std::u16string& text, int layout, const std::vector<int>& starts) {
    Show(text, layout);
    const bool vertical = layout == 3;
    const aozora::DrawnLine line =
        aozora::DrawLineText(this->doc.m_pText.get(), int(text.size()), vertical);
    ASSERT_EQ(line.readings.size(), starts.size());
    std::vector<platform::CPoint> want;
    std::u16string readings;
    for (std::size_t r = 0; r < starts.size(); ++r) {
      const int glyphs = vertical ? int(line.readings[r].text.size()) : 1;
      for (int k = 0; k < glyphs; ++k) want.push_back(ReadingGlyphAt(layout, starts[r], k));
      readings += line.readings[r].text;
    }
    std::vector<platform::CPoint> got;
    for (const auto& r : Draw(0, 0, 1))  // 縦中横 too may be at the ruby size
      if (r.font.lfHeight == 8 && readings.find(r.text) != std::u16string::npos)
        got.push_back({r.x, r.y});
    EXPECT_EQ(got, want);
  }
};

using AozoraDirectTest = AozoraRendererTest<CMakimonoLegacyView>;

TEST_F(AozoraDirectTest, HorizontalLineSkipsAnnotationsAndDrawsGaijiAfterItsIndent) {
  Show(u"［＃２字下げ］漢字《かんじ》※［＃「口＋愛」、第3水準1-15-23］［＃「漢字」に傍点］", 0);
  const auto out = Draw(0, 4, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, u"かんじ");
  EXPECT_EQ(out[0].x, 5 + 32 + (32 - 3 * 8) / 2);  // the reading is centred on its base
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
    Fields(this->view).m_nLayout = c.layout;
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

// Ruby bases as Aozora Bunko marks them, with the font at 16 and ruby 8: each reading starts
// `starts` pixels along the line, centred on its base and overhanging it evenly when longer,
// but never before the line's start or over the reading before it. 縦中横 before a base moves it
// in vertical writing only.
TEST_F(AozoraDirectTest, ReadingsStandCentredOnTheirBases) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<int> starts;
    std::vector<int> verticalStarts = {};  // where they differ
  };
  const Case cases[] = {
      {"BarMarksTheBase", u"あ｜いう《よみ》", {24}},
      {"KanjiRun", u"あ漢字《かんじ》", {20}},
      {"SmallKeIsKanji", u"の三ヶ月《さんかげつ》", {20}},
      {"RepeatMarkIsKanji", u"か人々《ひとびと》", {16}},
      {"ShimeIsKanji", u"の〆切《しめきり》", {16}},
      {"KanaBeforeKanji", u"ひらがな漢字《かんじ》", {68}},
      {"GaijiIsKanji", u"あ※［＃「口＋愛」、第3水準1-15-23］気《あいき》", {20}},
      {"LongerThanItsBase", u"あ字《もじもじ》", {8}},
      {"AtTheLineStart", u"字《もじもじ》", {0}},
      {"PushedPastTheOneBefore", u"あ字《もじもじ》字《もじもじ》", {8, 40}},
      {"UprightBeforeTheBase", u"一［＃縦中横］123［＃縦中横終わり］字《じ》", {44}, {36}},
  };
  for (const Case& c : cases) {
    for (const int layout : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << c.name << " in layout " << layout);
      ExpectReadingsAt(c.text, layout,
                       layout == 3 && !c.verticalStarts.empty() ? c.verticalStarts : c.starts);
    }
  }
}

// A reading over the line's last cell stops at the line's far edge rather than overhang it;
// when the line is too crowded for both, it keeps clear of the reading before.
TEST_F(AozoraDirectTest, ReadingsStayInsideTheLineEnd) {
  for (const int layout : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    Show(u"甲", layout);
    const int n = this->view.Geometry().charsPerLine;
    ASSERT_GT(n, 3);
    // Centred, the last reading of each would start at 16 n - 24.
    ExpectReadingsAt(std::u16string(n - 1, u'あ') + u"字《もじもじ》", layout, {16 * n - 32});
    ExpectReadingsAt(std::u16string(n - 2, u'あ') + u"字《もじもじもじ》字《もじもじ》", layout,
                     {16 * n - 48, 16 * n});
  }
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

// With the body at 16, ruby 8 and gap 1, a spacing of 20 (pitch 36) gives 大見出し 24 and 中見出し
// 20: each keeps its line's far side and grows into the spacing before the line, its reading
// beside it and centred on it, and the text after it starts where it ends. 小見出し stays at 16,
// and a spacing of 8 (pitch 24) leaves no room for more: every heading is at the body size.
TEST_F(AozoraDirectTest, LargerHeadingsGrowIntoTheSpacingBeforeTheirLine) {
  struct Glyph {
    std::u16string text;
    platform::CPoint at;
    int height;
    bool operator==(const Glyph&) const = default;
  };
  struct Case {
    int layout;
    int spacing;
    std::u16string text;
    std::vector<Glyph> glyphs;
  };
  const Case cases[] = {
      {0, 20, u"甲［＃「甲」は大見出し］乙", {{u"甲", {5, 0}, 24}, {u"乙", {29, 8}, 16}}},
      {1, 20, u"甲［＃「甲」は大見出し］乙", {{u"甲", {-3, 8}, 24}, {u"乙", {5, -16}, 16}}},
      {1, 20, u"漢《かん》［＃「漢」は中見出し］", {{u"かん", {-8, 6}, 8}, {u"漢", {1, 8}, 20}}},
      {0, 20, u"漢《かん》［＃「漢」は中見出し］", {{u"かん", {7, -5}, 8}, {u"漢", {5, 4}, 20}}},
      {0, 20, u"甲［＃「甲」は小見出し］乙", {{u"甲", {5, 8}, 16}, {u"乙", {21, 8}, 16}}},
      {0, 8, u"甲［＃「甲」は大見出し］乙", {{u"甲", {5, 8}, 16}, {u"乙", {21, 8}, 16}}},
      {3, 20, u"甲［＃「甲」は大見出し］乙", {{u"甲", {-11, 8}, 24}, {u"乙", {-11, 32}, 16}}},
      {3,
       20,
       u"漢《かん》［＃「漢」は中見出し］",
       {{u"か", {10, 10}, 8}, {u"ん", {10, 18}, 8}, {u"漢", {-11, 8}, 20}}},
      {3, 8, u"甲［＃「甲」は大見出し］乙", {{u"甲", {-11, 8}, 16}, {u"乙", {-11, 24}, 16}}},
      // A 割り注 inside a heading stands in its room after the larger text.
      {0,
       20,
       u"［＃大見出し］甲［＃割り注］あ［＃割り注終わり］乙［＃大見出し終わり］",
       {{u"あ", {29, 8}, 8}, {u"甲", {5, 0}, 24}, {u" ", {29, 8}, 16}, {u"乙", {37, 0}, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << platform::Utf16ToUtf8(c.text) << " " << c.layout << " " << c.spacing);
    Show(c.text, c.layout);
    Fields(this->view).m_nLineSpacing = c.spacing;
    this->view.Relayout();
    std::vector<Glyph> glyphs;
    for (const auto& r : Draw(0, 0, 1)) glyphs.push_back({r.text, {r.x, r.y}, r.font.lfHeight});
    EXPECT_EQ(glyphs, c.glyphs);
  }
}

// A heading longer than a line, at 24 on a line of 16: each of its lines ends inside the page, in
// both directions.
TEST_F(AozoraDirectTest, LongLargerHeadingsStayInsideTheirLines) {
  const std::u16string text(30, u'見');
  for (const int layout : {0, 3}) {
    SCOPED_TRACE(layout);
    Show(text + u"［＃「" + text + u"」は大見出し］", layout);
    Fields(this->view).m_nLineSpacing = 20;
    this->view.Relayout();
    ASSERT_EQ(this->view.HeadingSize(1), 24);
    int drawn = 0;
    for (int line = 0; line < this->view.LineCount(); ++line) {
      for (const auto& r : Draw(line, 0, 1)) {
        ASSERT_EQ(r.font.lfHeight, 24);
        ++drawn;
        if (layout == 0) {
          int end = r.x;
          for (const int a : r.advances) end += a;
          EXPECT_LE(end, 240) << "line " << line;
        } else {
          EXPECT_LE(r.y + 24, 320) << "line " << line;
        }
      }
    }
    EXPECT_GE(drawn, layout == 0 ? 2 : 30);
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
  DrawAtIndent(view, &surface, nLine, 0, 1);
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
       {{u"かんじ", {9, -1}}, {u"﹆", {9, 25}}, {u"﹆", {25, 25}}, {u"漢字", {5, 8}}}},
      // A run with a reading over part of it goes to the other side whole.
      {0,
       u"［＃白丸傍点］来《き》た［＃白丸傍点終わり］",
       {{u"き", {9, -1}}, {u"○", {9, 25}}, {u"○", {25, 25}}, {u"来た", {5, 8}}}},
      // With a side line on its character, a mark stands out past the line (at y 3).
      {0, u"あ［＃「あ」に傍点］［＃「あ」に傍線］", {{u"﹅", {9, -6}}, {u"あ", {5, 8}}}},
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
  Fields(this->view).m_nLineSpacing = 12;  // the whole ruby band before the line
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

// The left side is the side opposite the readings: a left reading, a left note and a left mark
// stand where a mark under a reading is moved to, in every layout; 返り点 start halfway down
// their character there, and 送り仮名 on the reading side in vertical writing, below the line
// across one.
TEST_F(AozoraDirectTest, LeftSideTextsStandOppositeTheReadingsInEveryLayout) {
  const auto where = [&](const std::u16string& text, const std::u16string& glyph) {
    std::vector<platform::CPoint> at;
    for (const auto& [t, p] : DrawInk(this->view, 0).texts)
      if (t == glyph) at.push_back(p);
    EXPECT_EQ(at.size(), 1u) << platform::Utf16ToUtf8(text);
    return at.empty() ? platform::CPoint{} : at[0];
  };
  const auto shown = [&](const std::u16string& text, int layout, const std::u16string& glyph) {
    Show(text, layout);
    return where(text, glyph);
  };
  Fields(this->view).m_nLineSpacing = 12;  // the whole ruby band before the line
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    const platform::CPoint opposite = shown(u"字《か》［＃「字」に傍点］", layout, u"﹅");
    const platform::CPoint right = shown(u"字［＃「字」に傍点］", layout, u"﹅");
    EXPECT_NE(opposite, right);
    EXPECT_EQ(shown(u"字［＃「字」の左に傍点］", layout, u"﹅"), opposite);
    EXPECT_EQ(shown(u"［＃左に傍点］字［＃左に傍点終わり］", layout, u"﹅"), opposite);
    EXPECT_EQ(shown(u"字［＃「字」の左に「ぢ」のルビ］", layout, u"ぢ"), opposite);
    EXPECT_EQ(shown(u"字《か》［＃「字」の左に「ぢ」のルビ］", layout, u"ぢ"), opposite);
    EXPECT_EQ(shown(u"字［＃「字」の左に「ぢ」の注記］", layout, u"ぢ"), opposite);
    EXPECT_EQ(shown(u"字［＃「字」に「ぢ」の注記］", layout, u"ぢ"), right);
    EXPECT_EQ(shown(u"字［＃「字」に「×」の傍記］", layout, u"×"), right);
    // Kanbun marks take no cell and stand from the middle of their character, 4 further on.
    const layout::LayoutRow& row = this->view.Geometry().Row();
    const platform::CPoint lower{opposite.x + 4 * row.run.dx, opposite.y + 4 * row.run.dy};
    EXPECT_EQ(shown(u"字［＃レ］", layout, u"レ"), lower);
    const platform::CPoint rightLower{right.x + 4 * row.run.dx, right.y + 4 * row.run.dy};
    EXPECT_EQ(shown(u"字［＃（ノ）］", layout, u"ノ"), row.vertical ? rightLower : lower);
  }
}

TEST_F(AozoraDirectTest, EmphasisMarksAreDrawnWithRubyOff) {
  Fields(this->view).m_nLineSpacing = 12;  // the whole ruby band before the line
  Show(u"漢字《かんじ》［＃「漢字」に傍点］", 0);
  Fields(this->view).m_bShowRuby = false;
  const auto texts = DrawInk(this->view, 0).texts;
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], std::make_pair(std::u16string(u"﹅"), platform::CPoint{9, -1}));
}

// Marks and small text are body typography: with ruby off they keep the ruby size.
TEST_F(AozoraDirectTest, MarksAndSmallTextKeepTheRubySizeWithRubyOff) {
  for (const int layout : {0, 3}) {
    SCOPED_TRACE(layout);
    Show(u"あ［＃「あ」に傍点］x［＃「x」は行右小書き］", layout);
    Fields(this->view).m_bShowRuby = false;
    this->view.Relayout();
    const auto out = Draw(0, 0, 1);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0].text, u"﹅");
    EXPECT_EQ(out[0].font.lfHeight, 8);
    EXPECT_EQ(out[1].text, u"x");
    EXPECT_EQ(out[1].font.lfHeight, 8);
  }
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

// A 罫囲み is a one-pixel box tight about its characters' cells, from just before the body's
// edge on the ruby side to its far edge; a block's box runs along the whole line's measure and
// closes its sides on its first and last lines.
TEST_F(AozoraDirectTest, BoxesAreRuledAroundTheirText) {
  const std::u16string kBlock = u"［＃ここから罫囲み］\n一\n二\n［＃ここで罫囲み終わり］\n外";
  struct Case {
    int layout;
    std::u16string text;
    int line;
    std::vector<platform::CRect> rects;
  };
  const Case cases[] = {
      {0, u"前枠［＃「枠」は罫囲み］", 0, {{21, 7, 22, 24}, {36, 7, 37, 24}, {21, 7, 37, 8}, {21, 23, 37, 24}}},
      {0, u"［＃罫囲み］枠内［＃罫囲み終わり］", 0, {{5, 7, 6, 24}, {36, 7, 37, 24}, {5, 7, 37, 8}, {5, 23, 37, 24}}},
      {3, u"前枠［＃「枠」は罫囲み］", 0, {{-11, 24, 6, 25}, {-11, 39, 6, 40}, {5, 24, 6, 40}, {-11, 24, -10, 40}}},
      // 14 cells from 5, 3 pixels out either end; the spacing of 10 before the line is clipped
      // by the surface's top.
      {0, kBlock, 0, {{2, 0, 3, 24}, {231, 0, 232, 24}, {2, 0, 232, 1}}},
      {0, kBlock, 1, {{2, 0, 3, 24}, {231, 0, 232, 24}, {2, 23, 232, 24}}},
      {0, kBlock, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text) + " line " + std::to_string(c.line));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, c.line).rects, c.rects);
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

TEST_F(AozoraDirectTest, ItalicTextIsDrawnInASlantedFont) {
  for (const int layout : {0, 3}) {
    SCOPED_TRACE(layout);
    Show(u"前［＃斜体］傾き［＃斜体終わり］後［＃「後」は斜体］", layout);
    platform::RecordingSurface surface(480, 640);
    ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, 0), 0);
    std::u16string slanted, upright;
    for (const auto& r : surface.RecordsOf(Kind::TextOut)) (r.font.lfItalic ? slanted : upright) += r.text;
    EXPECT_EQ(slanted, u"傾き後");
    EXPECT_EQ(upright, u"前");
  }
}

// Sized text is drawn at its step's size (16 one step up is 19, down 13), each character on from
// where the one before it ends, keeping the line's far side as larger headings do. The larger
// text outgrows the fixture's line spacing: its line takes a blank slot before it, and stands
// centred with its readings' room in the room from the line before's body to its own slot's far
// side: 24 + 8 + 16 less 19 and 9, halved, 10 back.
TEST_F(AozoraDirectTest, SizedTextIsDrawnAtItsSize) {
  Show(u"前［＃１段階大きな文字］大［＃大きな文字終わり］後小［＃「小」は１段階小さな文字］", 0);
  ASSERT_EQ(this->view.LineCount(), 2);
  EXPECT_EQ(this->view.LaidOutLine(0)->body, u"");
  platform::RecordingSurface surface(480, 640);
  ASSERT_EQ(this->view.DrawLine(&surface, 5, 8, 1), 0);
  std::vector<std::tuple<std::u16string, int, int, int>> runs;
  for (const auto& r : surface.RecordsOf(Kind::TextOut))
    runs.push_back({r.text, r.x, r.y, r.font.lfHeight});
  const std::vector<std::tuple<std::u16string, int, int, int>> expected = {
      {u"前", 5, -2, 16}, {u"大", 21, -5, 19}, {u"後", 40, -2, 16}, {u"小", 56, 1, 13}};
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

// In columns type 3 turns the hyphen as it turns the dashes; types 0 to 2 draw it as they always
// have, upright.
TEST_F(AozoraDirectTest, HyphensTurnWithTheDashesInColumns) {
  Show(u"あ‐―い", 3);
  const auto turnOf = [&](char16_t ch) {
    for (const auto& r : Draw(0, 0, 1))
      if (r.text == std::u16string(1, ch)) return r.font.lfEscapement;
    ADD_FAILURE() << "not drawn";
    return -1;
  };
  EXPECT_NE(turnOf(u'―'), turnOf(u'あ'));
  EXPECT_EQ(turnOf(u'‐'), turnOf(u'―'));
  Fields(this->view).m_nDocType = notation::kAozoraBunko;
  ASSERT_TRUE(this->view.LayoutLines());
  this->view.Relayout();
  EXPECT_EQ(turnOf(u'‐'), turnOf(u'あ'));
}

// With the automatic 縦中横 a vertical line sets each run of exactly two half-width digits
// upright in one cell, as the annotation does; three digits and a reading's digits lie as
// written, and so does everything in horizontal writing.
TEST_F(AozoraDirectTest, TwoDigitRunsStandUprightWithTheSetting) {
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  settings::AppSettings owner;
  owner.m_bAutoTateChuYoko = TRUE;
  this->view.ShareDisplaySettings(&owner);
  struct Case {
    int layout;
    std::u16string text;
    Texts texts;
  };
  const Case cases[] = {
      {3, u"甲12乙", {{u"甲", {-11, 8}}, {u"1", {-11, 24}}, {u"2", {-3, 24}}, {u"乙", {-11, 40}}}},
      // Lying on their side: turned half-width glyphs, each half a cell along.
      {3, u"甲123", {{u"甲", {-11, 8}}, {u"1", {7, 24}}, {u"2", {7, 32}}, {u"3", {7, 40}}}},
      {3, u"漢《12》", {{u"1", {15, 12}}, {u"2", {15, 16}}, {u"漢", {-11, 8}}}},
      {0, u"甲12乙", {{u"甲12乙", {5, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
  this->view.ShareDisplaySettings(nullptr);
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
      // Superscripts are raised, subscripts lowered, as the right and left forms are.
      {0, u"x2［＃「2」は上付き小文字］", {{u"2", {13, 8}}, {u"x ", {5, 8}}}},
      {0, u"H［＃下付き小文字］2［＃下付き小文字終わり］O", {{u"2", {13, 16}}, {u"H O", {5, 8}}}},
      {3, u"甲乙［＃「乙」は上付き小文字］", {{u"乙", {-3, 28}}, {u"甲", {-11, 8}}, {u"　", {-11, 24}}}},
      {3,
       u"甲乙［＃「乙」は行右小書き］",
       {{u"乙", {-3, 28}}, {u"甲", {-11, 8}}, {u"　", {-11, 24}}}},
      {3,
       u"甲乙［＃「乙」は行左小書き］",
       {{u"乙", {-11, 28}}, {u"甲", {-11, 8}}, {u"　", {-11, 24}}}},
      // 縦中横 too: both upright, side by side in the small cell.
      {3,
       u"甲［＃行右小書き］10［＃「10」は縦中横］［＃行右小書き終わり］",
       {{u"1", {-3, 28}}, {u"0", {1, 28}}, {u"甲", {-11, 8}}, {u" ", {-11, 24}}, {u" ", {-3, 24}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

// A 割り注 at half the body size (8) in two lines inside its line, the first half on the ruby
// side (upper, right), in the room of half its characters; the body leaves that room blank. A
// reading inside the note is dropped; one after it stands over its base where the room put it.
TEST_F(AozoraDirectTest, SplitNoteStandsInTwoHalvesInItsRoom) {
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  struct Case {
    int layout;
    std::u16string text;
    Texts texts;
  };
  const Case cases[] = {
      {0,
       u"甲［＃割り注］あいう［＃割り注終わり］乙",
       {{u"あい", {21, 8}}, {u"う", {21, 16}}, {u"甲　乙", {5, 8}}}},
      // ［＃改行］ ends the first line of the note there, and the room is the longer half's.
      {0,
       u"甲［＃割り注］あ［＃改行］いうえ［＃割り注終わり］乙",
       {{u"あ", {21, 8}}, {u"いうえ", {21, 16}}, {u"甲　 乙", {5, 8}}}},
      // Turned left: the line runs up, the first half on the left (the ruby side).
      {1,
       u"甲［＃割り注］あいう［＃割り注終わり］乙",
       {{u"あい", {5, -8}}, {u"う", {13, -8}}, {u"甲　乙", {5, 8}}}},
      {3,
       u"甲［＃割り注］あいう［＃割り注終わり］乙",
       {{u"あ", {-3, 24}},
        {u"い", {-3, 32}},
        {u"う", {-11, 24}},
        {u"甲", {-11, 8}},
        {u"　", {-11, 24}},
        {u"乙", {-11, 40}}}},
      {0,
       u"［＃割り注］あいう［＃割り注終わり］漢《かん》",
       {{u"かん", {21, -1}}, {u"あい", {5, 8}}, {u"う", {5, 16}}, {u"　漢", {5, 8}}}},
      // A reading after the note stays centred on its base.
      {0,
       u"［＃割り注］あいう［＃割り注終わり］漢《か》",
       {{u"か", {25, -1}}, {u"あい", {5, 8}}, {u"う", {5, 16}}, {u"　漢", {5, 8}}}},
      {0,
       u"甲［＃割り注］注《ちゅう》記［＃割り注終わり］",
       {{u"注", {21, 8}}, {u"記", {21, 16}}, {u"甲 ", {5, 8}}}},
      // Nested: the inner markers are ignored.
      {0,
       u"［＃割り注］あ［＃割り注］い［＃割り注終わり］う［＃割り注終わり］乙",
       {{u"あい", {5, 8}}, {u"う", {5, 16}}, {u"　乙", {5, 8}}}},
      // Never closed: the note ends with its line.
      {0, u"甲［＃割り注］あい\n乙", {{u"あ", {21, 8}}, {u"い", {21, 16}}, {u"甲 ", {5, 8}}}},
      {0, u"甲［＃割り注］［＃割り注終わり］乙", {{u"甲乙", {5, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, c.layout);
    EXPECT_EQ(DrawInk(this->view, 0).texts, c.texts);
  }
}

// N段階大きな/小さな文字 inside a 割り注 are drawn at their steps from the note's size (half the
// body's at those steps), each half against the line's middle, in the room their size takes.
TEST_F(AozoraDirectTest, SizedTextInASplitNoteIsDrawnAtItsSize) {
  struct Case {
    std::u16string text;
    std::vector<std::tuple<std::u16string, platform::CPoint, int>> texts;  // text, where, size
  };
  const Case cases[] = {
      {u"甲［＃割り注］あい［＃２段階大きな文字］うえ［＃大きな文字終わり］［＃割り注終わり］乙",
       {{u"あい", {21, 8}, 8}, {u"うえ", {21, 16}, 11}, {u"甲　 乙", {5, 8}, 16}}},
      {u"甲［＃割り注］［＃２段階小さな文字］あいうえ［＃小さな文字終わり］［＃割り注終わり］乙",
       {{u"あい", {21, 11}, 5}, {u"うえ", {21, 16}, 5}, {u"甲　乙", {5, 8}, 16}}},
      // A run of each size along a half, one after the other.
      {u"甲［＃割り注］あい［＃１段階大きな文字］う［＃大きな文字終わり］え［＃割り注終わり］乙",
       {{u"あい", {21, 8}, 8}, {u"う", {21, 16}, 9}, {u"え", {30, 16}, 8}, {u"甲　 乙", {5, 8}, 16}}},
      {u"甲［＃割り注］あ大［＃「大」は１段階大きな文字］［＃割り注終わり］乙",
       {{u"あ", {21, 8}, 8}, {u"大", {21, 16}, 9}, {u"甲　乙", {5, 8}, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    Show(c.text, 0);
    std::vector<std::tuple<std::u16string, platform::CPoint, int>> got;
    for (const auto& r : Draw(0, 0, 1)) got.emplace_back(r.text, platform::CPoint{r.x, r.y}, r.font.lfHeight);
    EXPECT_EQ(got, c.texts);
  }
}

// A note longer than the line's room goes on over the next line, each line's part split in two
// halves of its own; the note's characters are all drawn once, in order.
TEST_F(AozoraDirectTest, LongSplitNoteGoesOnOverTheNextLine) {
  Show(u"甲", 0);
  const int n = this->view.Geometry().charsPerLine;
  std::u16string note;
  for (int k = 0; k < 4 * n + 6; ++k) note += static_cast<char16_t>(u'一' + k);
  Show(u"［＃割り注］" + note + u"［＃割り注終わり］乙", 0);
  ASSERT_EQ(this->view.LineCount(), 2);
  using Texts = std::vector<std::pair<std::u16string, platform::CPoint>>;
  const Texts first = {{note.substr(0, 2 * n), {5, 8}},
                       {note.substr(2 * n, 2 * n), {5, 16}},
                       {std::u16string(n, u'　'), {5, 8}}};
  const Texts second = {
      {note.substr(4 * n, 3), {5, 8}}, {note.substr(4 * n + 3, 3), {5, 16}}, {u"　 乙", {5, 8}}};
  EXPECT_EQ(DrawInk(this->view, 0).texts, first);
  EXPECT_EQ(DrawInk(this->view, 1).texts, second);
}

// The note's glyphs are made at half the body size, in each view's scale.
TEST_F(AozoraDirectTest, SplitNoteIsDrawnInTheHalfSizeFont) {
  Show(u"甲［＃割り注］あい［＃割り注終わり］", 0);
  const auto out = Draw(0, 0, 1);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].font.lfHeight, 8);
  EXPECT_EQ(out[2].font.lfHeight, 16);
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
                                   u"［＃「甲」に丸傍点］",
                                   u"［＃割り注］",
                                   u"［＃割り注終わり］"};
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
  if (!readme) FAIL() << "corpus missing";
  int drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path())) {
    if (entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().filename());
    auto& v = this->view;
    Fields(v).m_nDocType = notation::kAozoraAnnotated;
    ASSERT_TRUE(this->doc.LoadDocument(platform::Utf8ToUtf16(entry.path().string())));
    Fields(v).m_nDocType = notation::kAozoraAnnotated;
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
