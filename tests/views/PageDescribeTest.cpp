#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "layout/Notation.h"
#include "render/LineRenderer.h"
#include "views/MakimonoLegacyView.h"
#include "views/PageDescribe.h"

// The page description a view makes for the renderer.
namespace {

class PageDescribeTest : public testsupport::ReaderFixtureFor<CMakimonoLegacyView> {
 protected:
  void SetUp() override {
    ReaderFixtureFor::SetUp();
    CreateView(240, 320);
  }

  // Puts `text` into the document as a load would leave it, laid out in type 3 across the page.
  void Show(const std::u16string& text) {
    doc.m_nTextLength = static_cast<int>(text.size()) + 1;
    doc.m_pText = std::make_unique<char16_t[]>(text.size() + 5);
    std::copy(text.begin(), text.end(), doc.m_pText.get());
    doc.m_pText[text.size()] = doc.m_pText[text.size() + 1] = u'\n';
    Fields(view).m_nLayout = 0;
    Fields(view).m_nDocType = notation::kAozoraAnnotated;
    Fields(view).m_nFontSize = PitchField(view) = 16;
    Fields(view).m_nRubySize = 8;
    Fields(view).m_nRubyGap = 1;
    Fields(view).m_bShowRuby = true;
    ASSERT_TRUE(view.LayoutLines());
    view.Relayout();
  }
};

// The style is the view's: its sizes, its fonts as made, its colours in force, at the scale asked.
TEST_F(PageDescribeTest, TheStyleIsTheViewsAtTheScaleAsked) {
  Show(u"一行目");
  const render::PageStyle style = pageview::StyleOf(view, 2);
  EXPECT_EQ(style.scale, 2);
  EXPECT_EQ(style.fontSize, 16);
  EXPECT_EQ(style.rubySize, 8);
  EXPECT_EQ(style.rubyGap, 1);
  EXPECT_TRUE(style.showRuby);
  EXPECT_EQ(style.HeadingSize(1), view.HeadingSize(1));
  EXPECT_EQ(style.body, view.BodyFonts());
  EXPECT_EQ(style.ruby, view.RubyFonts());
  EXPECT_EQ(style.HeadingFonts(1), view.HeadingFonts(1));
  EXPECT_EQ(style.fore, view.GetDisplaySettings().clrFore);
  EXPECT_EQ(style.back, view.GetDisplaySettings().clrBack);
}

// A page break ends the page's lines; a band lays out only the lines whose ink may reach it.
TEST_F(PageDescribeTest, ThePageEndsAtItsBreakAndABandLaysOutOnlyWhatReachesIt) {
  Show(u"一\n二\n三\n［＃改ページ］\n四");
  const render::PageDescription whole = pageview::DescribePage(view, 0, 1);
  ASSERT_EQ(whole.lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(whole.lines[i]);
    EXPECT_EQ(whole.lines[i]->body, std::u16string(1, u"一二三"[i]));
  }
  EXPECT_EQ(pageview::DescribePage(view, 3, 1).lines.at(0)->body, u"四");

  const int last = whole.geometry.SlotOrigin(2).y;
  const platform::CRect band(0, last, whole.geometry.cxClient, last + 1);
  const render::PageDescription part = pageview::DescribePage(view, 0, 1, &band);
  ASSERT_EQ(part.lines.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(part.lines[i].has_value(), render::SlotMeetsBand(part.geometry, part.style, i, band));
  EXPECT_FALSE(part.lines[0]);  // a slot two lines away is out of reach
  EXPECT_TRUE(part.lines[2]);
}

}  // namespace
