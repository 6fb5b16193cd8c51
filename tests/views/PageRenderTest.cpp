#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <png.h>

#include "ColumnOrderReduction.h"
#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "ZipWriter.h"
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
    "甲乙［＃「乙」は小書き］［＃斜体］斜め［＃斜体終わり］ 2［＃「2」は上付き小文字］H［＃下付き小文字］2［＃下付き小文字終わり］O\r\n";

// Every left-side form, notes, 傍記 and kanbun marks, beside readings on the right. The left side
// takes the spacing after its line, so a line follows the last.
const char kSideBook[] =
    "あれ［＃「あれ」の左に傍点］が［＃左に白丸傍点］左［＃左に白丸傍点終わり］\r\n"
    "傍線［＃「傍線」の左に傍線］波線［＃「波線」の左に波線］二重［＃左に二重傍線］線"
    "［＃左に二重傍線終わり］\r\n"
    "紅《くれない》［＃「紅」の左に「べに」のルビ］未［＃「未」の左に「いまダ」のルビ］\r\n"
    "［＃左にルビ付き］言葉［＃左に「ことば」のルビ付き終わり］本［＃「本」に「ほん」の注記］\r\n"
    "同［＃「同」の左に「ママ」の注記］伏字［＃「伏字」に「×」の傍記］\r\n"
    "自［＃二］女［＃（ノ）］王［＃一レ］國東度海千餘里［＃レ］\r\n"
    "左側は次の行の行間に入る\r\n";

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
    "窓［＃「窓」は窓中見出し］［＃同行大見出し］同行［＃同行大見出し終わり］本文\r\n"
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

// Larger and smaller text in each form, with readings.
const char kSizeBook[] =
    "前［＃１段階大きな文字］大きな字《じ》［＃大きな文字終わり］後［＃「後」は２段階小さな文字］\r\n"
    "［＃ここから１段階小さな文字］\r\n"
    "小さな塊《かたまり》の長い行が続いて折り返して次の行に入るところ\r\n"
    "［＃ここで小さな文字終わり］\r\n"
    "［＃ここから１段階大きな文字］\r\n"
    "大きな塊の長い行が続いて折り返して次の行に入るところ\r\n"
    "［＃ここで大きな文字終わり］\r\n"
    "外\r\n";

