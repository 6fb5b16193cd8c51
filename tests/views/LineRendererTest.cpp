#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "platform/RecordingSurface.h"
#include "render/LineRenderer.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"
#include "views/PositionDisplay.h"

namespace {

using platform::DrawRecord;
using Kind = platform::DrawRecord::Kind;

struct Settings {
  int layout = 0;
  int docType = 0;
  int fontSize = 16;
  int rubySize = 8;
  int rubyGap = 1;
  int lineSpacing = 8;
  bool showRuby = true;
};

template <class View>
class RendererTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  void SetUp() override {
    testsupport::ReaderFixtureFor<View>::SetUp();
    this->CreateView(240, 320);
    this->view.SetClientSize(240, 320);  // the anti-aliased view ignores its first
  }

  // Puts `text` into the document as a load would leave it, with these settings.
  void Show(const std::u16string& text, const Settings& s) {
    auto& v = this->view;
    auto& d = this->doc;
    d.m_nTextLength = static_cast<int>(text.size()) + 1;
    d.m_pText = std::make_unique<char16_t[]>(text.size() + 5);
    std::copy(text.begin(), text.end(), d.m_pText.get());
    d.m_pText[text.size()] = d.m_pText[text.size() + 1] = u'\n';
    Fields(v).m_nLayout = s.layout;
    Fields(v).m_nDocType = s.docType;
    Fields(v).m_nFontSize = PitchField(v) = s.fontSize;
    Fields(v).m_nRubySize = s.rubySize;
    Fields(v).m_nRubyGap = s.rubyGap;
    Fields(v).m_nLineSpacing = s.lineSpacing;
    Fields(v).m_bShowRuby = s.showRuby;
    ASSERT_TRUE(v.LayoutLines());
    v.Relayout();
  }

  std::vector<DrawRecord> DrawFirstLine(int x, int y) {
    platform::RecordingSurface surface(480, 640);
    EXPECT_EQ(this->view.DrawLine(&surface, x, y, 0), 0);
    return surface.RecordsOf(Kind::TextOut);
  }

  // The font slot a text output used.
  int SlotOf(const DrawRecord& r, bool ruby = false) {
    const auto& fonts = ruby ? this->view.RubyFonts() : this->view.BodyFonts();
    for (int k = 0; k < 4; ++k)
      if (!fonts[k].IsEmpty() && fonts[k].Id() == r.fontId) return k;
    return -1;
  }
};

using DirectTest = RendererTest<CMakimonoLegacyView>;
using AntiAliasedTest = RendererTest<CMakimonoView>;

TEST_F(DirectTest, HorizontalBodyIsOneOutputWithHalfAndFullAdvances) {
  Show(u"ab漢", {.layout = 0, .fontSize = 15});
  const auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, u"ab漢");
  EXPECT_EQ(out[0].advances, (std::vector<int>{7, 7, 15}));
  EXPECT_EQ(out[0].mode, platform::TRANSPARENT);
  EXPECT_EQ(SlotOf(out[0]), 0);
}

TEST_F(DirectTest, VerticalRunAdvancesInSinglePrecision) {
  Show(u"ab漢", {.layout = 3, .fontSize = 15});
  const auto out = DrawFirstLine(200, 5);
  ASSERT_EQ(out.size(), 3u);
  // Half-width letters are turned (offset 15 + 15/6 across); 漢 upright.
  EXPECT_EQ(out[0].x, 200 - 15 + 17);
  EXPECT_EQ(out[0].y, 5 + 0);
  EXPECT_EQ(out[1].y, 5 + 7);
  EXPECT_EQ(out[2].x, 200 - 15);
  EXPECT_EQ(out[2].y, 5 + 15);
  for (const auto& r : out) EXPECT_FALSE(r.hasAdvances);
}

