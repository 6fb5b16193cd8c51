// A long book is read and decoded in parts: its first page comes from the opening part, and the
// rest is read, decoded and laid out on the layout thread. Whatever the reader does before the
// whole is taken sees what a whole load gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ZipWriter.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "layout/AozoraNotation.h"
#include "layout/BackgroundLayout.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"
#include "platform/TextDecoder.h"
#include "views/MakimonoView.h"

namespace {

// A corpus book three times over, a few megabytes of Shift_JIS, with a line of its own at the
// end; empty without the corpus.
std::string LongShiftJisBook() {
  const auto book = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.sjis.txt");
  if (!book) return {};
  const std::string bytes = testsupport::ReadBytes(*book);
  // 最後の印 in Shift_JIS.
  return bytes + bytes + bytes + "\r\n\x8d\xc5\x8c\xe3\x82\xcc\x88\xf3\r\n";
}

bool SameImage(const platform::FrameImage& a, const platform::FrameImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// The opening part grows to every line the legend search reads.
static_assert(CMakimonoDoc::kLegendScanLines ==
              aozora::kLegendHeadLines + aozora::kLegendLines + 1);

class BookInPartsTest : public testsupport::ReaderFixtureFor<CMakimonoView> {
 protected:
  void SetUp() override {
    ReaderFixtureFor::SetUp();
    bytes = LongShiftJisBook();
    if (bytes.empty()) GTEST_SKIP() << "no corpus";
    book = WriteBook("long.txt", bytes);
    BackgroundLayout::HoldStartsForTesting(true);
  }
  void TearDown() override {
    BackgroundLayout::HoldStartsForTesting(false);
    ReaderFixtureFor::TearDown();
  }

  std::unique_ptr<testsupport::Reader<CMakimonoView>> Open() {
    auto r = std::make_unique<testsupport::Reader<CMakimonoView>>();
    EXPECT_EQ(r->view.OnCreate(), 0);
    r->view.SetClientSize(240, 320);
    r->view.SetClientSize(240, 320);
    EXPECT_TRUE(r->doc.LoadDocument(book));
    r->view.UpdateWindow();
    return r;
  }

  // Stores a record of the book whose place is text index `index`, with `check`.
  void StorePlace(int index, int check) {
    auto r = Open();
    r->view.FinishLayout();
    r->view.ShowIndex(index);
    DocSettings settings = r->view.DipSettings();
    settings.m_nTopLine = 0;  // only the place can bring the page there
    settings.m_nPlaceIndex = index;
    settings.m_nPlaceCheck = check;
    const DocSettingsRecord record = EncodeDocSettings(settings);
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    key->SetValue(book, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
  }

  static void ExpectTopHolds(const CMakimonoViewBase& v, int index) {
    ASSERT_GE(v.TopLine(), 0);
    ASSERT_LT(v.TopLine(), v.LineCount());
    EXPECT_LE(v.LineStart(v.TopLine()), index);
    EXPECT_GT(v.LineStart(v.TopLine() + 1), index);
  }

  std::string bytes;
  std::u16string book;
};

// The page shows before the rest is read; once taken, the text and the table are a whole load's,
// and the page stays where it was.
TEST_F(BookInPartsTest, TheFirstPageComesFromAPartAndTheWholeIsAWholeLoads) {
  auto r = Open();
  auto& v = r->view;
  ASSERT_TRUE(r->doc.TextPartial());
  ASSERT_FALSE(v.LayoutComplete());
  EXPECT_LT(r->doc.m_nTextLength, static_cast<int>(bytes.size()) / 8);
  const platform::FrameImage first = v.Framebuffer();
  v.FinishLayout();
  ASSERT_FALSE(r->doc.TextPartial());
  EXPECT_EQ(std::u16string(r->doc.m_pText.get(), r->doc.m_nTextLength + 1),
            platform::DecodeText(bytes) + u"\n\n");
  EXPECT_EQ(v.TopLine(), 0);
  std::vector<int> starts;
  for (int i = 0; i <= v.LineCount(); ++i) starts.push_back(v.LineStart(i));
  v.Relayout();  // the whole table laid out anew from the whole text
  ASSERT_EQ(v.LineCount() + 1, static_cast<int>(starts.size()));
  for (int i = 0; i <= v.LineCount(); ++i) ASSERT_EQ(v.LineStart(i), starts[i]) << i;
  EXPECT_TRUE(SameImage(v.Framebuffer(), first));
  EXPECT_TRUE(Messages().empty());
}

// A zipped long book is inflated whole and decoded in parts, with the same text and table.
TEST_F(BookInPartsTest, AZippedBookIsDecodedInPartsToo) {
  auto plain = Open();
  plain->view.FinishLayout();
  book = WriteBook("long.zip", testsupport::MakeZip({{"long.txt", bytes}}));
  auto r = Open();
  ASSERT_TRUE(r->doc.TextPartial());
  EXPECT_TRUE(SameImage(r->view.Framebuffer(), plain->view.Framebuffer()));
  r->view.FinishLayout();
  EXPECT_EQ(r->doc.m_nTextLength, plain->doc.m_nTextLength);
  ASSERT_EQ(r->view.LineCount(), plain->view.LineCount());
  for (int i = 0; i <= r->view.LineCount(); ++i)
    ASSERT_EQ(r->view.LineStart(i), plain->view.LineStart(i)) << i;
}

// A long book without a record of its own and without the legend opens in parts as plain text
// when its bytes hold no colophon, and in Aozora Bunko's notation, read whole, when its end has
// one.
TEST_F(BookInPartsTest, ABookWithoutALegendIsLookedAtWholeOnlyForAColophon) {
  // 月の道 and a line end, in Shift_JIS.
  std::string plain;
  while (plain.size() < (std::size_t{2} << 20)) plain += "\x8c\x8e\x82\xcc\x93\xb9\r\n";
  // 底本：月 / 入力：道
  const std::string colophon =
      "\x92\xea\x96\x7b\x81\x46\x8c\x8e\r\n\x93\xfc\x97\xcd\x81\x46\x93\xb9\r\n";
  const struct {
    const char* name;
    std::string bytes;
    bool partial;
    int docType;
  } cases[] = {{"plain", plain, true, 0}, {"with a colophon", plain + colophon, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    book = WriteBook(std::string(c.name) + ".txt", c.bytes);
    auto r = Open();
    EXPECT_EQ(r->doc.TextPartial(), c.partial);
    EXPECT_EQ(r->view.Settings().m_nDocType, c.docType);
  }
}

// While the thread reads the rest, the page turns from the part; the pages are the whole's.
TEST_F(BookInPartsTest, PagesTurnWhileTheRestIsRead) {
  BackgroundLayout::HoldStartsForTesting(false);
  auto r = Open();
  auto& v = r->view;
  for (int i = 0; i < 3; ++i) v.PageForward();
  const int top = v.TopLine();
  const platform::FrameImage shown = v.Framebuffer();
  v.FinishLayout();
  ASSERT_FALSE(r->doc.TextPartial());
  EXPECT_EQ(v.TopLine(), top);
  v.Relayout();
  EXPECT_EQ(v.TopLine(), top);
  EXPECT_TRUE(SameImage(v.Framebuffer(), shown));
}

// Page keys and taps within the lines laid out first turn the page without waiting for the
// rest; the pages they show are the whole book's, and a step that would leave those lines takes
// the whole table first.
TEST_F(BookInPartsTest, StepsWithinThePartDoNotWaitForTheRest) {
  auto r = Open();
  auto& v = r->view;
  ASSERT_TRUE(r->doc.TextPartial());
  const int partLines = v.LineCount();
  const int pageLines = v.Geometry().linesPerPage;
  ASSERT_GE(partLines, 5 * pageLines) << "the part holds a few pages";
  for (int i = 0; i < 2; ++i) v.OnKeyDown(VK_NEXT, 1, 0);
  v.OnLButtonDown(0, {2, 160});  // the left edge of a vertical page: forward
  v.OnLButtonUp(0, {2, 160});
  EXPECT_TRUE(r->doc.TextPartial()) << "the steps waited for the whole";
  const int top = v.TopLine();
  EXPECT_EQ(top, 3 * pageLines);
  v.UpdateWindow();
  const platform::FrameImage shown = v.Framebuffer();

  auto whole = Open();
  whole->view.FinishLayout();
  whole->view.JumpToLine(top);
  whole->view.UpdateWindow();
  EXPECT_TRUE(SameImage(whole->view.Framebuffer(), shown));

  // Page by page to the part's end: the step that would leave it takes the whole first.
  for (int guard = 0; guard < partLines && r->doc.TextPartial(); ++guard)
    v.OnKeyDown(VK_NEXT, 1, 0);
  EXPECT_FALSE(r->doc.TextPartial());
  EXPECT_GT(v.LineCount(), partLines);
}

// Find and jump before the rest is read reach the end of the book.
TEST_F(BookInPartsTest, FindAndJumpReachTheEndBeforeTheWholeIsTaken) {
  {
    auto r = Open();
    ASSERT_TRUE(r->doc.TextPartial());
    const int next = r->view.Find(u"最後の印", 0);
    const int length = static_cast<int>(platform::DecodeText(bytes).size());
    EXPECT_EQ(next, length - 2);  // the mark's end, before its CR LF
    // The page shows the line before the mark's and the mark's.
    EXPECT_LE(r->view.LineStart(r->view.TopLine()), next - 4);
    EXPECT_GE(r->view.LineStart(r->view.TopLine() + 2), next);
  }
  auto r = Open();
  ASSERT_TRUE(r->doc.TextPartial());
  r->view.JumpToLine(1 << 30);
  EXPECT_FALSE(r->doc.TextPartial());
  EXPECT_EQ(r->view.TopLine(), r->view.LineCount() - r->view.Geometry().linesPerPage);
}

// A place stored deep in the book opens there before the rest is read when its check is the
// file's size and encoding; an older record's text-length check opens there once the whole is read.
TEST_F(BookInPartsTest, AStoredPlaceOpensWithTheFilesSizeOrTheOlderTextLength) {
  const int index = static_cast<int>(bytes.size() / 20);
  const int textLength = static_cast<int>(platform::DecodeText(bytes).size()) + 1;
  struct Case {
    const char* name;
    int check;
    bool partial;  // the page shows before the whole is read
    bool holds;
  };
  const Case cases[] = {
      {"file size", PlaceCheckOf(bytes.size(), platform::TextEncoding::kCp932), true, true},
      {"text length", textLength, false, true},
      {"another file's size", PlaceCheckOf(bytes.size() - 1, platform::TextEncoding::kCp932), true,
       false},
      {"another text length", textLength + 1, false, false},
      {"another encoding", PlaceCheckOf(bytes.size(), platform::TextEncoding::kUtf8), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorePlace(index, c.check);
    auto r = Open();
    EXPECT_EQ(r->doc.TextPartial(), c.partial);
    if (c.holds) {
      ExpectTopHolds(r->view, index);
    } else {
      EXPECT_EQ(r->view.TopLine(), 0);
    }
    // What it stores again is the place, checked by the file's size.
    r->view.SaveDocSettings(book);
    const auto stored = ReadDocSettings(book);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->m_nPlaceCheck, PlaceCheckOf(bytes.size(), platform::TextEncoding::kCp932));
    if (c.holds) {
      EXPECT_EQ(stored->m_nPlaceIndex, index);
    }
  }
}

// Closed before the rest is read, the reader stores the place shown, checked by the file, and
// the thread stops reading.
TEST_F(BookInPartsTest, ClosingBeforeTheRestIsReadStoresThePlace) {
  const int index = static_cast<int>(bytes.size() / 20);
  StorePlace(index, PlaceCheckOf(bytes.size(), platform::TextEncoding::kCp932));
  auto r = Open();
  ASSERT_TRUE(r->doc.TextPartial());
  r->view.PageForward();
  const int shown = r->view.LineStart(r->view.TopLine());
  r->view.OnDestroy();
  const auto stored = ReadDocSettings(book);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->m_nPlaceIndex, shown);
  EXPECT_EQ(stored->m_nPlaceCheck, PlaceCheckOf(bytes.size(), platform::TextEncoding::kCp932));
}

// A file cut short after its first page was shown: once the rest is read the document is
// empty, after "Bad File", and the reader goes on.
TEST_F(BookInPartsTest, AFileThatShrinksAfterItsFirstPageEmptiesTheDocument) {
  CreateView();
  view.SetClientSize(240, 320);  // the anti-aliased view ignores its first
  const auto first = WriteBook("first.txt", "first\n");
  ASSERT_TRUE(doc.LoadDocument(first));
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_TRUE(doc.TextPartial());
  std::filesystem::resize_file(platform::Utf16ToUtf8(book), bytes.size() / 2);
  view.FinishLayout();
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Bad File"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_FALSE(doc.TextPartial());
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_FALSE(view.HasLineTable());
  // The next book opens as ever.
  EXPECT_TRUE(doc.LoadDocument(first));
  EXPECT_EQ(Text(), u"first\n");
}

}  // namespace