// A 4 x 3 PNG, red on the left half and blue on the right.
std::string TinyPng() {
  std::vector<unsigned char> rgb;
  for (int k = 0; k < 12; ++k) {
    const bool left = k % 4 < 2;
    rgb.insert(rgb.end(), {static_cast<unsigned char>(left ? 255 : 0), 0,
                           static_cast<unsigned char>(left ? 0 : 255)});
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 4;
  png.height = 3;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// Boxes on text and around a block that goes on over the page's end.
const char kBoxBook[] =
    "前［＃罫囲み］枠の中［＃罫囲み終わり］後、字［＃「字」は罫囲み］\r\n"
    "［＃ここから罫囲み］\r\n"
    "一行目《いちぎょうめ》\r\n二\r\n三\r\n四\r\n五\r\n六\r\n七\r\n八\r\n九\r\n十\r\n"
    "十一\r\n十二\r\n十三\r\n十四\r\n"
    "［＃ここで罫囲み終わり］\r\n"
    "外\r\n";

template <class View>
class PageRenderTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  static constexpr bool kAntiAliased = std::is_same_v<View, CMakimonoView>;

  // The sample's first page in `layout`, Aozora notation with ruby, as the window shows it.
  platform::FrameImage Render(int layout,
                              const std::u16string& path = platform::Utf8ToUtf16(kSample),
                              int docType = 2, int lineSpacing = 10, int fontSize = 0) {
    auto& v = this->view;
    this->CreateView(kWidth, kHeight);
    v.SetClientSize(kWidth, kHeight);
    EXPECT_TRUE(this->doc.LoadDocument(path));
    Fields(v).m_nLayout = layout;
    Fields(v).m_nDocType = docType;
    Fields(v).m_bShowRuby = TRUE;
    Fields(v).m_nLineSpacing = lineSpacing;  // ruby gap 1 + ruby 8 fit inside the slot
    if (fontSize > 0) Fields(v).m_nFontSize = PitchField(v) = fontSize;
    v.SetTopLine(0);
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
    const int s = v.Settings().m_nLineSpacing + v.PitchFontSize();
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
      EXPECT_EQ(inked.count(i) == 1, HasInk(this->doc, v, v.TopLine() + i)) << "slot " << i;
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

  // Marks on the first line at the first-run spacing, which leaves the ruby band a pixel short:
  // they are drawn, and none inks the page's outermost rows and columns.
  void ExpectFirstLineMarksInsideThePage() {
    const std::u16string bare = this->WriteBook("bare.txt", "白丸と丸\r\n");
    const std::u16string marked = this->WriteBook(
        "marked.txt", "白丸［＃「白丸」に白丸傍点］と丸［＃「丸」に丸傍点］\r\n");
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      const platform::FrameImage without = Render(layout, bare, 3, 8);
      const platform::FrameImage image = Render(layout, marked, 3, 8);
      int marks = 0, edge = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          if (without.GetPixel(x, y) == image.GetPixel(x, y)) continue;
          ++marks;
          if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) ++edge;
        }
      EXPECT_GT(marks, 3 * 12);
      EXPECT_EQ(edge, 0);
    }
  }

  // At the first-run ruby size each sesame mark inks at least three pixels each way.
  void ExpectSesameMarksLegible() {
    const std::u16string bare = this->WriteBook("bare.txt", "あ\r\nい\r\n");
    for (const char* mark : {"傍点", "白ゴマ傍点"}) {
      const std::u16string marked = this->WriteBook(
          "marked.txt", std::string("あ\r\nい［＃「い」に") + mark + "］\r\n");
      for (int layout = 0; layout < 6; ++layout) {
        SCOPED_TRACE(testing::Message() << mark << " layout " << layout);
        const platform::FrameImage without = Render(layout, bare, 3, 8);
        const platform::FrameImage image = Render(layout, marked, 3, 8);
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            if (without.GetPixel(x, y) == image.GetPixel(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        EXPECT_GE(right - left + 1, 3);
        EXPECT_GE(bottom - top + 1, 3);
      }
    }
  }

  // A picture's page: its frame fitted into the page in proportion, centred, its caption under
  // it, turned as the page's text is.
  void ExpectPicturePage() {
    const std::u16string path = this->WriteBook(
        "picture.txt", "［＃「図の説明」の図（fig1.png、横400×縦300）入る］\r\n後\r\n");
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      const platform::FrameImage image = Render(layout, path, 3);
      int left = kWidth, right = -1, top = kHeight, bottom = -1;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          if (image.GetPixel(x, y) == platform::RGB(255, 255, 255)) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      ASSERT_GE(right, 0);
      const bool sideways = layout == 1 || layout == 2 || layout == 4 || layout == 5;
      const int across = right - left + 1;  // the frame's width and height with the caption
      const int down = bottom - top + 1;
      // 400 x 300 fitted in proportion: upright into 230 across (230 x 172), sideways into 218
      // down beside the caption's line (290 x 218); the caption 3 under it, 8 high.
      const int along = sideways ? down : across;
      const int over = sideways ? across : down;
      EXPECT_NEAR(along, sideways ? 290 : 230, 2) << left << " " << top << " " << right << " " << bottom;
      EXPECT_NEAR(over, (sideways ? 218 : 172) + 3 + 8, 3);
      EXPECT_NEAR((left + right) / 2, kWidth / 2, 6);
      EXPECT_NEAR((top + bottom) / 2, kHeight / 2, 6);
    }
  }

  // A zipped book's picture fills its frame, scaled; a broken or missing one leaves the frame.
  // Returns the inked pixels of each layout's page and whether red stood among them.
  std::vector<std::pair<int, bool>> RenderZippedPicture(const std::string& png) {
    const std::string zip = testsupport::MakeZip(
        {{"book.txt", "［＃「図」の図（fig1.png、横40×縦30）入る］\r\n後\r\n"}, {"fig1.png", png}});
    const std::u16string path = this->WriteBook("book.zip", zip);
    std::vector<std::pair<int, bool>> pages;
    for (int layout = 0; layout < 6; ++layout) {
      const platform::FrameImage image = Render(layout, path, 3);
      int inked = 0;
      bool red = false;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const platform::COLORREF c = image.GetPixel(x, y);
          if (c == platform::RGB(255, 255, 255)) continue;
          ++inked;
          red = red || c == platform::RGB(255, 0, 0);
        }
      pages.push_back({inked, red});
    }
    return pages;
  }

  void ExpectZippedPictureShown() {
    const auto shown = RenderZippedPicture(TinyPng());
    std::string broken = TinyPng();
    broken.resize(broken.size() / 2);
    const auto framed = RenderZippedPicture(broken);
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      // 40 x 30 as it stands: 1200 pixels of picture, against a frame's 136 and a caption.
      EXPECT_GT(shown[layout].first, 1200);
      EXPECT_LT(framed[layout].first, 600);
      EXPECT_GT(framed[layout].first, 136);
      if (!kAntiAliased) {
        EXPECT_TRUE(shown[layout].second);
      }
      EXPECT_FALSE(framed[layout].second);
    }
  }

  // Layouts 1 and 2 are one page turned either way: 割り注 of every length and place (long, over
  // two lines, at a line's start and end, of an odd room, with readings around) give the same
  // page once each is turned upright, within a shift of a few pixels, at odd and even body sizes.
  void ExpectSplitNotesAlikeTurnedEitherWay() {
    std::string book = kNoteBook;
    book += "［＃割り注］行頭の注［＃割り注終わり］の後\r\n奇数［＃割り注］あいうえお［＃割り注終わり］後\r\n";
    for (int n = 10; n < 17; ++n) {
      for (int k = 0; k < n; ++k) book += "行";
      book += "［＃割り注］行末の注記です［＃割り注終わり］次《つぎ》の文\r\n";
    }
    const std::u16string path = this->WriteBook("notes.txt", book);
    for (const int fontSize : {16, 17}) {
      SCOPED_TRACE(testing::Message() << "size " << fontSize);
      std::vector<platform::FrameImage> pages;
      for (const int layout : {1, 2}) pages.push_back(Render(layout, path, 3, 10, fontSize));
      // Upright, a pixel at `along` the line and `across` the way lines stack: layout 1 runs up
      // and stacks rightwards, layout 2 runs down and stacks leftwards.
      const auto turned = [&](int layout, int along, int across) {
        return layout == 1 ? pages[0].GetPixel(across, kHeight - 1 - along)
                           : pages[1].GetPixel(kWidth - 1 - across, along);
      };
      int fewest = -1;
      for (int dAlong = -3; dAlong <= 3; ++dAlong)
        for (int dAcross = -3; dAcross <= 3; ++dAcross) {
          int differ = 0, inked = 0;
          for (int along = 3; along < kHeight - 3; ++along)
            for (int across = 3; across < kWidth - 3; ++across) {
              const platform::COLORREF one = turned(1, along, across);
              inked += one != platform::RGB(255, 255, 255);
              differ += one != turned(2, along + dAlong, across + dAcross);
            }
          ASSERT_GT(inked, 2000);
          if (fewest < 0 || differ < fewest) fewest = differ;
        }
      EXPECT_EQ(fewest, 0);
    }
  }

  // Larger text at a spacing it outgrows (four steps, 30 pixels more than the body, against 8)
  // keeps off the line before: what it adds to the page lies past that line's slot, in every
  // layout.
  void ExpectLargerTextKeepsOffTheLineBefore() {
    const std::u16string plain = this->WriteBook("plain.txt", "甲乙\r\n");
    const std::u16string larger = this->WriteBook(
        "larger.txt", "甲乙\r\n大字《だいじ》［＃「大字」は４段階大きな文字］\r\n");
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      const platform::FrameImage without = Render(layout, plain, 3, 8);
      const platform::FrameImage image = Render(layout, larger, 3, 8);
      ASSERT_GE(this->view.LineCount(), 3);  // the line, a blank slot, the larger line
      EXPECT_EQ(this->view.LaidOutLine(1)->body, u"");
      EXPECT_EQ(this->view.LaidOutLine(2)->body, u"大字");
      // The first line's body stands from its slot's origin a body size on, the way lines stack.
      const layout::PageGeometry& g = this->view.Geometry();
      const platform::CPoint origin = g.SlotOrigin(0);
      const bool alongX = g.Row().stack.AlongX();
      const int at = alongX ? origin.x : origin.y;
      const int size = this->view.Settings().m_nFontSize;
      const int low = g.Row().stack.Backwards() ? at - size : at;
      int added = 0, onTheLineBefore = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          if (without.GetPixel(x, y) == image.GetPixel(x, y)) continue;
          ++added;
          const int c = alongX ? x : y;
          if (c >= low && c < low + size) ++onTheLineBefore;
        }
      EXPECT_GT(added, 200);
      EXPECT_EQ(onTheLineBefore, 0);
    }
  }

  // A page of ページの左右中央 lines has its ink in the middle across the page, in every layout.
  void ExpectCentredPage() {
    const std::u16string path = this->WriteBook(
        "centred.txt", "［＃ページの左右中央］\r\n題《だい》\r\n副題\r\n［＃改ページ］\r\n本文\r\n");
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(layout);
      const platform::FrameImage image = Render(layout, path, 3);
      const bool alongY = layout == 0 || layout == 4 || layout == 5;  // lines stack down
      int low = 1 << 20, high = -1;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          if (image.GetPixel(x, y) == platform::RGB(255, 255, 255)) continue;
          low = std::min(low, alongY ? y : x);
          high = std::max(high, alongY ? y : x);
        }
      ASSERT_GE(high, 0);
      const int extent = alongY ? kHeight : kWidth;
      EXPECT_NEAR((low + high) / 2, extent / 2, 14) << low << ".." << high;
    }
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
  EXPECT_GT(this->view.HeadingSize(2), this->view.Settings().m_nFontSize);
}

