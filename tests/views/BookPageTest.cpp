#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/SettingsStore.h"
#include "layout/Notation.h"
#include "render/LineRenderer.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"
#include "views/PageDescribe.h"
#include "views/PositionDisplay.h"

// The page shaped like a book's: the position display's forms, spreads that read as one page,
// and the progress line.
namespace {

const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

void SetAppString(std::u16string_view name, std::u16string_view value) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteString(*key, name, value));
}

template <class View>
class BookPage : public testsupport::ReaderFixtureFor<View> {
 protected:
  // A reader made as the frame makes its view with the application values stored now, showing
  // `book` from its first line in `layout` (ruby in the line gap, as the sample is read).
  std::unique_ptr<testsupport::Reader<View>> Open(const std::u16string& book, int cx, int cy,
                                                  int layout) {
    auto r = std::make_unique<testsupport::Reader<View>>();
    View& v = r->view;
    EXPECT_EQ(v.OnCreate(), 0);
    v.SetClientSize(cx, cy);
    v.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
    testsupport::StoreBuiltInDefaultVal();
    EXPECT_TRUE(r->doc.LoadDocument(book));
    Fields(v).m_nLayout = layout;
    Fields(v).m_nDocType = notation::kAozoraBunko;
    Fields(v).m_bShowRuby = TRUE;
    Fields(v).m_nLineSpacing = 10;
    Fields(v).m_nTopLine = 0;
    v.Relayout();
    v.UpdateWindow();
    return r;
  }
  std::unique_ptr<testsupport::Reader<View>> OpenSample(int cx, int cy, int layout) {
    return Open(platform::Utf8ToUtf16(kSample), cx, cy, layout);
  }
  // A book of `lines` short lines, one display line each.
  std::unique_ptr<testsupport::Reader<View>> OpenLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line\n";
    return Open(this->WriteBook("lines.txt", text), 240, 320, 0);
  }
};

using ViewTypes = testing::Types<CMakimonoLegacyView, CMakimonoView>;
TYPED_TEST_SUITE(BookPage, ViewTypes);

