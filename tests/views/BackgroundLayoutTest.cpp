// The first page first: a long book shows its page from a part laid out at once while the whole
// line table is made on a thread of its own. What is shown, and what any step, jump, search or
// resize does, is what the whole table gives, however far the thread has got.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "layout/BackgroundLayout.h"
#include "layout/Notation.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"
#include "platform/TextDecoder.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"
#include "views/PositionDisplay.h"

namespace {

// Lines of 1 to 17 pieces (with readings in the notations of types 1 to 3), every 50th block of
// lines with the markup that reaches across line ends (indents, emphasis, headings, page
// breaks), in UTF-8: about 100,000 characters.
std::string LongBook() {
  std::string text = "月の道\n作者\n\n";
  text += "-------------------------------------------------------\n";
  text += "【テキスト中に現れる記号について】\n《》：ルビ\n";
  text += "-------------------------------------------------------\n";
  // The markup before line i of every block of 50.
  static const std::map<int, const char*> kMarks = {
      {0, "［＃ここから２字下げ］"},
      {7, "［＃ここで字下げ終わり］"},
      {10, "［＃改ページ］"},
      {12, "第一章［＃「第一章」は中見出し］"},
      {20, "［＃ここから傍点］"},
      {33, "［＃ここで傍点終わり］"},
      {40, "［＃ここから大見出し］"},
      {41, "［＃ここで大見出し終わり］"},
      {44, "［＃地付き］終わり"},
  };
  for (int i = 0; i < 3000; ++i) {
    if (const auto mark = kMarks.find(i % 50); mark != kMarks.end())
      text += std::string(mark->second) + "\n";
    for (int k = 0; k <= i % 17; ++k) text += k % 5 == 4 ? "｜月《つき》【つき】の道、" : "月の道";
    text += i % 7 == 3 ? "\r\n\n" : "\n";
  }
  return text;
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The whole book as a load leaves it: the text, a line feed, one more, and a NUL.
std::u16string LoadedText(const std::string& bytes) {
  return platform::DecodeText(bytes) + u"\n\n";
}

// A part cut at any source line end gives the whole table's lines but for its last two, with
// the same per-line data, and marks the same characters with each style and as headings.
TEST(LineTablePart, HoldsTheWholeTablesLinesButItsLastTwo) {
  std::vector<std::pair<std::string, std::u16string>> books = {
      {"LongBook", LoadedText(LongBook())}};
  if (const auto readme = testsupport::CorpusFile("README.md")) {
    for (const auto& entry : std::filesystem::directory_iterator(readme->parent_path()))
      if (entry.path().extension() == ".txt")
        books.emplace_back(entry.path().filename().string(),
                           LoadedText(testsupport::ReadBytes(entry.path())));
  }
  for (const auto& [name, text] : books) {
    const int length = static_cast<int>(text.size()) - 1;
    for (int type = 0; type <= 3; ++type) {
      const linelayout::Rules rules{type, 10 + type * 3, type % 2, linelayout::kMaxHanging,
                                    type >= 2};
      const LineTable whole = LayOutLineTable(text.data(), length, rules, 0);
      ASSERT_TRUE(whole.lineStart);
      for (int k = 1; k <= 7; ++k) {
        const int from = static_cast<int>(std::int64_t(length) * k / 8);
        const int cut = static_cast<int>(text.find(u'\n', from)) + 1;
        if (cut <= 0 || cut >= length) continue;
        SCOPED_TRACE(name + ", type " + std::to_string(type) + ", cut " + std::to_string(cut));
        const LineTable part = LayOutLineTable(text.data(), cut, rules, 0);
        ASSERT_TRUE(part.lineStart);
        const int kept = part.count - 2;
        ASSERT_GT(kept, 0);
        ASSERT_LE(kept, whole.count);
        for (int i = 0; i <= kept; ++i) ASSERT_EQ(part.lineStart[i], whole.lineStart[i]) << i;
        if (type != notation::kAozoraAnnotated) continue;
        for (int i = 0; i < kept; ++i) ASSERT_EQ(part.aozora.lines[i], whole.aozora.lines[i]) << i;
        // Every character before the kept lines' end is styled and heading text alike; a style
        // or heading the part leaves open ends at its cut.
        const int end = part.lineStart[kept];
        const auto marks = [end](const aozora::LineData& data) {
          std::vector<std::uint32_t> styles(static_cast<std::size_t>(end), 0);
          for (const aozora::Styled& st : data.styled)
            for (int i = st.begin; i < std::min(st.end, end); ++i) styles[i] |= 1u << st.style;
          for (const aozora::Heading& h : data.headings)
            for (int i = h.begin; i < std::min(h.end, end); ++i) styles[i] |= 1u << 31;
          return styles;
        };
        ASSERT_TRUE(marks(part.aozora) == marks(whole.aozora));
      }
    }
  }
}

using testsupport::Reader;

struct Look {
  const char* name;
  int docType;
  int layout;
  BOOL showRuby;
  int kinsokuArea;
};

constexpr Look kLooks[] = {{"type 0 across", 0, 0, FALSE, 0},
                           {"type 1 vertical", 1, 3, TRUE, 1},
                           {"type 2 vertical", 2, 3, TRUE, 2},
                           {"type 3 across", 3, 0, TRUE, 3},
                           {"type 3 vertical", 3, 3, TRUE, 1}};

template <class View>
class BackgroundLayoutTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  void SetUp() override {
    testsupport::ReaderFixtureFor<View>::SetUp();
    book = this->WriteBook("book.txt", LongBook());
    BackgroundLayout::HoldStartsForTesting(true);
  }
  void TearDown() override {
    BackgroundLayout::HoldStartsForTesting(false);
    testsupport::ReaderFixtureFor<View>::TearDown();
  }

  // What every book without a record of its own starts with; with `name`, the record of that
  // book, which then opens at its start.
  static void StoreLook(const Look& look, std::u16string_view name = settings::kDefaultValName) {
    DocSettings settings;
    settings.m_nDocType = look.docType;
    settings.m_nLayout = look.layout;
    settings.m_bShowRuby = look.showRuby;
    settings.m_nKinsokuArea = look.kinsokuArea;
    const DocSettingsRecord record = EncodeDocSettings(settings);
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    key->SetValue(name, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
  }

  // A reader as the frame makes it, sized, then showing `path`.
  std::unique_ptr<Reader<View>> Open(const std::u16string& path, int cx = 240, int cy = 320) {
    auto r = std::make_unique<Reader<View>>();
    EXPECT_EQ(r->view.OnCreate(), 0);
    r->view.SetClientSize(cx, cy);
    r->view.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
    EXPECT_TRUE(r->doc.LoadDocument(path));
    r->view.UpdateWindow();
    return r;
  }

  // The window once the page at the view's top line is drawn afresh from the table it holds.
  static platform::FrameImage Fresh(View& v) {
    v.RenderPage();
    v.Invalidate(TRUE);
    v.RenderNextPage();
    v.UpdateWindow();
    return v.Framebuffer();
  }

  static void ExpectSameWindow(const platform::FrameImage& got, const platform::FrameImage& want) {
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    int differ = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x) differ += got.GetPixel(x, y) != want.GetPixel(x, y);
    EXPECT_EQ(differ, 0);
  }

  static void ExpectSameTable(const CMakimonoViewBase& got, const CMakimonoViewBase& want) {
    ASSERT_EQ(got.LineCount(), want.LineCount());
    for (int i = 0; i <= got.LineCount(); ++i) ASSERT_EQ(got.LineStart(i), want.LineStart(i)) << i;
    EXPECT_EQ(got.AozoraData().lines, want.AozoraData().lines);
    EXPECT_EQ(got.AozoraData().headings.size(), want.AozoraData().headings.size());
    EXPECT_EQ(got.AozoraData().styled, want.AozoraData().styled);
  }

  // The book has no record of its own: it opens with the look and at its start.
  void ForgetBook() {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    key->DeleteValue(book);
  }

  // The book opens at its start in `look`: type 3 is recognised from the book itself, the other
  // types come from its record.
  void OpenFresh(const Look& look) {
    StoreLook(look);
    ForgetBook();
    if (look.docType != notation::kAozoraAnnotated) StoreLook(look, book);
  }

  // Leaves a record whose place is the line at `share` of the book, as a reader closing it.
  void StorePlaceAt(double share) {
    auto r = this->Open(book);
    r->view.FinishLayout();
    r->view.JumpToLine(static_cast<int>(r->view.LineCount() * share));
    r->view.SaveDocSettings(book);
  }

  std::u16string book;
};

using ViewTypes = testing::Types<CMakimonoLegacyView, CMakimonoView>;
TYPED_TEST_SUITE(BackgroundLayoutTest, ViewTypes);

// The page shown before the rest is laid out, its next page among it, is the page the whole
// table gives: for a fresh book and for a place stored deep in it.
TYPED_TEST(BackgroundLayoutTest, TheFirstPageIsThePageOfTheWholeTable) {
  for (const Look& look : kLooks) {
    for (const double place : {-1.0, 0.3}) {
      SCOPED_TRACE(std::string(look.name) + (place < 0 ? ", fresh" : ", stored place"));
      this->OpenFresh(look);
      if (place >= 0) this->StorePlaceAt(place);
      auto r = this->Open(this->book);
      auto& v = r->view;
      ASSERT_FALSE(v.LayoutComplete());
      ASSERT_EQ(v.Settings().m_nDocType, look.docType);
      const int top = v.TopLine();
      EXPECT_EQ(top == 0, place < 0);
      const platform::FrameImage first = v.Framebuffer();
      v.FinishLayout();
      ASSERT_TRUE(v.LayoutComplete());
      EXPECT_EQ(v.TopLine(), top);
      this->ExpectSameWindow(first, this->Fresh(v));
      // The next page was drawn ahead from the part: a page turn shows it as the whole gives it.
      auto stepped = this->Open(this->book);
      stepped->view.PageForward();
      v.PageForward();
      EXPECT_EQ(stepped->view.TopLine(), v.TopLine());
      stepped->view.UpdateWindow();
      this->ExpectSameWindow(stepped->view.Framebuffer(), this->Fresh(v));
    }
  }
}

// Whatever arrives before the rest is laid out does what it does on the whole table.
TYPED_TEST(BackgroundLayoutTest, EverythingBeforeTheRestDoesWhatTheWholeTableDoes) {
  using Action = std::function<void(TypeParam&)>;
  const struct {
    const char* name;
    Action act;
  } actions[] = {
      {"page key", [](TypeParam& v) { v.OnKeyDown(VK_NEXT, 1, 0); }},
      {"line key", [](TypeParam& v) { v.OnKeyDown(VK_LEFT, 1, 0); }},
      {"tap",
       [](TypeParam& v) {
         v.OnLButtonDown(0, {10, 10});
         v.OnLButtonUp(0, {10, 10});
       }},
      {"jump past the end", [](TypeParam& v) { v.JumpToLine(1 << 30); }},
      {"jump", [](TypeParam& v) { v.JumpToLine(2000); }},
      {"find near the end", [](TypeParam& v) { v.Find(u"終わり", 90000); }},
      {"the same size", [](TypeParam& v) { v.SetClientSize(240, 320); }},
      {"taller", [](TypeParam& v) { v.SetClientSize(240, 900); }},
      {"narrower", [](TypeParam& v) { v.SetClientSize(200, 320); }},
      {"another type",
       [](TypeParam& v) {
         Fields(v).m_nDocType = 1;
         v.Relayout();
       }},
  };
  for (const Look& look : {kLooks[1], kLooks[4]}) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(look.name) + ", " + action.name);
      this->OpenFresh(look);
      auto early = this->Open(this->book);
      ASSERT_FALSE(early->view.LayoutComplete());
      action.act(early->view);
      early->view.FinishLayout();