TEST_F(DirectPageTest, FirstLineMarksStayInsideThePageInEveryLayout) {
  ExpectFirstLineMarksInsideThePage();
}

TEST_F(AntiAliasedPageTest, FirstLineMarksStayInsideThePageInEveryLayout) {
  ExpectFirstLineMarksInsideThePage();
}

TEST_F(DirectPageTest, SesameMarksAreLegibleInEveryLayout) { ExpectSesameMarksLegible(); }

TEST_F(AntiAliasedPageTest, SesameMarksAreLegibleInEveryLayout) { ExpectSesameMarksLegible(); }

TEST_F(SmoothPageTest, FirstLineMarksStayInsideThePageInEveryLayout) {
  ExpectFirstLineMarksInsideThePage();
}

TEST_F(SmoothPageTest, SesameMarksAreLegibleInEveryLayout) { ExpectSesameMarksLegible(); }

TEST_F(DirectPageTest, SplitNotesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("notes-direct", kNoteBook);
}

TEST_F(AntiAliasedPageTest, SplitNotesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("notes-antialiased", kNoteBook);
}

TEST_F(DirectPageTest, LargerTextKeepsOffTheLineBeforeInEveryLayout) {
  ExpectLargerTextKeepsOffTheLineBefore();
}

TEST_F(AntiAliasedPageTest, LargerTextKeepsOffTheLineBeforeInEveryLayout) {
  ExpectLargerTextKeepsOffTheLineBefore();
}