TEST_F(DirectTest, VerticalOffsetsAndFontSlotsByClass) {
  struct Case {
    char16_t ch;
    int dx, dy;
    int slotLayout3, slotLayout4, slotLayout5;
  };
  // S = 16; the slot adds the screen's quarter turns (0, 1, 3) to the character's.
  const Case cases[] = {
      {u'、', 10, -10, 0, 1, 3}, {u'っ', 2, -3, 0, 1, 3}, {u'「', 18, -4, 3, 0, 2},
      {u'」', 18, 2, 3, 0, 2},   {u'ー', 18, 0, 3, 0, 2}, {u'a', 18, 0, 3, 0, 2},
      {u'漢', 0, 0, 0, 1, 3},    {u'・', 0, 0, 0, 1, 3},  {u'《', 18, -4, 3, 0, 2},
  };
  for (const Case& c : cases) {
    for (int layout : {3, 4, 5}) {
      SCOPED_TRACE(testing::Message() << std::hex << int(c.ch) << " layout " << std::dec << layout);
      Show(std::u16string(1, c.ch), {.layout = layout, .fontSize = 16});
      const int x = 100, y = 100;
      const auto out = DrawFirstLine(x, y);
      ASSERT_EQ(out.size(), 1u);
      const int slot[] = {c.slotLayout3, c.slotLayout4, c.slotLayout5};
      EXPECT_EQ(SlotOf(out[0]), slot[layout - 3]);
      const platform::CPoint expected[] = {{x - 16 + c.dx, y + c.dy},   // reader's down is +y
                                           {x + c.dy, y + 16 - c.dx},   // +x, right is -y
                                           {x - c.dy, y - 16 + c.dx}};  // -x, right is +y
      EXPECT_EQ(out[0].x, expected[layout - 3].x);
      EXPECT_EQ(out[0].y, expected[layout - 3].y);
    }
  }
}

TEST_F(DirectTest, AozoraRubyEndsAtTheBodyPosition) {
  for (const std::u16string text : {u"漢字《かんじ》", u"｜漢字《かんじ》"}) {
    Show(text, {.layout = 0, .docType = 2, .fontSize = 16, .rubySize = 8, .rubyGap = 1});
    const auto out = DrawFirstLine(5, 8);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, u"かんじ");  // the ruby is drawn when its 》 is met
    EXPECT_EQ(out[0].x, 13);
    EXPECT_EQ(out[0].y, -1);
    EXPECT_EQ(out[0].advances, (std::vector<int>{8, 8, 8}));
    EXPECT_EQ(SlotOf(out[0], true), 0);
    EXPECT_EQ(out[1].text, u"漢字");
    EXPECT_EQ(out[1].x, 5);
    EXPECT_EQ(out[1].y, 8);
    EXPECT_EQ(out[1].advances, (std::vector<int>{16, 16}));
  }
}

TEST_F(DirectTest, TanzakuRubyIsCentredOnItsBase) {
  Show(u"《漢字》【かな】", {.layout = 0, .docType = 1, .fontSize = 16, .rubySize = 8});
  auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, u"かな");
  EXPECT_EQ(out[0].x, 5 + 8);
  EXPECT_EQ(out[1].text, u"漢字");

  // A reading longer than its base at the start of a line would start left of the page.
  Show(u"《字》【ながいよみ】", {.layout = 0, .docType = 1, .fontSize = 16, .rubySize = 8});
  out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].x, 0);  // d = 8 - 20 = -12 from x = 5
}

TEST_F(DirectTest, RubyOriginsAndClampsPerLayout) {
  // 漢《かんじ》 in Aozora notation: d = 16 - 24 = -8 along the line.
  struct Case {
    int layout;
    int x, y;
    int xr, yr;
  };
  const Case cases[] = {
      {0, 20, 50, 12, 41},   {0, 5, 50, 0, 41},      // clamped at the left edge
      {1, 50, 300, 41, 308}, {1, 50, 316, 41, 320},  // clamped at H
      {2, 200, 20, 209, 12}, {2, 200, 5, 209, 0},     {3, 200, 20, 209, 12},   {3, 200, 5, 209, 0},
      {4, 20, 50, 12, 41},   {5, 230, 300, 238, 309}, {5, 236, 300, 240, 309},  // clamped at W
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " at " << c.x << "," << c.y);
    Show(u"漢《かんじ》", {.layout = c.layout, .docType = 2});
    platform::RecordingSurface surface(480, 640);
    ASSERT_EQ(view.DrawLine(&surface, c.x, c.y, 0), 0);
    const auto out = surface.RecordsOf(Kind::TextOut);
    ASSERT_FALSE(out.empty());
    // Horizontal ruby is one output; a vertical run starts with its first character, placed
    // from the run origin like body text (ひらがな are upright).
    const int first = 0;
    if (c.layout < 3) {
      EXPECT_EQ(out[first].x, c.xr);
      EXPECT_EQ(out[first].y, c.yr);
    } else {
      const platform::CPoint origin[] = {{c.xr - 8, c.yr}, {c.xr, c.yr + 8}, {c.xr, c.yr - 8}};
      EXPECT_EQ(out[first].x, origin[c.layout - 3].x);
      EXPECT_EQ(out[first].y, origin[c.layout - 3].y);
    }
  }
}

