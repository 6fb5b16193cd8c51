// The reading position is a place in the text: it survives other window sizes, relayouts and
// the next start, in both page views and every layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/DocSettingsStore.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

// Lines of 1 to 17 times 月の道 in Shift_JIS: every width breaks them differently.
std::string LongBook() {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    for (int k = 0; k <= i % 17; ++k) text += "\x8C\x8E\x82\xCC\x93\xB9";
    text += "\n";
  }
  return text;
}

using testsupport::Reader;

template <class View>
class ReadingPlaceTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  // A reader as the frame makes it; `loadFirst` opens the book before the window has a size,
  // as the command line does.
  std::unique_ptr<Reader<View>> Open(int cx, int cy, bool loadFirst = false) {
    auto r = std::make_unique<Reader<View>>();
    EXPECT_EQ(r->view.OnCreate(), 0);
    if (loadFirst) {
      EXPECT_TRUE(r->doc.LoadDocument(book));
    }
    r->view.SetClientSize(cx, cy);
    r->view.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
    if (!loadFirst) {
      EXPECT_TRUE(r->doc.LoadDocument(book));
    }
    return r;
  }

  // A reader in `layout` left at a line well inside the book, its record stored as at exit.
  // Returns the text index of that top line's first character.
  int ReadAndClose(int layout, int cx = 240, int cy = 320) {
    auto r = Open(cx, cy);
    Fields(r->view).m_nLayout = layout;
    r->view.Relayout();
    r->view.JumpToLine(r->view.LineCount() / 3);
    const int index = r->view.LineStart(r->view.TopLine());
    r->view.SaveDocSettings(book);
    return index;
  }

  static void ExpectTopHolds(const CMakimonoViewBase& v, int index) {
    ASSERT_GE(v.TopLine(), 0);
    ASSERT_LT(v.TopLine(), v.LineCount());
    EXPECT_LE(v.LineStart(v.TopLine()), index);
    EXPECT_GT(v.LineStart(v.TopLine() + 1), index);
  }

  void SetUp() override {
    testsupport::ReaderFixtureFor<View>::SetUp();
    book = this->WriteBook("book.txt", LongBook());
  }

  std::u16string book;
};

using Views = testing::Types<CMakimonoLegacyView, CMakimonoView>;
TYPED_TEST_SUITE(ReadingPlaceTest, Views);

constexpr int kLayouts = 6;

TYPED_TEST(ReadingPlaceTest, TheNextStartAtAnotherSizeShowsTheSamePlace) {
  const std::pair<int, int> sizes[] = {{480, 640}, {160, 200}, {240, 320}};
  for (int layout = 0; layout < kLayouts; ++layout) {
    for (const auto& [cx, cy] : sizes) {
      for (bool commandLine : {false, true}) {
        SCOPED_TRACE("layout " + std::to_string(layout) + " size " + std::to_string(cx) + " " +
                     (commandLine ? "command line" : "resumed"));
        const int index = this->ReadAndClose(layout);
        auto r = this->Open(cx, cy, commandLine);
        this->ExpectTopHolds(r->view, index);
        // What it stores again is the same place, not the line nearest to it.
        r->view.SaveDocSettings(this->book);
        EXPECT_EQ(ReadDocSettings(this->book)->m_nPlaceIndex, index);
      }
    }
  }
}

// The record's top line, from a narrow page, lies past the end of the book on a wide one: the
// place decides where it opens, not that line.
TYPED_TEST(ReadingPlaceTest, APlaceNearTheEndOfANarrowPageOpensThereOnAWideOne) {
  int index = 0, top = 0;
  {
    auto r = this->Open(160, 200);
    r->view.JumpToLine(r->view.LineCount() * 9 / 10);
    top = r->view.TopLine();
    index = r->view.LineStart(top);
    r->view.SaveDocSettings(this->book);
  }
  auto r = this->Open(480, 640);
  ASSERT_LT(r->view.LineCount(), top);
  this->ExpectTopHolds(r->view, index);
}

TYPED_TEST(ReadingPlaceTest, ResizesAndFontChangesComeBackToTheSameTopLine) {
  for (int layout = 0; layout < kLayouts; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    auto r = this->Open(240, 320);
    CMakimonoViewBase& v = r->view;
    Fields(v).m_nLayout = layout;
    v.Relayout();
    v.JumpToLine(v.LineCount() / 2);
    v.LineForward();
    const int top = v.TopLine();
    const int index = v.LineStart(top);
    for (int w = 240; w >= 120; w -= 7) v.SetClientSize(w, 320 - (240 - w) / 3);
    for (int w = 120; w <= 400; w += 13) v.SetClientSize(w, 320);
    v.SetClientSize(240, 320);
    EXPECT_EQ(v.TopLine(), top);
    const int size = v.Settings().m_nFontSize;
    Fields(v).m_nFontSize = 22;
    v.Relayout();
    this->ExpectTopHolds(v, index);
    Fields(v).m_nFontSize = size;
    v.Relayout();
    EXPECT_EQ(v.TopLine(), top);
    // A step after the relayouts is the new place.
    v.LineForward();
    const int stepped = v.TopLine();
    v.SetClientSize(300, 300);
    v.SetClientSize(240, 320);
    EXPECT_EQ(v.TopLine(), stepped);
  }
}

TYPED_TEST(ReadingPlaceTest, RecordsWithoutAUsablePlaceOpenAtTheirDisplayLine) {
  struct Case {
    const char* what;
    std::optional<int> index;  // nullopt: what the reader stored
    std::optional<int> check;
  };
  const Case cases[] = {
      {"old form", -1, -1},
      {"old form beside a check", -1, std::nullopt},
      {"index beyond the text", 1 << 30, std::nullopt},
      {"negative index", INT32_MIN, std::nullopt},
      {"check of an edited file", std::nullopt, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->ReadAndClose(0, 480, 640);
    auto stored = *ReadDocSettings(this->book);
    stored.m_nPlaceIndex = c.index.value_or(stored.m_nPlaceIndex);
    stored.m_nPlaceCheck = c.check.value_or(stored.m_nPlaceCheck);
    StoreDocSettings(this->book, stored, this->book);
    for (bool commandLine : {false, true}) {
      auto r = this->Open(240, 320, commandLine);
      EXPECT_EQ(r->view.TopLine(), stored.m_nTopLine) << commandLine;
    }
  }
}

TYPED_TEST(ReadingPlaceTest, AnIndexInsideARubyReadingOpensAtTheLineHoldingIt) {
  // 《月》【つき】 over and over: every fourth index or so lies inside a reading.
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "\x81\x73\x8C\x8E\x81\x74\x81\x79\x82\xC2\x82\xAB\x81\x7A\n";
  const std::u16string ruby = this->WriteBook("ruby.txt", text);
  DocSettings s;
  s.m_nDocType = 2;
  s.m_bShowRuby = TRUE;
  s.m_nTopLine = 3;
  s.m_nPlaceCheck = 200 * 8 + 1;
  for (int index : {5, 6, 805, 1598}) {
    s.m_nPlaceIndex = index;
    StoreDocSettings(ruby, s, ruby);
    Reader<TypeParam> r;
    ASSERT_EQ(r.view.OnCreate(), 0);
    r.view.SetClientSize(240, 320);
    r.view.SetClientSize(240, 320);
    ASSERT_TRUE(r.doc.LoadDocument(ruby));
    ASSERT_EQ(r.doc.m_nTextLength, s.m_nPlaceCheck);
    this->ExpectTopHolds(r.view, index);
  }
}

}  // namespace