TEST_F(SmoothPageTest, LargerTextKeepsOffTheLineBeforeInEveryLayout) {
  ExpectLargerTextKeepsOffTheLineBefore();
}

TEST_F(DirectPageTest, SplitNotesAreAlikeTurnedEitherWay) { ExpectSplitNotesAlikeTurnedEitherWay(); }

TEST_F(AntiAliasedPageTest, SplitNotesAreAlikeTurnedEitherWay) {
  ExpectSplitNotesAlikeTurnedEitherWay();
}

TEST_F(SmoothPageTest, SplitNotesAreAlikeTurnedEitherWay) { ExpectSplitNotesAlikeTurnedEitherWay(); }

TEST_F(DirectPageTest, SideTextsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("sides-direct", kSideBook);
}

TEST_F(AntiAliasedPageTest, SideTextsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("sides-antialiased", kSideBook);
}

// A wide spacing, so that 大見出し and 中見出し are drawn larger.
TEST_F(DirectPageTest, LargerHeadingsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("headings-direct", kHeadingBook, 20);
  EXPECT_GT(this->view.HeadingSize(1), this->view.HeadingSize(2));
  EXPECT_GT(this->view.HeadingSize(2), this->view.Settings().m_nFontSize);
}

TEST_F(AntiAliasedPageTest, LargerHeadingsStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("headings-antialiased", kHeadingBook, 20);
  EXPECT_GT(this->view.HeadingSize(2), this->view.Settings().m_nFontSize);
}

