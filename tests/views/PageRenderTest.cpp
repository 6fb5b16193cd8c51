#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "ColumnOrderReduction.h"
#include "ReaderFixture.h"
#include "platform/FrameImage.h"
#include "platform/PngWriter.h"
#include "platform/WindowSurface.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

// Whether a display line leaves anything visible: body text or a reading drawn as ruby.
bool HasInk(const CMakimonoDoc& doc, const CMakimonoViewBase& view, int line) {
  if (line >= view.LineCount()) return false;
  for (int i = view.LineStart(line); i < view.LineStart(line + 1); ++i) {
    const char16_t ch = doc.m_pText[i];
    if (ch != u'\r' && ch != u'\n' && ch != u' ' && ch != u'\u3000' && ch != u'｜' && ch != u'《' &&
        ch != u'》')
      return true;
  }
  return false;
}

// Every mark, line, bold, 縦中横 and small form of an Aozora Bunko book, with readings beside some.
const char kMarkedBook[] =
    "あれ［＃「あれ」に傍点］が\r\n"
    "漢字《かんじ》［＃「漢字」に白ゴマ傍点］と丸［＃「丸」に丸傍点］\r\n"
    "［＃白丸傍点］白丸［＃白丸傍点終わり］［＃黒三角傍点］三角［＃黒三角傍点終わり］\r\n"
    "［＃ここから白三角傍点］\r\n"
    "白三角\r\n"
    "［＃ここで白三角傍点終わり］\r\n"
    "二重［＃「二重」に二重丸傍点］蛇［＃「蛇」に蛇の目傍点］ばつ［＃「ばつ」にばつ傍点］\r\n"
    "傍線［＃「傍線」に傍線］二重［＃「二重」に二重傍線］鎖［＃「鎖」に鎖線］\r\n"
    "破線［＃「破線」に破線］波線《はせん》［＃「波線」に波線］\r\n"
    "太く［＃「太く」は太字］［＃太字］太字［＃太字終わり］色／＼色／″＼\r\n"
    "第12［＃「12」は縦中横］章［＃縦中横］!?"
    "［＃縦中横終わり］［＃縦中横］１２３［＃縦中横終わり］\r\n"
    "［＃縦中横］12345678901234567890［＃縦中横終わり］\r\n"
    "H2［＃「2」は行左小書き］O x［＃行右小書き］2［＃行右小書き終わり］ "
    "甲乙［＃「乙」は小書き］\r\n";

// Headings of each level and form, with readings, brackets, a blank line and one longer than a
// line.
const char kHeadingBook[] =
    "［＃大見出し］第一部［＃大見出し終わり］\r\n"
    "本文の行\r\n"
    "\r\n"
    "第一章［＃「第一章」は中見出し］\r\n"
    "［＃４字下げ］［＃中見出し］大陽暦《たいやうれき》と大陰暦《たいゝんれき》との辨別《べんべつ》"
    "［＃中見出し終わり］\r\n"
    "小さな見出し［＃「小さな見出し」は小見出し］\r\n"
    "長い長い大きな見出しが行の終わりを越えて次の行まで続くところ"
    "［＃「長い長い大きな見出しが行の終わりを越えて次の行まで続くところ」は大見出し］\r\n"
    "見出し（かっこ）と、句点。［＃「見出し（かっこ）と、句点。」は大見出し］\r\n"
    "終わり\r\n";

// 割り注 as the corpus writes them: in brackets, holding ruby and an editor's note, nested,
// never closed, empty, and long enough to go on over the next line.
const char kNoteBook[] =
    "黄色い鑑札（［＃割り注］淫売婦の鑑札［＃割り注終わり］）をもって\r\n"
    "六｜時《とき》［＃割り注］實は五時四十八「ミニウト」四十八「セカンド」なれども先つ"
    "［＃「先つ」はママ］六時とするなり［＃割り注終わり］の間《あひだ》に一廻《ひとまはり》して\r\n"
    "注［＃割り注］外［＃割り注］内［＃割り注終わり］外［＃割り注終わり］後\r\n"
    "［＃割り注］閉じない注の長い長い文がこの行の終わりまで続いて次の行へは行かないabc12\r\n"
    "次の行\r\n"
    "空［＃割り注］［＃割り注終わり］の注\r\n";

