#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/AozoraLayout.h"
#include "layout/LaidLine.h"
#include "layout/LineLayout.h"
#include "layout/LineStarts.h"
#include "layout/Notation.h"
#include "layout/PageGeometry.h"
#include "platform/Gdi.h"
#include "platform/MemorySurface.h"
#include "platform/RecordingSurface.h"
#include "render/BandSurface.h"
#include "render/LineRenderer.h"
#include "render/PageDescription.h"

// Pages drawn from a description alone: a book laid out by the layout pass, a style made here,
// and no view anywhere.
namespace {

using Kind = platform::DrawRecord::Kind;

constexpr int kFontSize = 16;
constexpr int kRubySize = 8;
constexpr int kRubyGap = 1;
constexpr int kLineSpacing = 8;

// A type 3 book as a load and the layout pass leave it: the text with two line feeds after it,
// its line table with the end mark, and the per-line data.
struct Book {
  std::u16string buffer;
  std::vector<int> starts;
  aozora::LineData data;

  Book(const std::u16string& text, int charsPerLine) : buffer(text + u"\n\n") {
    const int length = static_cast<int>(text.size()) + 1;
    linelayout::Rules rules{notation::kAozoraAnnotated, charsPerLine, 0};
    rules.nFontSize = kFontSize;
    linelayout::LineStarts table;
    const int count = aozora::RunPass(buffer.c_str(), length, rules, &table, &data);
    starts.assign(table.Data(), table.Data() + count);
    starts.push_back(length - 1);
  }