// Lines, pages or percent in the command bar and the title, as the setting says; a script's
// position stays in lines whatever the display shows.
TYPED_TEST(BookPage, ThePositionShowsLinesPagesOrPercent) {
  struct Case {
    int form;
    std::u16string first, second, last;
  };
  // 100 lines of text and the empty line after the last: 101 display lines.
  const std::vector<Case> cases = {
      {settings::kPositionLines, u"1 / 102", u"", u""},
      {settings::kPositionPages, u"1 / P 頁", u"2 / P 頁", u"P / P 頁"},
      {settings::kPositionPercent, u"", u"", u"100 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    SetAppString(settings::kPositionDisplay.name, std::u16string(1, u'0' + c.form));
    auto r = this->OpenLines(100);
    CMakimonoViewBase& v = r->view;
    const int L = v.Geometry().linesPerPage;
    ASSERT_GT(L, 5);
    ASSERT_EQ(v.LineCount(), 101);
    // Page turns from the first line: 0, L, 2L, ... up to the end position 101 - L.
    const int pages = (101 - L + L - 1) / L + 1;
    const auto withPages = [&](std::u16string text) {
      for (std::size_t at; (at = text.find(u'P')) != std::u16string::npos;)
        text.replace(at, 1, platform::Utf8ToUtf16(std::to_string(pages)));
      return text;
    };
    const auto expectShown = [&](const std::u16string& want, int top) {
      if (want.empty()) return;
      EXPECT_EQ(this->host.CommandBarText(), withPages(want));
      EXPECT_EQ(this->host.WindowTitle(), u"lines （" + withPages(want) + u"）");
      EXPECT_EQ(this->host.LinePosition(), pageview::PositionText(top, 101));
    };
    v.UpdatePositionDisplay();
    expectShown(c.first, 0);
    if (c.form == settings::kPositionPercent) {
      // The text before the first page's end, rounded.
      const int percent = int(100.0 * v.LineStart(L) / r->doc.m_nTextLength + 0.5);
      EXPECT_EQ(this->host.CommandBarText(),
                platform::Utf8ToUtf16(std::to_string(percent)) + u" %");
    }
    v.PageForward();
    expectShown(c.second, L);
    v.JumpToLine(1000);
    v.UpdatePositionDisplay();
    expectShown(c.last, v.TopLine());
  }
}

// A line step between two turns' pages counts as the earlier page; page breaks end pages early
// and so count pages of their own, as the turns go.
TYPED_TEST(BookPage, PagesAreCountedAsThePageTurnsGo) {
  auto r = this->OpenLines(100);
  CMakimonoViewBase& v = r->view;
  const int L = v.Geometry().linesPerPage;
  EXPECT_EQ(pageview::PagesAt(v, 1).page, 1);
  EXPECT_EQ(pageview::PagesAt(v, L - 1).page, 1);
  EXPECT_EQ(pageview::PagesAt(v, L).page, 2);
  const pageview::PageCount atEnd = pageview::PagesAt(v, v.EndPosition());
  EXPECT_EQ(atEnd.page, atEnd.pages);
  EXPECT_DOUBLE_EQ(pageview::ReadFraction(v, v.EndPosition()), 1.0);
  EXPECT_LT(pageview::ReadFraction(v, 0), pageview::ReadFraction(v, L));
}

// The pages form's kept turns count as the walk over every turn does, from every top line
// (line steps leave the page off the turns' grid): on one page and on a spread, with and
// without an overlap, with page breaks, and on after the size, the notation or the overlap
// changed under the same kept turns.
TYPED_TEST(BookPage, KeptPageTopsCountAsTheWalkedTurns) {
  // Books of the same lines with the breaks elsewhere: the same count of display lines.
  const auto book = [&](const std::string& name, int breakAt) {
    std::string text;
    for (int i = 0; i < 240; ++i) {
      if (i < 200 && i % 29 == breakAt) text += "［＃改ページ］\n";
      // One to three display lines each, so that breaks fall anywhere on a page.
      text += std::string(std::size_t(3 * (1 + i % 40)), 'a') + "\n";
    }
    return this->WriteBook(name, text);
  };
  auto r = this->Open(book("breaks.txt", 3), 600, 330, 3);
  CMakimonoViewBase& v = r->view;
  settings::AppSettings looks;
  looks.m_bTwoPageSpread = TRUE;
  v.ShareDisplaySettings(&looks);
  v.Relayout();
  pageview::PageTops tops;
  const auto expectWalked = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(v.LayoutComplete());
    for (int top = -1; top <= v.LineCount() + 1; ++top) {
      const pageview::PageCount walked = pageview::PagesAt(v, top);
      const pageview::PageCount kept = tops.At(v, top);
      ASSERT_EQ(kept.page, walked.page) << "top line " << top;
      ASSERT_EQ(kept.pages, walked.pages) << "top line " << top;
    }
  };
  ASSERT_TRUE(v.Geometry().IsSpread());
  expectWalked("spread, plain");
  const int plainPages = tops.At(v, 0).pages;
  Fields(v).m_nDocType = notation::kAozoraAnnotated;
  v.Relayout();
  expectWalked("spread, page breaks");
  EXPECT_GT(tops.At(v, 0).pages, plainPages);
  v.SetClientSize(300, 330);
  ASSERT_FALSE(v.Geometry().IsSpread());
  expectWalked("one page, page breaks");
  looks.m_nOverlap = 2;
  expectWalked("one page, page breaks, overlap");
  looks.m_nOverlap = 0;
  v.SetClientSize(300, 200);
  expectWalked("smaller page");
  const int lines = v.LineCount();
  const int breakPages = tops.At(v, 0).pages;
  ASSERT_TRUE(r->doc.LoadDocument(book("other-breaks.txt", 17)));
  Fields(v).m_nDocType = notation::kAozoraAnnotated;
  v.Relayout();
  ASSERT_EQ(v.LineCount(), lines);
  expectWalked("another book of as many lines");
  EXPECT_NE(tops.At(v, 0).pages, breakPages);
  Fields(v).m_nDocType = notation::kAozoraBunko;
  v.Relayout();
  expectWalked("smaller page, plain");
  v.ShareDisplaySettings(nullptr);
}