      this->OpenFresh(look);
      auto late = this->Open(this->book);
      late->view.FinishLayout();
      action.act(late->view);

      EXPECT_EQ(early->view.TopLine(), late->view.TopLine());
      this->ExpectSameTable(early->view, late->view);
      early->view.UpdateWindow();
      late->view.UpdateWindow();
      this->ExpectSameWindow(early->view.Framebuffer(), late->view.Framebuffer());
      this->Messages();
    }
  }
}

// The table is made from the text read at the load: the file changing on disk meanwhile
// changes nothing shown.
TYPED_TEST(BackgroundLayoutTest, ABookReplacedOrTruncatedOnDiskWhileLaidOutKeepsItsTable) {
  this->OpenFresh(kLooks[4]);
  auto reference = this->Open(this->book);
  reference->view.FinishLayout();
  for (const std::string& replacement :
       {std::string(), std::string("短い本\n"), LongBook() + LongBook()}) {
    SCOPED_TRACE(replacement.size());
    this->OpenFresh(kLooks[4]);
    this->WriteBook("book.txt", LongBook());
    auto r = this->Open(this->book);
    ASSERT_FALSE(r->view.LayoutComplete());
    this->WriteBook("book.txt", replacement);
    r->view.FinishLayout();
    this->ExpectSameTable(r->view, reference->view);
    this->ExpectSameWindow(r->view.Framebuffer(), this->Fresh(reference->view));
  }
}