// A wide spacing, which larger text grows into.
TEST_F(DirectPageTest, SizedTextStaysInsideItsSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("sizes-direct", kSizeBook, 20);
}

TEST_F(AntiAliasedPageTest, SizedTextStaysInsideItsSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("sizes-antialiased", kSizeBook, 20);
}

TEST_F(DirectPageTest, BoxesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("boxes-direct", kBoxBook);
}

TEST_F(AntiAliasedPageTest, BoxesStayInsideTheirSlotsInEveryLayout) {
  ExpectMarkedBookInsideSlots("boxes-antialiased", kBoxBook);
}

TEST_F(DirectPageTest, PicturePageShowsItsFrameAndCaptionInEveryLayout) { ExpectPicturePage(); }

TEST_F(AntiAliasedPageTest, PicturePageShowsItsFrameAndCaptionInEveryLayout) {
  ExpectPicturePage();
}

TEST_F(DirectPageTest, ZippedPictureIsShownInItsFrameInEveryLayout) { ExpectZippedPictureShown(); }

TEST_F(AntiAliasedPageTest, ZippedPictureIsShownInItsFrameInEveryLayout) {
  ExpectZippedPictureShown();
}

TEST_F(DirectPageTest, CentredPageStandsInTheMiddleInEveryLayout) { ExpectCentredPage(); }

TEST_F(AntiAliasedPageTest, CentredPageStandsInTheMiddleInEveryLayout) { ExpectCentredPage(); }

TEST_F(AntiAliasedPageTest, ReductionMapsInkedPixelsOfABlockToLevels) {
  this->CreateView(8, 4);
  view.SetClientSize(8, 4);
  CGreyBitmap& back = *view.BackBuffer();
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
    platform::Dib4& image = view.BackBuffer()->m_pMemDC->Bitmap();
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
      Fields(view).m_nLayout = layout;
      Fields(view).m_nDocType = 2;
      Fields(view).m_bShowRuby = TRUE;
      Fields(view).m_nFontSize = PitchField(view) = c.fontSize;
      Fields(view).m_nRubySize = c.rubySize;
      Fields(view).m_strFontFace = c.face;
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