template <class View>
class PageRenderTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  static constexpr bool kAntiAliased = std::is_same_v<View, CMakimonoView>;

  // The sample's first page in `layout`, Aozora notation with ruby, as the window shows it.
  platform::FrameImage Render(int layout,
                              const std::u16string& path = platform::Utf8ToUtf16(kSample),
                              int docType = 2, int lineSpacing = 10) {
    auto& v = this->view;
    this->CreateView(kWidth, kHeight);
    v.SetClientSize(kWidth, kHeight);
    EXPECT_TRUE(this->doc.LoadDocument(path));
    v.m_nLayout = layout;
    v.m_nDocType = docType;
    v.m_bShowRuby = TRUE;
    v.m_nLineSpacing = lineSpacing;  // ruby gap 1 + ruby 8 fit inside the slot
    v.m_nTopLine = 0;
    v.Relayout();
    platform::FrameImage image;
    image.Create(kWidth, kHeight, platform::RGB(255, 0, 0));
    platform::WindowSurface surface(image);
    v.OnDraw(&surface);
    return image;
  }

  // With TANZAKU_EXPORT_DIR set, the six pages side by side go to NAME.png there: the
  // pictures shown in the docs.
  void ExportStrip(const std::vector<platform::FrameImage>& pages, const char* name) {
    const char* dir = std::getenv("TANZAKU_EXPORT_DIR");
    if (!dir) return;
    platform::FrameImage strip;
    ASSERT_TRUE(strip.Create(int(pages.size()) * (kWidth + 8) + 8, kHeight + 16,
                             platform::RGB(96, 96, 96)));
    platform::WindowSurface target(strip);
    for (std::size_t k = 0; k < pages.size(); ++k) {
      platform::FrameImage page = pages[k];
      platform::WindowSurface source(page);
      target.BitBlt(8 + int(k) * (kWidth + 8), 8, kWidth, kHeight, source, 0, 0);
    }
    std::string error;
    EXPECT_TRUE(platform::PngWriter::Write(std::string(dir) + "/" + name + ".png", strip, &error))
        << error;
  }

  // Every inked pixel lies in the band of a slot whose line has something to show, and every
  // such slot has ink.
  void ExpectInkInsideSlotBands(const platform::FrameImage& image, int layout) {
    const auto& v = this->view;
    const int s = v.m_nLineSpacing + v.m_nPitchFontSize;
    const bool alongY = layout == 0 || layout == 4 || layout == 5;
    const int extent = alongY ? kHeight : kWidth;
    // The anti-aliased window shows page row y + 1 at row y.
    const int shift = kAntiAliased && alongY ? -1 : 0;
    const auto slotOf = [&](int c) -> int {
      c -= shift;
      int i = 0;
      if (layout == 0 || layout == 4 || layout == 1)
        i = c / s;
      else
        i = (extent - 1 - c) / s;  // from the right or the bottom edge
      return (c >= 0 && c < extent && i < v.Geometry().linesPerPage) ? i : -1;
    };
    std::set<int> inked;
    int strays = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (image.GetPixel(x, y) == platform::RGB(255, 255, 255)) continue;
        const int slot = slotOf(alongY ? y : x);
        if (slot < 0)
          ++strays;
        else
          inked.insert(slot);
      }
    EXPECT_EQ(strays, 0) << "ink outside every slot";
    for (int i = 0; i < v.Geometry().linesPerPage; ++i)
      EXPECT_EQ(inked.count(i) == 1, HasInk(this->doc, v, v.m_nTopLine + i)) << "slot " << i;
  }

  // A type-3 book in all six layouts, each page's ink inside its slots.
  void ExpectMarkedBookInsideSlots(const char* name, const char* book = kMarkedBook,
                                   int lineSpacing = 10) {
    const std::u16string path = this->WriteBook("marked.txt", book);
    std::vector<platform::FrameImage> pages;
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      pages.push_back(Render(layout, path, 3, lineSpacing));
      ExpectInkInsideSlotBands(pages.back(), layout);
    }
    ExportStrip(pages, name);
  }
};

using DirectPageTest = PageRenderTest<CMakimonoLegacyView>;
using AntiAliasedPageTest = PageRenderTest<CMakimonoView>;
using SmoothPageTest = PageRenderTest<CMakimonoSmoothView>;