// A short book, and one whose part laid out first would be most of it, are laid out whole at
// once; the position display says the whole count from the start.
TYPED_TEST(BackgroundLayoutTest, ShortBooksAreLaidOutWholeAtOnce) {
  const struct {
    const char* name;
    std::string bytes;
  } books[] = {
      {"shorter than a page", "月の道\n"},
      {"long, hidden behind a reading left open", "月《" + Repeated("あ\n", 20000)},
  };
  this->StoreLook(kLooks[2]);
  for (const auto& b : books) {
    SCOPED_TRACE(b.name);
    auto r = this->Open(this->WriteBook("short.txt", b.bytes));
    EXPECT_TRUE(r->view.LayoutComplete());
    EXPECT_EQ(this->host.CommandBarText(), pageview::PositionText(0, r->view.LineCount()));
  }
  // A place in the book's second half: the part would be most of the book.
  this->OpenFresh(kLooks[4]);
  this->StorePlaceAt(0.8);
  auto deep = this->Open(this->book);
  EXPECT_TRUE(deep->view.LayoutComplete());
  EXPECT_GT(deep->view.TopLine(), deep->view.LineCount() / 2);
}

// An old-form record (no place, only a display line) opens the book whatever its line says: a
// line inside the book is its top line, one past its end or below zero the start. Each opens
// in one layout and takes a page key at once.
TYPED_TEST(BackgroundLayoutTest, AnyStoredDisplayLineOpensTheBook) {
  // Type 3 finds a legend first, type 1 starts its part from nothing.
  for (const Look& look : {kLooks[1], kLooks[4]}) {
    this->OpenFresh(look);
    auto whole = this->Open(this->book);
    whole->view.FinishLayout();
    const int count = whole->view.LineCount();
    const struct {
      const char* what;
      std::int64_t line;
      int top;  // where the book opens
    } cases[] = {
        {"INT_MAX", INT32_MAX, 0},
        {"INT_MAX - 1", INT32_MAX - 1, 0},
        {"2^30", 1 << 30, 0},
        {"one past the last line", count + 1, 0},
        {"a line of the first part", 40, 40},
        {"a line in the second half", count * 3 / 4, count * 3 / 4},
        {"-1", -1, 0},
        {"-2^30", -(1 << 30), 0},
        {"INT_MIN", INT32_MIN, 0},
    };
    const std::u16string defaults(settings::kDefaultValName);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(look.name) + ", " + c.what);
      DocSettingsRecord record = EncodeDocSettings(*ReadDocSettings(defaults));
      const auto put = [&record](std::size_t offset, std::int64_t word) {
        for (int i = 0; i < 4; ++i)
          record[offset + i] = std::uint8_t(std::uint64_t(word) >> (8 * i));
      };
      put(20, c.line);
      put(44, -1);
      put(48, -1);
      auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
      ASSERT_TRUE(key);
      key->SetValue(this->book, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
      auto r = this->Open(this->book);
      auto& v = r->view;
      EXPECT_EQ(v.TopLine(), c.top);
      // A line known to be in the first half shows its page before the rest is laid out.
      if (c.line == c.top && c.top < count / 2) {
        EXPECT_FALSE(v.LayoutComplete());
      }
      v.OnKeyDown(VK_NEXT, 1, 0);
      EXPECT_GT(v.TopLine(), c.top);
      const int stepped = v.TopLine();
      v.FinishLayout();
      EXPECT_EQ(v.LineCount(), count);
      EXPECT_EQ(v.TopLine(), stepped);
    }
  }
}