  layout::BookLines Lines() const {
    return {buffer.c_str(), static_cast<int>(buffer.size()) - 1,
            starts.data(),  static_cast<int>(starts.size()) - 1,
            &data,          notation::kAozoraAnnotated,
            false};
  }
};

render::FontSlots Fonts(int size, int weight) {
  render::FontSlots slots;
  platform::LOGFONT request;
  request.lfHeight = size;
  request.lfWeight = weight;
  platform::SetFaceName(request, u"ＭＳ ゴシック");
  for (platform::CFont& font : slots) font.CreateFontIndirect(request);
  return slots;
}

render::PageStyle Style(bool showRuby) {
  render::PageStyle style;
  style.fontSize = kFontSize;
  style.rubySize = kRubySize;
  style.rubyGap = kRubyGap;
  style.headingSizes = {kFontSize, kFontSize, kFontSize};
  style.showRuby = showRuby;
  style.fore = platform::RGB(0, 0, 0);
  style.back = platform::RGB(255, 255, 255);
  style.body = Fonts(kFontSize, platform::FW_NORMAL);
  style.ruby = Fonts(kRubySize, platform::FW_NORMAL);
  style.heading = Fonts(kFontSize, platform::FW_BOLD);
  style.note = Fonts(kFontSize / 2, platform::FW_NORMAL);
  return style;
}

// The page from line 0 of `book` in the horizontal layout: 20 cells a line, 3 lines.
render::PageDescription Describe(const Book& book, bool showRuby) {
  render::PageDescription page;
  page.geometry = layout::ComputeGeometry(0, 5 + 20 * kFontSize, 3 * (kLineSpacing + kFontSize),
                                          kFontSize, kFontSize, kLineSpacing, 0);
  page.style = Style(showRuby);
  for (int i = 0; i < page.geometry.linesPerPage; ++i)
    page.lines.push_back(layout::LayOutLine(book.Lines(), i));
  return page;
}

std::vector<std::pair<std::u16string, platform::CPoint>> TextsOf(
    const platform::RecordingSurface& surface) {
  std::vector<std::pair<std::u16string, platform::CPoint>> texts;
  for (const platform::DrawRecord& r : surface.RecordsOf(Kind::TextOut))
    texts.push_back({r.text, {r.x, r.y}});
  return texts;
}

const std::u16string kTwoLines = u"｜漢字《かんじ》です\n［＃２字下げ］次の行［＃「行」に傍点］";

// Each line stands at its slot, its body without the markup, its reading centred over its base
// on the ruby side, its indent and its emphasis mark as the layout pass read them.
TEST(PageDescription, DrawsEachLineFromTheDescriptionAlone) {
  const Book book(kTwoLines, 20);
  const render::PageDescription page = Describe(book, true);
  ASSERT_EQ(page.geometry.linesPerPage, 3);
  ASSERT_TRUE(page.lines[0] && page.lines[1]);
  EXPECT_FALSE(page.lines[2]);  // the book has two lines
  EXPECT_EQ(page.lines[1]->indent, 4);

  platform::RecordingSurface surface(400, 100);
  for (int i = 0; i < 2; ++i) {
    const platform::CPoint at = page.geometry.SlotOrigin(i);
    render::DrawLine(page.style, page.geometry, *page.lines[i], &surface, at.x, at.y);
  }
  const platform::CPoint first = page.geometry.SlotOrigin(0);
  const platform::CPoint second = page.geometry.SlotOrigin(1);
  const int rubyRow = -(kRubyGap + kRubySize);
  // The base is two cells wide, the reading three ruby cells: it starts half a ruby cell in.
  const std::vector<std::pair<std::u16string, platform::CPoint>> want = {
      {u"かんじ", {first.x + (2 * kFontSize - 3 * kRubySize) / 2, first.y + rubyRow}},
      {u"漢字です", first},
      // A mark keeps within the spacing before its line, less two pixels.
      {u"﹅", {second.x + 4 * kFontSize + (kFontSize - kRubySize) / 2, second.y - (kLineSpacing - 2)}},
      {u"次の行", {second.x + 2 * kFontSize, second.y}},
  };
  EXPECT_EQ(TextsOf(surface), want);
}

TEST(PageDescription, AStyleWithoutRubyDrawsNoReading) {
  const Book book(kTwoLines, 20);
  const render::PageDescription page = Describe(book, false);
  platform::RecordingSurface surface(400, 100);
  const platform::CPoint at = page.geometry.SlotOrigin(0);
  render::DrawLine(page.style, page.geometry, *page.lines[0], &surface, at.x, at.y);
  const std::vector<std::pair<std::u16string, platform::CPoint>> want = {{u"漢字です", at}};
  EXPECT_EQ(TextsOf(surface), want);
}

// A band inks only the slots whose lines reach it, each in a rectangle of its own, and a slot
// without a line none.
TEST(PageDescription, ABandInksOnlyTheLinesThatReachIt) {
  const Book book(u"一行目\n二行目\n三行目", 20);
  render::PageDescription page = Describe(book, true);
  page.lines[1].reset();  // nothing to draw in the middle slot
  const int cx = page.geometry.cxClient;
  const int cy = page.geometry.cyClient;
  const platform::COLORREF colours[] = {page.style.fore, page.style.back};
  const auto inkOf = [&](const platform::CRect& band) {
    platform::MemorySurface image;
    EXPECT_TRUE(image.Create(cx, cy, colours));
    render::BandSurface surface(image, band, page.style.back, 1);
    std::vector<platform::CRect> ink;
    EXPECT_TRUE(surface.RecordInk(&ink));
    render::DrawPageBand(page, surface, band);
    surface.RecordInk(nullptr);
    return ink;
  };
  const auto slotOf = [&](const platform::CRect& r) {
    for (int i = 0; i < 3; ++i) {
      const int y = page.geometry.SlotOrigin(i).y;
      if (r.top >= y - kFontSize && r.bottom <= y + 2 * kFontSize) return i;
    }
    return -1;
  };
  const std::vector<platform::CRect> whole = inkOf({0, 0, cx, cy});
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(slotOf(whole[0]), 0);
  EXPECT_EQ(slotOf(whole[1]), 2);
  // A band well below the first slot's reach: only the last line is drawn into it.
  const int last = page.geometry.SlotOrigin(2).y;
  const std::vector<platform::CRect> low = inkOf({0, last, cx, cy});
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(slotOf(low[0]), 2);
}

}  // namespace