// On a spread a turn moves on by both pages, and a jump, a find and the stored place work on
// its first slot as on one page.
TYPED_TEST(BookPage, ASpreadTurnsJumpsFindsAndKeepsItsPlaceAsOnePage) {
  SetAppString(settings::kTwoPageSpread.name, u"1");
  auto r = this->OpenSample(600, 330, 3);
  CMakimonoViewBase& v = r->view;
  const layout::PageGeometry& g = v.Geometry();
  ASSERT_TRUE(g.IsSpread());
  const int L = g.linesPerPage;
  EXPECT_EQ(L, 2 * g.spreadPageLines);
  // The page the renderer gets holds both pages' lines.
  EXPECT_EQ(pageview::DescribePage(v, 0, 1).lines.size(), std::size_t(L));

  v.PageForward();
  EXPECT_EQ(v.TopLine(), L);
  v.PageBack();
  EXPECT_EQ(v.TopLine(), 0);
  v.LineForward();
  EXPECT_EQ(v.TopLine(), 1);

  v.JumpToLine(L + 3);
  EXPECT_EQ(v.TopLine(), L + 3);

  // A find shows the match's line one slot below the top, on the right page.
  const int line = 2 * L + 1;
  const layout::LaidLine shown = *v.LaidOutLine(line);
  ASSERT_GE(shown.body.size(), 2u);
  v.JumpToLine(0);
  v.Find(std::u16string(1, shown.body[0]) + shown.body[1], v.LineStart(line));
  EXPECT_EQ(v.TopLine(), line - 1);

  // The place stored is text: the same top line comes back on the spread, and one page
  // shows the same first character.
  v.JumpToLine(L + 5);
  const int place = v.PlaceIndex();
  v.SaveDocSettings(r->doc.m_strFilePath);
  EXPECT_TRUE(r->doc.LoadDocument(r->doc.m_strFilePath));
  EXPECT_EQ(v.TopLine(), L + 5);
  v.SetClientSize(300, 330);
  ASSERT_FALSE(v.Geometry().IsSpread());
  EXPECT_EQ(v.PlaceIndex(), place);
  EXPECT_LE(v.LineStart(v.TopLine()), place);
  EXPECT_GT(v.LineStart(v.TopLine() + 1), place);
}

// Every inked pixel of a measured spread with margins lies in the text block or on the
// progress line; the gutter and the margins stay the background, and the progress line
// grows with the page turned.
TYPED_TEST(BookPage, InkStaysInTheBlockAndTheProgressLineGrowsWithThePage) {
  for (bool progress : {false, true}) {
    SCOPED_TRACE(progress ? "progress line" : "no progress line");
    SetAppString(settings::kTwoPageSpread.name, u"1");
    SetAppString(settings::kMaxLineChars.name, u"10");
    SetAppString(settings::kPageMargin.name, u"12");
    SetAppString(settings::kProgressLine.name, progress ? u"1" : u"0");
    auto r = this->OpenSample(640, 400, 3);
    CMakimonoViewBase& v = r->view;
    const layout::PageGeometry& g = v.Geometry();
    ASSERT_TRUE(g.IsSpread());
    ASSERT_EQ(g.charsPerLine, 10);
    const platform::COLORREF back = v.GetDisplaySettings().clrBack;
    // The gutter's middle, clear of any glyph's reach from the pages either side.
    const int n = g.spreadPageLines;
    const int reach = render::InkReach(pageview::StyleOf(v, 1));
    const int gutterRight = g.stackHigh - n * g.pitch - reach;
    const int gutterLeft = g.stackHigh - n * g.pitch - g.gutterSkip + reach;
    ASSERT_LT(gutterLeft, gutterRight);

    int previousLength = -1;
    for (int turn = 0; turn < 3; ++turn) {
      const platform::CRect bar = g.ProgressRect(pageview::ReadFraction(v, v.TopLine()));
      EXPECT_EQ(bar.IsRectEmpty(), !progress);
      const platform::FrameImage& shown = v.Framebuffer();
      int blockInk = 0, barInk = 0, strayInk = 0, gutterInk = 0;
      // The anti-aliased view shows page row y at window row y - 1; its row 0 is never shown.
      const int rowShift = std::is_base_of_v<CMakimonoView, TypeParam> ? 1 : 0;
      for (int y = rowShift; y < g.cyClient; ++y)
        for (int x = 0; x < g.cxClient; ++x) {
          if (shown.GetPixel(x, y - rowShift) == back) continue;
          if (x >= bar.left && x < bar.right && y >= bar.top && y < bar.bottom) {
            ++barInk;
          } else if (x >= g.stackLow && x < g.stackHigh && y >= g.runLow && y < g.runHigh) {
            ++blockInk;
            if (x > gutterLeft && x < gutterRight) ++gutterInk;
          } else {
            if (strayInk++ == 0) ADD_FAILURE() << "stray ink at " << x << ", " << y;
          }
        }
      EXPECT_GT(blockInk, 0);
      EXPECT_EQ(strayInk, 0);
      EXPECT_EQ(gutterInk, 0);
      // The bar is solid: every pixel of it inked.
      EXPECT_EQ(barInk, bar.Width() * bar.Height());
      if (progress) {
        EXPECT_GT(bar.Width(), previousLength);
        // Vertical writing reads from the right: the bar starts at the block's right edge.
        EXPECT_EQ(bar.right, g.stackHigh);
      }
      previousLength = bar.Width();
      v.PageForward();
      v.UpdateWindow();
    }
  }
}

}  // namespace