// A window closed before the rest is laid out stores its place from the lines shown and waits
// for nothing; the thread finishes on the text handed to it.
TYPED_TEST(BackgroundLayoutTest, ClosingBeforeTheRestIsLaidOutStoresThePlace) {
  this->OpenFresh(kLooks[4]);
  this->StorePlaceAt(0.3);
  const auto stored = ReadDocSettings(this->book);
  ASSERT_TRUE(stored);
  auto r = this->Open(this->book);
  ASSERT_FALSE(r->view.LayoutComplete());
  r->view.DestroyWindow();
  const auto after = ReadDocSettings(this->book);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->m_nPlaceIndex, stored->m_nPlaceIndex);
  EXPECT_EQ(after->m_nPlaceCheck, stored->m_nPlaceCheck);
  EXPECT_EQ(after->m_nTopLine, stored->m_nTopLine);
}

// Until the rest is laid out, the position display leaves the count open; the message loop
// takes the table over once it is done, and the count is then the whole book's.
TYPED_TEST(BackgroundLayoutTest, TheMessageLoopTakesTheWholeTableOver) {
  this->OpenFresh(kLooks[1]);
  auto r = this->Open(this->book);
  ASSERT_FALSE(r->view.LayoutComplete());
  EXPECT_EQ(this->host.CommandBarText(), u"1 / …");
  BackgroundLayout::HoldStartsForTesting(false);
  // Held, the thread starts only when waited for: a second reader is laid out freely.
  auto free = this->Open(this->book);
  for (int tick = 0; tick < 10000 && !free->view.LayoutComplete(); ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    this->host.AdvanceClock(4);
  }
  ASSERT_TRUE(free->view.LayoutComplete());
  EXPECT_EQ(this->host.CommandBarText(), pageview::PositionText(0, free->view.LineCount()));
  r->view.FinishLayout();
  this->ExpectSameTable(free->view, r->view);
}

}  // namespace