TEST_F(DirectPageTest, EveryLayoutKeepsItsLinesInTheirSlots) {
  std::vector<platform::FrameImage> pages;
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(layout);
    pages.push_back(Render(layout));
    ExpectInkInsideSlotBands(pages.back(), layout);
  }
  ExportStrip(pages, "sample-first-page-direct");
}

TEST_F(AntiAliasedPageTest, EveryLayoutKeepsItsLinesInTheirSlots) {
  std::vector<platform::FrameImage> pages;
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(layout);
    pages.push_back(Render(layout));
    const platform::FrameImage& image = pages.back();
    ExpectInkInsideSlotBands(image, layout);
    // Five levels at most, and grey ones among them: the reduction smooths the edges.
    std::set<platform::COLORREF> colours;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) colours.insert(image.GetPixel(x, y));
    EXPECT_LE(colours.size(), 5u);
    EXPECT_GE(colours.size(), 4u);
  }
  ExportStrip(pages, "sample-first-page-antialiased");
}

// The smooth page keeps its lines in their slots too, and its edges take many levels between
// the text colour and the background, blended in linear light: where a glyph covers about half
// a pixel its level is well above the middle of the sRGB values.
TEST_F(SmoothPageTest, EveryLayoutKeepsItsLinesInTheirSlots) {
  std::vector<platform::FrameImage> pages;
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(layout);
    pages.push_back(Render(layout));
    const platform::FrameImage& image = pages.back();
    ExpectInkInsideSlotBands(image, layout);
    std::set<platform::COLORREF> colours;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const platform::COLORREF c = image.GetPixel(x, y);
        colours.insert(c);
        // Black on white blends to greys only.
        ASSERT_TRUE(platform::GetRValue(c) == platform::GetGValue(c) &&
                    platform::GetGValue(c) == platform::GetBValue(c))
            << x << "," << y;
      }
    EXPECT_GT(colours.size(), 32u);
  }
  ExportStrip(pages, "sample-first-page-smooth");
}

TEST_F(DirectPageTest, MarksAndLinesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("marks-direct");
}

TEST_F(AntiAliasedPageTest, MarksAndLinesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("marks-antialiased");
}

TEST_F(SmoothPageTest, MarksAndLinesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("marks-smooth");
}

TEST_F(SmoothPageTest, SplitNotesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("notes-smooth", kNoteBook);
}

TEST_F(SmoothPageTest, LargerHeadingsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("headings-smooth", kHeadingBook, 20);
  EXPECT_GT(this->view.HeadingSize(2), this->view.m_nFontSize);
}

TEST_F(DirectPageTest, SplitNotesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("notes-direct", kNoteBook);
}

TEST_F(AntiAliasedPageTest, SplitNotesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("notes-antialiased", kNoteBook);
}

// A wide spacing, so that 大見出し and 中見出し are drawn larger.
TEST_F(DirectPageTest, LargerHeadingsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("headings-direct", kHeadingBook, 20);
  EXPECT_GT(this->view.HeadingSize(1), this->view.HeadingSize(2));
  EXPECT_GT(this->view.HeadingSize(2), this->view.m_nFontSize);
}

TEST_F(AntiAliasedPageTest, LargerHeadingsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("headings-antialiased", kHeadingBook, 20);
  EXPECT_GT(this->view.HeadingSize(2), this->view.m_nFontSize);
}

TEST_F(AntiAliasedPageTest, ReductionMapsInkedPixelsOfABlockToLevels) {
  this->CreateView(8, 4);
  view.SetClientSize(8, 4);
  CGreyBitmap& back = *view.m_pBackBuffer;
  ASSERT_EQ(back.m_cx, 16);
  ASSERT_EQ(back.m_cy, 12);
  back.FillAll(4);
  // Block x of row 0 gets x inked pixels (x = 0 to 4).
  for (int x = 0; x < 5; ++x)
    for (int k = 0; k < x; ++k)
      back.FillArea(2 * x + k % 2, k / 2, 2 * x + k % 2 + 1, k / 2 + 1, 0);
  view.DownsamplePage(8, 4);
  const auto& image = back.m_pMemDC->Bitmap();
  for (int x = 1; x < 5; ++x) EXPECT_EQ(image.GetPixel(x, 2 * 4 - 1), 4 - x) << x;
  // The window shows page rows 1 to h: the last window row is the page's cleared row h.
  EXPECT_EQ(image.GetPixel(0, 3 * 4 - 1), 4);
}