TEST_F(DirectTest, EachLayoutStartsItsLinesAtTheMarginAndStacksThemByThePitch) {
  // 240 x 320, S = 16, gap 8: pitch 24. Lines start 5 pixels in from their edge, except in
  // layout 5, whose lines start one gap in. An upright character has no offset in its cell.
  struct Case {
    int layout;
    platform::CPoint first, second;
  };
  const Case cases[] = {
      {0, {5, 8}, {5, 32}},    {1, {8, 315}, {32, 315}}, {2, {232, 5}, {208, 5}},
      {3, {216, 5}, {192, 5}}, {4, {5, 24}, {5, 48}},    {5, {232, 296}, {232, 272}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout);
    Show(u"漢\n字", {.layout = c.layout, .fontSize = 16, .lineSpacing = 8});
    platform::RecordingSurface surface(240, 320);
    view.OnDraw(&surface);
    const auto out = surface.RecordsOf(Kind::TextOut);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ((platform::CPoint{out[0].x, out[0].y}), c.first);
    EXPECT_EQ((platform::CPoint{out[1].x, out[1].y}), c.second);
  }
}

TEST_F(DirectTest, WithoutRubyReadingsAndMarkupAreNeitherDrawnNorBody) {
  Show(u"漢字《かんじ》です", {.docType = 2, .showRuby = false});
  const auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, u"漢字です");
  for (const auto& font : view.RubyFonts()) EXPECT_TRUE(font.IsEmpty());
}

TEST_F(DirectTest, PlainTextDrawsMarkupAsText) {
  Show(u"漢字《かんじ》\r\n", {.docType = 0});
  const auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, u"漢字《かんじ》");  // line feed and carriage return never drawn
}

TEST_F(DirectTest, AnEmptyBodyIsStillOutputAndMarkupDoesNotJoinAcrossLines) {
  Show(u"【よみ】\nabc】", {.docType = 1});
  auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 2u);  // the ruby (no base on the line: centred where it stands), the body
  EXPECT_EQ(out[1].text, u"");
  platform::RecordingSurface surface(480, 640);
  ASSERT_EQ(view.DrawLine(&surface, 5, 30, 1), 0);
  out = surface.RecordsOf(Kind::TextOut);
  ASSERT_EQ(out.size(), 2u);  // 】 shows an empty reading; abc is body
  EXPECT_EQ(out[0].text, u"");
  EXPECT_EQ(out[1].text, u"abc");
}

TEST_F(DirectTest, LinesOutsideTheTableAreRefused) {
  Show(u"abc", {});
  platform::RecordingSurface surface(240, 320);
  EXPECT_EQ(view.DrawLine(&surface, 5, 8, -1), -1);
  EXPECT_EQ(view.DrawLine(&surface, 5, 8, view.LineCount()), -1);
  view.ReleaseLineTable();
  EXPECT_EQ(view.DrawLine(&surface, 5, 8, 0), -1);
  EXPECT_TRUE(surface.Records().empty());
}

TEST_F(DirectTest, SurrogatesInAVerticalRunNeverBreakTheRun) {
  Show(
      u"a\U0002B947\xD800"
      u"b",
      {.layout = 3, .fontSize = 16});
  const auto out = DrawFirstLine(200, 5);
  ASSERT_EQ(out.size(), 4u);  // a, the pair as one character, the lone half, b
  EXPECT_EQ(out[1].text, u"\U0002B947");
  EXPECT_EQ(out[1].y, 5 + 8);
  EXPECT_EQ(out[2].y, 5 + 8 + 16);  // the pair is one cell; the lone half takes one too
  EXPECT_EQ(out[3].y, 5 + 8 + 32);
}

TEST_F(DirectTest, APairIsOneCellInTheBodyAndInTheRuby) {
  Show(u"a\U0002B947b", {.fontSize = 16});
  auto out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].advances, (std::vector<int>{8, 16, 0, 8}));

  // Two body cells and a reading of two characters: it starts 16 pixels before the base's end.
  Show(u"\U0002B947字《\U0002B947じ》",
       {.layout = 0, .docType = 2, .fontSize = 16, .rubySize = 8, .rubyGap = 1});
  out = DrawFirstLine(5, 8);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].x, 5 + 32 - 16);
  EXPECT_EQ(out[0].advances, (std::vector<int>{8, 0, 8}));
  EXPECT_EQ(out[1].advances, (std::vector<int>{16, 0, 16}));
}

TEST_F(DirectTest, FontSlotsPerLayout) {
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(layout);
    Show(u"a", {.layout = layout, .fontSize = 14, .rubySize = 6});
    const int horizontal[] = {0, 900, 2700};
    for (int k = 0; k < 4; ++k) {
      ASSERT_FALSE(view.BodyFonts()[k].IsEmpty());
      ASSERT_FALSE(view.RubyFonts()[k].IsEmpty());
      const auto& body = *view.BodyFonts()[k].GetLogFont();
      const auto& ruby = *view.RubyFonts()[k].GetLogFont();
      EXPECT_EQ(body.lfEscapement, layout < 3 ? horizontal[layout] : 900 * k);
      EXPECT_EQ(ruby.lfEscapement, body.lfEscapement);
      EXPECT_EQ(body.lfHeight, 14);
      EXPECT_EQ(ruby.lfHeight, 6);
      EXPECT_EQ(body.lfWeight, 400);
      EXPECT_EQ(ruby.lfWeight, 0);
      EXPECT_EQ(body.lfCharSet, 1);
      EXPECT_EQ(body.lfPitchAndFamily, 4);
      EXPECT_EQ(platform::GetFaceName(body), u"");  // the platform's default face
      EXPECT_EQ(platform::GetFaceName(ruby), u"ＭＳ ゴシック");
    }
  }
  Fields(view).m_bBold = TRUE;
  Fields(view).m_strFontFace = u"IPA明朝";
  view.CreateFonts();
  EXPECT_EQ(view.BodyFonts()[0].GetLogFont()->lfWeight, 700);
  EXPECT_EQ(view.RubyFonts()[0].GetLogFont()->lfWeight, 0);
  EXPECT_EQ(platform::GetFaceName(*view.RubyFonts()[0].GetLogFont()), u"ＭＳ ゴシック");
}

TEST_F(DirectTest, PositionGoesToTheBarAndTheTitle) {
  std::u16string text;
  for (int i = 0; i < 98; ++i) text += u"行\n";
  Show(text, {});
  ASSERT_EQ(view.LineCount(), 99);
  TitleField(view) = u"物語";
  view.UpdatePositionDisplay();
  EXPECT_EQ(host.CommandBarText(), u"1 / 100");
  EXPECT_EQ(host.WindowTitle(), u"物語 （1 / 100）");
}

TEST_F(AntiAliasedTest, FontsAreDoubledAndAnEmptyFaceFallsBack) {
  Show(u"a", {.layout = 4, .fontSize = 14, .rubySize = 6});
  EXPECT_EQ(view.Settings().m_strFontFace, u"ＭＳ ゴシック");
  EXPECT_EQ(view.BodyFonts()[1].GetLogFont()->lfHeight, 28);
  EXPECT_EQ(view.BodyFonts()[1].GetLogFont()->lfEscapement, 900);
  EXPECT_EQ(view.RubyFonts()[3].GetLogFont()->lfHeight, 12);
}

TEST_F(AntiAliasedTest, OffsetsAdvancesAndRubyAtTwiceTheScale) {
  const std::pair<int, render::GlyphOffset> offsets[] = {
      {3, {33, -7}}, {15, {35, 0}}, {8, {20, -20}}, {0, {0, 0}},
      {4, {4, -6}},  {7, {33, 3}},  {11, {33, 0}}};
  for (const auto& [glyphClass, expected] : offsets) {
    const auto o = render::OffsetOf(glyphClass, 15, 2);
    EXPECT_EQ(o.dx, expected.dx) << glyphClass;
    EXPECT_EQ(o.dy, expected.dy) << glyphClass;
  }
  EXPECT_EQ(render::OffsetOf(3, 15, 1).dx, 16);  // twice would be 32: the scales differ by a pixel

  Show(u"a漢", {.layout = 0, .fontSize = 15});
  auto out = DrawFirstLine(10, 16);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].advances, (std::vector<int>{14, 30}));

  Show(u"漢字《かんじ》", {.layout = 0, .docType = 2, .fontSize = 16, .rubySize = 8, .rubyGap = 1});
  out = DrawFirstLine(10, 16);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].x, 26);
  EXPECT_EQ(out[0].y, -2);
  EXPECT_EQ(out[0].advances, (std::vector<int>{16, 16, 16}));

  Show(u"ab漢", {.layout = 3, .fontSize = 15});
  out = DrawFirstLine(400, 10);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].y, 10 + 15);  // a half-width character advances by S at twice the scale
  EXPECT_EQ(out[2].y, 10 + 30);
}

}  // namespace