TEST_F(AntiAliasedPageTest, ReductionAgreesWithTheColumnOrderEvenWhereItReadsItsOwnResults) {
  struct Case {
    int w, h, x, y, cx, cy;
  };
  const Case cases[] = {{8, 4, 0, 0, 8, 4}, {9, 5, 0, 0, 9, 5}, {7, 1, 0, 0, 7, 1},
                        {1, 1, 0, 0, 1, 1}, {1, 6, 0, 0, 1, 6}, {12, 6, 3, 1, 5, 5},
                        {12, 6, 0, 2, 4, 4}};
  std::srand(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " rect " << c.x << "," << c.y);
    this->CreateView(c.w, c.h);
    view.SetClientSize(c.w, c.h);
    platform::Dib4& image = view.m_pBackBuffer->m_pMemDC->Bitmap();
    for (int yy = 0; yy < image.Height(); ++yy)
      for (int xx = 0; xx < image.Width(); ++xx) image.SetPixel(xx, yy, std::rand() % 5);
    platform::Dib4 expected = image;
    testsupport::ReduceColumnByColumn(expected, c.h, c.x, c.y, c.cx, c.cy);
    view.DownsampleRect(c.x, c.y, c.cx, c.cy);
    for (int yy = 0; yy < image.Height(); ++yy)
      for (int xx = 0; xx < image.Width(); ++xx)
        ASSERT_EQ(image.GetPixel(xx, yy), expected.GetPixel(xx, yy)) << xx << "," << yy;
  }
}

TEST_F(AntiAliasedPageTest, APagePaintedBeforeRenderingIsBackground) {
  this->CreateView(20, 10);
  view.SetClientSize(20, 10);
  platform::FrameImage image;
  image.Create(20, 10, platform::RGB(255, 0, 0));
  platform::WindowSurface surface(image);
  view.OnDraw(&surface);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(image.GetPixel(x, y), platform::RGB(255, 255, 255));
}

TEST_F(DirectPageTest, HostileSettingsAndTextDrawWithoutHarm) {
  struct Case {
    int fontSize, rubySize, cx, cy;
    std::u16string face;
  };
  const Case cases[] = {
      {6, 5, kWidth, kHeight, u""},
      {24, 12, kWidth, kHeight, u"IPA明朝"},
      {24, 12, 10, 12, u""},  // a window smaller than one character
      {14, 8, 1, 1, std::u16string(300, u'x')},
      {14, 8, kWidth, kHeight, u"\xD800no such face\xDFFF"},
  };
  // Private use, unassigned, a replacement character, a pair and lone surrogates.
  const std::u16string text = u"\uE000\uFFFF\uFFFD\U0002B947\xDC00\xD800漢字《かんじ》\n";
  CreateView(kWidth, kHeight);
  for (const Case& c : cases) {
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(testing::Message()
                   << "layout " << layout << " font " << c.fontSize << " " << c.cx << "x" << c.cy);
      view.SetClientSize(c.cx, c.cy);
      doc.m_nTextLength = static_cast<int>(text.size()) + 1;
      doc.m_pText = std::make_unique<char16_t[]>(text.size() + 5);
      std::copy(text.begin(), text.end(), doc.m_pText.get());
      doc.m_pText[text.size()] = doc.m_pText[text.size() + 1] = u'\n';
      view.m_nLayout = layout;
      view.m_nDocType = 2;
      view.m_bShowRuby = TRUE;
      view.m_nFontSize = view.m_nPitchFontSize = c.fontSize;
      view.m_nRubySize = c.rubySize;
      view.m_strFontFace = c.face;
      ASSERT_TRUE(view.LayoutLines());
      view.Relayout();
      platform::FrameImage image;
      ASSERT_TRUE(image.Create(c.cx, c.cy));
      platform::WindowSurface surface(image);
      view.OnDraw(&surface);
      for (int i = 0; i < view.LineCount(); ++i) EXPECT_EQ(view.DrawLine(&surface, 0, 0, i), 0);
    }
  }
}

}  // namespace
