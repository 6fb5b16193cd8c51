/*
 * Loads files through the document and checks the decoded text, the view's lines, the messages
 * shown and the settings stored along the way. Loading first stores the record of the document
 * being left, so several tests load twice to see a position return, and some clear the path to
 * prevent that save. A path that cannot be opened leaves the old document standing, while a
 * failure after that point empties it. Some tests go on to compare drawn pages pixel by pixel, or
 * run a script through the whole program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "AppFixture.h"
#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "ZipWriter.h"
#include "document/DocSettingsStore.h"
#include "document/EncodingChoice.h"
#include "layout/PageGeometry.h"
#include "platform/Cp932.h"
#include "platform/FrameImage.h"
#include "platform/WindowSurface.h"
#include "views/MakimonoLegacyView.h"

namespace {

using testsupport::ReaderFixture;

class MakimonoDocTest : public ReaderFixture {
 protected:
  void SetUp() override {
    // This override replaces the base version, so it has to call it, and does so before the view
    // is made.
    ReaderFixture::SetUp();
    CreateView();
  }
};

TEST_F(MakimonoDocTest, LoadDecodesAppendsLineFeedsAndShowsThePage) {
  // "日本語" + CRLF + "abc" in Shift_JIS
  const auto path = WriteBook("物語.txt", "\x93\xfa\x96\x7b\x8c\xea\r\nabc");
  ASSERT_TRUE(doc.LoadDocument(path));
  EXPECT_EQ(Text(), u"日本語\r\nabc");
  // Three characters, CR LF and three letters make 8; the length counts the first appended line
  // feed but not the second, nor the NUL after it.
  EXPECT_EQ(doc.m_nTextLength, 9);
  EXPECT_EQ(doc.m_pText[8], u'\n');
  EXPECT_EQ(doc.m_pText[9], u'\n');
  EXPECT_EQ(doc.m_pText[10], u'\0');
  EXPECT_EQ(doc.m_strFilePath, path);
  EXPECT_EQ(view.FileTitle(), u"物語");
  EXPECT_EQ(view.LineCount(), 2);
  EXPECT_EQ(view.LineStart(2), 8);  // the end mark: the first appended line feed
  EXPECT_EQ(view.renderPage, 2);    // once for the size change, once for the load
  EXPECT_EQ(view.updatePosition, 1);
  EXPECT_TRUE(view.IsInvalid());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MakimonoDocTest, EdgeFilesLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
    int lines;
    std::size_t messages;
  };
  // Text ends at the first NUL without a message, so "ab" is all of the second file and seven
  // characters all of the last. In the invalid file the byte 82 does not swallow the line feed
  // after it, and the unassigned pair EB 81 becomes a single mark. Three marks still give one
  // message.
  const Case cases[] = {
      {"empty", "", u"", 1, 0},
      {"nul", std::string("ab\0cd\n", 6), u"ab", 1, 0},
      {"invalid", "a\x80\x82\n\xeb\x81z", u"a\uFFFD\uFFFD\n\uFFFDz", 2, 1},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\x00\x00",
                   9),
       u"\x7f"
       "ELF\x02\x01\x01",
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc.LoadDocument(WriteBook(std::string(c.name) + ".txt", c.bytes)));
    EXPECT_EQ(Text(), c.text);
    // The one extra is the appended line feed, so even an empty file has length 1 and one line.
    EXPECT_EQ(doc.m_nTextLength, static_cast<int>(c.text.size()) + 1);
    EXPECT_EQ(view.LineCount(), c.lines);
    EXPECT_EQ(Messages().size(), c.messages);
  }
}

TEST_F(MakimonoDocTest, WhatIsNotARegularReadableFileFailsAndChangesNothing) {
  const auto good = WriteBook("good.txt", "good\n");
  ASSERT_TRUE(doc.LoadDocument(good));
  const std::string fifo = dir.File("fifo").string();
  // Opening a FIFO for reading normally waits for a writer, so a load that did so would hang the
  // test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::u16string bad[] = {
      platform::Utf8ToUtf16(dir.Path().string()),  // a folder
      platform::Utf8ToUtf16(fifo),                 // a FIFO, never blocked on
      platform::Utf8ToUtf16(dir.File("missing.txt").string()),
      platform::Utf8ToUtf16(dir.File("good.txt/under").string()),
      u"",
  };
  for (const auto& path : bad) {
    SCOPED_TRACE(platform::Utf16ToUtf8(path));
    EXPECT_FALSE(doc.LoadDocument(path));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Failed to open document."});
    // No pass loads the good book again, so each check also shows that the failures before it left
    // the document alone.
    EXPECT_EQ(doc.m_strFilePath, good);
    EXPECT_EQ(Text(), u"good\n");
  }
}

TEST_F(MakimonoDocTest, NoMemoryForTheBytesEmptiesTheDocument) {
  const auto first = WriteBook("first.txt", "first\n");
  const auto big = WriteBook("big.txt", std::string(4000, 'x'));
  ASSERT_TRUE(doc.LoadDocument(first));
  // Gives the first book a position of its own, so the record read below can be told from a
  // default one.
  view.SetTopLine(1);
  // Set only after both files are written and the first is loaded; 1000 bytes are too few for the
  // 4000 of the big one.
  platform::SetAllocationLimitForTesting(1000);
  EXPECT_FALSE(doc.LoadDocument(big));
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_FALSE(view.HasLineTable());
  ASSERT_NE(doc.m_pText, nullptr);             // the old block goes only when the next one is made
  const auto stored = ReadDocSettings(first);  // the document left was stored first
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->m_nTopLine, 1);

  // The next load stores nothing for the failed file.
  platform::SetAllocationLimitForTesting(0);
  ASSERT_TRUE(doc.LoadDocument(first));
  EXPECT_FALSE(ReadDocSettings(big));
}

TEST_F(MakimonoDocTest, NoMemoryForTheTextReleasesItToo) {
  ASSERT_TRUE(doc.LoadDocument(WriteBook("first.txt", "first\n")));
  // The bytes (1001) fit, the text (2 x 1006 bytes) does not.
  platform::SetAllocationLimitForTesting(1500);
  EXPECT_FALSE(doc.LoadDocument(WriteBook("ascii.txt", std::string(1000, 'a'))));
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
  // By the time the text is allocated the old block is already gone, so nothing is left to point
  // at; a failure over the file's bytes comes earlier and leaves it in place.
  EXPECT_EQ(doc.m_pText, nullptr);
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_FALSE(view.HasLineTable());
}

TEST_F(MakimonoDocTest, ReadingPositionComesBackOnlyWhileItFits) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\n";
  const auto book = WriteBook("book.txt", text);
  const auto other = WriteBook("other.txt", "x\n");
  ASSERT_TRUE(doc.LoadDocument(book));
  // Thirty ended lines and the empty one after them.
  EXPECT_EQ(view.LineCount(), 31);

  view.SetTopLine(12);
  ASSERT_TRUE(doc.LoadDocument(book));  // reopening stores and reloads the position
  EXPECT_EQ(view.TopLine(), 12);

  ASSERT_TRUE(doc.LoadDocument(other));  // no record: DefaultVal settings, first line
  EXPECT_EQ(view.TopLine(), 0);

  view.SetTopLine(3);  // other.txt has 2 lines: 3 is past the count
  // Leaving other.txt stores the 3 as it is; only the next load finds that it is past the line
  // count and starts at the top.
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_TRUE(doc.LoadDocument(other));
  EXPECT_EQ(view.TopLine(), 0);

  view.SetTopLine(2);  // equal to the count: stays
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_TRUE(doc.LoadDocument(other));
  EXPECT_EQ(view.TopLine(), 2);
}

TEST_F(MakimonoDocTest, FirstLoadStoresNothingForTheEmptyPath) {
  ASSERT_TRUE(doc.LoadDocument(WriteBook("a.txt", "a")));
  // StoreDocSettings itself accepts an empty path, so it is the load that has to skip the save
  // while no document is open.
  EXPECT_FALSE(ReadDocSettings(u""));
  EXPECT_FALSE(ReadDocSettings(u"DefaultVal"));
}

// One message in one wording for every encoding, with the count and the encoding read.
TEST_F(MakimonoDocTest, FilesOpenAndSayOnceHowMuchWasBrokenInWhichEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
    std::vector<std::u16string> messages;
  };
  // Counts go by broken sequence, not by byte: in the UTF-8 file the stray 80 is one and the cut
  // E6 97 another, and C0 AF together give one mark. In UTF-16 a surrogate without its partner
  // counts once, as does a last byte without its other half. In Shift_JIS the pair EB 81 and the
  // lone 82 at the end make two. Where there is no mark, the broken place must not turn detection
  // to another encoding. Literals are split after a hex escape because a following letter such as
  // "a" would be read as part of it.
  const Case cases[] = {
      {"utf8", "\xE6\x97\xA5\xE6\x9C\xAC\n", u"日本\n", {}},
      {"utf8-broken",
       "\xEF\xBB\xBF"
       "a\x80\xE6\x97z\n",
       u"a\uFFFD\uFFFDz\n",
       {u"このファイルには UTF-8 として正しくない並びが 2 か所あります（\uFFFD で表示します）。"}},
      {"utf16-lone-surrogate",
       std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       u"\uFFFDa",
       {u"このファイルには UTF-16LE として正しくない並びが 1 か所あります（\uFFFD "
        u"で表示します）。"}},
      {"utf16-one-byte",
       "\xFE\xFF"
       "a",
       u"\uFFFD",
       {u"このファイルには UTF-16BE として正しくない並びが 1 か所あります（\uFFFD "
        u"で表示します）。"}},
      {"utf8-without-mark-stray-byte",
       platform::Utf16ToUtf8(std::u16string(600, u'日')) + "\xC0\xAF" +
           platform::Utf16ToUtf8(std::u16string(600, u'日')) + "\n",
       std::u16string(600, u'日') + u"\uFFFD" + std::u16string(600, u'日') + u"\n",
       {u"このファイルには UTF-8 として正しくない並びが 1 か所あります（\uFFFD で表示します）。"}},
      {"utf16-without-mark-lone-surrogate",
       std::string("\x42\x30\x00\xDC\r\0\n\0", 8),
       u"あ\uFFFD\r\n",
       {u"このファイルには UTF-16LE として正しくない並びが 1 か所あります（\uFFFD "
        u"で表示します）。"}},
      {"cp932-broken",
       "\x93\xfa\xeb\x81\x83\x41\n\x82",
       u"日\uFFFDア\n\uFFFD",
       {u"このファイルには Shift_JIS として正しくない並びが 2 か所あります（\uFFFD "
        u"で表示します）。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc.LoadDocument(WriteBook(std::string(c.name) + ".txt", c.bytes)));
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Messages(), c.messages);
  }
}

TEST_F(MakimonoDocTest, LoneCarriageReturnsEndLines) {
  // CR, CR LF and LF in one file: three lines and the end; the CR before LF stays in the text.
  ASSERT_TRUE(doc.LoadDocument(WriteBook("mixed.txt", "a\rb\r\nc\nd")));
  // A lone CR becomes a line feed in place, so no offset moves: the lines start at 0, 2, 5 and 7.
  EXPECT_EQ(Text(), u"a\nb\r\nc\nd");
  EXPECT_EQ(view.LineCount(), 4);
  EXPECT_EQ(view.LineStart(1), 2);
  EXPECT_EQ(view.LineStart(2), 5);

  const auto file = testsupport::CorpusFile("miyazawa-dokumomi-no-sukina-shochosan.sjis.txt");
  if (!file) FAIL() << "corpus missing";
  const std::string bytes = testsupport::ReadBytes(*file);
  ASSERT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file->string())));
  // Every CR ends a source line, and the last line has no line end of its own in the file.
  const auto sourceLines = std::count(bytes.begin(), bytes.end(), '\r') + 1;
  const auto lineEnds = std::count(doc.m_pText.get(), doc.m_pText.get() + doc.m_nTextLength, u'\n');
  EXPECT_EQ(lineEnds, sourceLines);
  EXPECT_EQ(std::count(doc.m_pText.get(), doc.m_pText.get() + doc.m_nTextLength, u'\r'), 0);
  // Only a lower bound, since a source line longer than the page wraps into several.
  EXPECT_GE(view.LineCount(), sourceLines);
}

TEST_F(MakimonoDocTest, APairOutsideTheBasicPlaneIsOneCellAndNeverSplit) {
  const int n = view.Geometry().charsPerLine;
  ASSERT_GT(n, 1);
  // n pairs fill a line exactly; one more starts the next line (the last is the appended end).
  std::string bytes;
  for (int i = 0; i < n + 1; ++i) bytes += "\xF0\xAB\xA5\x87";  // U+2B947
  ASSERT_TRUE(doc.LoadDocument(WriteBook("pairs.txt", bytes + "\n")));
  ASSERT_EQ(view.LineCount(), 3);
  // Offsets are in UTF-16 units, two to a pair. With 10 cells to a line the second line starts at
  // 20, and its one pair and line feed put the next at 23.
  EXPECT_EQ(view.LineStart(1), 2 * n);
  EXPECT_EQ(view.LineStart(2), 2 * n + 3);

  // A half-width letter first: the pair that would overfill the line moves whole.
  ASSERT_TRUE(doc.LoadDocument(WriteBook("pairs.txt", "a" + bytes + "\n")));
  // Runs up to and including the count, because the line table has one more entry for the end.
  for (int i = 0; i <= view.LineCount(); ++i) {
    const char16_t first = doc.m_pText[view.LineStart(i)];
    // A line starting with a low surrogate would mean that its pair was cut in two.
    EXPECT_FALSE(first >= 0xDC00 && first <= 0xDFFF) << "line " << i;
  }
}

// A file that shrinks while it is read gives a read shorter than the size said: sysfs attributes
// are such files, a page in size and a few bytes long.
TEST_F(MakimonoDocTest, AFileShorterThanItsSizeIsABadFileAndEmptiesTheDocument) {
  std::string shrinking;
  for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state",
                                "/sys/kernel/profiling", "/sys/devices/system/cpu/online"}) {
    // Takes the first regular file whose stated size is larger than what can be read from it;
    // missing, unreadable or empty ones are passed over.
    struct stat st {};
    if (stat(candidate, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream in(candidate, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    if (in.bad() || content.empty() || std::uint64_t(st.st_size) <= content.size()) continue;
    shrinking = candidate;
    break;
  }
  // Which of these files exist depends on the machine, so having none is no failure.
  if (shrinking.empty()) GTEST_SKIP() << "no file here reads shorter than its size";

  const auto first = WriteBook("first.txt", "first\n");
  ASSERT_TRUE(doc.LoadDocument(first));
  // The file opens, unlike a missing one, so the failure comes late enough to cost the document.
  EXPECT_FALSE(doc.LoadDocument(platform::Utf8ToUtf16(shrinking)));
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Bad File"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_FALSE(view.HasLineTable());
  EXPECT_TRUE(ReadDocSettings(first));  // the document left was stored first
}

TEST_F(MakimonoDocTest, AZipOpensItsBookUnderTheArchivesName) {
  // The entry that is not a .txt comes first, so taking simply the first entry would show the
  // wrong text. Entry names are in Shift_JIS.
  const std::string zip = testsupport::MakeZip({{"\x95\xa8\x8c\xea/readme.md", "not this"},
                                                {"\x95\xa8\x8c\xea.txt", "\x93\xfa\x96\x7b\r\n"}});
  ASSERT_FALSE(zip.empty());
  const auto path = WriteBook("物語.zip", zip);
  ASSERT_TRUE(doc.LoadDocument(path));
  EXPECT_EQ(Text(), u"日本\r\n");
  EXPECT_EQ(doc.m_strFilePath, path);
  EXPECT_EQ(view.FileTitle(), u"物語");
  EXPECT_TRUE(Messages().empty());
  view.SetTopLine(1);
  // Opening the same archive again first stores the position under the archive's path and then
  // reads it back from there.
  ASSERT_TRUE(doc.LoadDocument(path));  // the record is the archive's
  EXPECT_EQ(view.TopLine(), 1);
  ASSERT_TRUE(ReadDocSettings(path));
}

TEST_F(MakimonoDocTest, ArchivesWithoutABookAreRefusedAndEmptyTheDocument) {
  const std::string good = testsupport::MakeZip({{"book.txt", std::string(3000, 'a')}});
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    std::string zip;
    std::u16string message;
  };
  // Cutting ten bytes damages the record that ends a ZIP. Claiming 100 bytes for an entry of 3000
  // counts as damage, but claiming 513 MB is refused for the size alone, although the entry is no
  // larger than before. An archive inside the archive is not searched, so one holding only that
  // has no text.
  const Case cases[] = {
      {"empty", "", u"ZIP ファイルが壊れています"},
      {"truncated", good.substr(0, good.size() - 10), u"ZIP ファイルが壊れています"},
      {"lying", testsupport::WithClaimedSize(good, 100), u"ZIP ファイルが壊れています"},
      {"no text", testsupport::MakeZip({{"inner.zip", good}}),
       u"ZIP ファイルの中にテキスト（.txt）がありません"},
      {"encrypted", testsupport::WithEncryptionFlag(good),
       u"暗号化された ZIP ファイルは開けません"},
      {"too large", testsupport::WithClaimedSize(good, 513u << 20),
       u"ZIP ファイルの中のテキストが 512 MB を超えています"},
  };
  const auto first = WriteBook("first.txt", "first\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A loaded document at the start of each pass, so the emptiness checked below is the failed
    // load's doing.
    ASSERT_TRUE(doc.LoadDocument(first));
    EXPECT_FALSE(doc.LoadDocument(WriteBook(std::string(c.name) + ".zip", c.zip)));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{c.message});
    EXPECT_EQ(doc.m_nTextLength, 0);
    EXPECT_TRUE(doc.m_strFilePath.empty());
    EXPECT_FALSE(view.HasLineTable());
  }
}

class MakimonoDocPagesTest : public testsupport::ReaderFixtureFor<CMakimonoLegacyView> {
 protected:
  // The first pages of the book as the window shows them: vertical, Aozora notation, ruby on.
  std::vector<platform::FrameImage> FirstPages(const std::filesystem::path& file, int pages) {
    EXPECT_TRUE(doc.LoadDocument(platform::Utf8ToUtf16(file.string())));
    // Loading fills the settings from a record or the defaults, so the fields are set after it,
    // and the lines must then be laid out anew before the page size is used.
    Fields(view).m_nLayout = 3;
    Fields(view).m_nDocType = 2;
    Fields(view).m_bShowRuby = TRUE;
    view.Relayout();
    std::vector<platform::FrameImage> images;
    for (int page = 0; page < pages; ++page) {
      view.SetTopLine(page * view.Geometry().linesPerPage);
      platform::FrameImage image;
      // A fresh image for each page, of the same 240 by 320 that the callers pass to CreateView.
      image.Create(240, 320);
      platform::WindowSurface surface(image);
      view.OnDraw(&surface);
      images.push_back(std::move(image));
    }
    return images;
  }
};

TEST_F(MakimonoDocPagesTest, TheUtf8BookDrawsTheSamePagesAsItsShiftJisTwin) {
  const auto utf8 = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.utf8.txt");
  const auto sjis = testsupport::CorpusFile("dostoevsky-tsumi-to-batsu.sjis.txt");
  if (!utf8 || !sjis) FAIL() << "corpus missing";
  CreateView(240, 320);
  const auto expected = FirstPages(*sjis, 4);
  // Both books go through the same view, so the count has to be kept before the second load
  // replaces it.
  const int lines = view.LineCount();
  const auto actual = FirstPages(*utf8, 4);
  EXPECT_EQ(view.LineCount(), lines);
  EXPECT_TRUE(host.TakeMessages().empty());
  for (std::size_t page = 0; page < expected.size(); ++page) {
    SCOPED_TRACE(page);
    const auto begin = expected[page].Pixels();
    const auto end = begin + 240 * 320;
    // Without this check two blank pages would compare equal and prove nothing.
    EXPECT_NE(std::count(begin, end, 0xFFFFFFu), 240 * 320);  // there is text on the page
    EXPECT_TRUE(std::equal(begin, end, actual[page].Pixels()));
  }
}

TEST_F(MakimonoDocPagesTest, AZippedCorpusBookDrawsTheSameFirstPage) {
  const auto book = testsupport::CorpusFile("natsume-botchan.sjis.txt");
  if (!book) FAIL() << "corpus missing";
  // A shorter .txt stands before the book in the archive, so the book must be found by more than
  // being the first text.
  const std::string zip =
      testsupport::MakeZip({{"botchan/readme.txt", "short"},
                            {"botchan/752_ruby_2438.txt", testsupport::ReadBytes(*book)}});
  ASSERT_FALSE(zip.empty());
  const auto zipPath = dir.File("botchan.zip");
  testsupport::WriteBytes(zipPath, zip);
  CreateView(240, 320);
  const auto expected = FirstPages(*book, 1);
  const auto actual = FirstPages(zipPath, 1);
  EXPECT_TRUE(host.TakeMessages().empty());
  // The title comes from the archive's name, not from the entry that was read.
  EXPECT_EQ(view.FileTitle(), u"botchan");
  const auto begin = expected[0].Pixels();
  EXPECT_NE(std::count(begin, begin + 240 * 320, 0xFFFFFFu), 240 * 320);
  EXPECT_TRUE(std::equal(begin, begin + 240 * 320, actual[0].Pixels()));
}

// A book without a record of its own takes "DefaultVal", or the first-run settings without
// one; only its notation can come from its text.
TEST_F(MakimonoDocTest, ABookWithoutARecordTakesTheFirstRunSettingsWhileThereIsNoDefault) {
  ASSERT_TRUE(doc.LoadDocument(WriteBook("a.txt", "abc\n")));
  // First-run values differ from the built-in ones of DocSettings: layout 3 against 0, font size
  // 18 against 14, ruby on against off. The second half of the test relies on that difference.
  EXPECT_EQ(view.Settings().m_nLayout, 3);
  EXPECT_EQ(view.Settings().m_bShowRuby, TRUE);
  EXPECT_EQ(view.Settings().m_nKinsokuArea, 1);
  EXPECT_EQ(view.Settings().m_nFontSize, 18);
  EXPECT_EQ(view.PitchFontSize(), 18);
  EXPECT_EQ(view.Settings().m_nDocType, 0);
  EXPECT_EQ(view.Geometry().charsPerLine,
            layout::ComputeGeometry(3, 240, 320, 18, 18, 8, 1).charsPerLine);

  DocSettings stored;  // the built-in values: a "DefaultVal" wins over the first-run ones
  stored.m_nLineSpacing = 6;
  // Called for its side effect of writing "DefaultVal"; the record named "elsewhere" is not used.
  StoreDocSettings(u"elsewhere", stored, u"elsewhere");
  doc.m_strFilePath.clear();  // a.txt is not stored over it
  ASSERT_TRUE(doc.LoadDocument(WriteBook("b.txt", "abc\n")));
  EXPECT_EQ(view.Settings().m_nLayout, 0);
  EXPECT_EQ(view.Settings().m_bShowRuby, FALSE);
  EXPECT_EQ(view.Settings().m_nKinsokuArea, 0);
  EXPECT_EQ(view.Settings().m_nFontSize, 14);
  EXPECT_EQ(view.Settings().m_nLineSpacing, 6);
}

TEST_F(MakimonoDocTest, AnAozoraBunkoBookOpensInItsNotationUnlessItHasARecord) {
  const std::string hyphens(55, '-');
  const std::string legend =
      hyphens + "\n【テキスト中に現れる記号について】\n\n《》：ルビ\n" + hyphens + "\n";
  const std::string colophon =
      "\n\n底本：「吾輩は猫である」新潮文庫\n　　　1961年発行\n入力：誰か\n校正：誰か\n";
  const struct {
    const char* name;
    std::string text;
    bool stored;  // a record of its own, of type 1
    int docType;
  } cases[] = {
      {"legend", "題\n著者\n\n" + legend + "\n本文です。\n", false, 3},
      {"colophon", "題\n著者\n\n本文です。\n" + colophon, false, 3},
      {"both", "題\n\n" + legend + "本文。\n" + colophon, false, 3},
      {"neither", "題\n\n本文です。\n底本の話をする。\n", false, 1},
      {"legend without its closing line",
       "題\n\n" + hyphens + "\n【テキスト中に現れる記号について】\n本文。\n", false, 1},
      {"底本 with no one who typed it", "本文です。\n底本：「何か」\n", false, 1},
      {"a record wins over the legend", "題\n\n" + legend + "本文。\n", true, 1},
      {"a record wins over the colophon", "本文。\n" + colophon, true, 1},
  };
  DocSettings typeOne;
  // With type 1 in the stored settings, a 3 can only have come from the book's text, and a 1 shows
  // that the text was not taken as a sign or that a record came first.
  typeOne.m_nDocType = 1;
  typeOne.m_nFontSize = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string book = WriteBook(std::string(c.name) + ".txt", c.text);
    // Every book but the one with a record takes its other settings from "DefaultVal"; the last
    // case's book is not stored over it.
    doc.m_strFilePath.clear();
    StoreDocSettings(c.stored ? book : u"elsewhere", typeOne, u"");
    ASSERT_TRUE(doc.LoadDocument(book));
    EXPECT_EQ(view.Settings().m_nDocType, c.docType);
    // Finding the notation in the text changes that one setting; the font size still comes from
    // the stored ones.
    EXPECT_EQ(view.Settings().m_nFontSize, 20);
  }
}

TEST_F(MakimonoDocTest, AChosenEncodingOverridesTheDetection) {
  using std::string_literals::operator""s;
  // As Shift_JIS, E3 81 is one character and the 82 left over is broken; as UTF-8, both bytes of
  // 82 A0 are. Without a mark the bytes 00 61 are read low byte first, as U+6100. Shift_JIS takes
  // the zero after "a" as the end of the text. The s suffix keeps the zero bytes that a plain
  // literal would stop at.
  const struct {
    const char* what;
    std::string bytes;
    EncodingChoice choice;
    std::u16string text;
  } cases[] = {
      {"UTF-8 read as Shift_JIS", "\xE3\x81\x82", EncodingChoice::kShiftJis, u"縺\uFFFD"},
      {"Shift_JIS read as UTF-8", "\x82\xA0", EncodingChoice::kUtf8, u"\uFFFD\uFFFD"},
      {"a UTF-8 mark is no text",
       "\xEF\xBB\xBF"
       "a",
       EncodingChoice::kUtf8, u"a"},
      {"UTF-16 without a mark is little-endian", "a\0b\0"s, EncodingChoice::kUtf16, u"ab"},
      {"big-endian by its mark", "\xFE\xFF\0a\0b"s, EncodingChoice::kUtf16, u"ab"},
      {"little-endian by its mark",
       "\xFF\xFE"
       "a\0b\0"s,
       EncodingChoice::kUtf16, u"ab"},
      {"big-endian without a mark reads little", "\0a\0b"s, EncodingChoice::kUtf16,
       u"\u6100\u6200"},
      {"自動 detects", "a\0b\0"s, EncodingChoice::kAuto, u"ab"},
      {"Shift_JIS where 自動 finds UTF-16", "a\0b\0"s, EncodingChoice::kShiftJis, u"a"},
      {"Shift_JIS where 自動 finds UTF-8 with a stray byte",
       platform::Utf16ToUtf8(std::u16string(1001, u'日')) + "\x80", EncodingChoice::kShiftJis,
       platform::DecodeCp932(platform::Utf16ToUtf8(std::u16string(1001, u'日')) + "\x80")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string book = WriteBook("book.txt", c.bytes);
    // Stored before the load, which looks it up by path. All passes use one path, so the choice
    // from the pass before is replaced, or removed by the automatic one.
    ASSERT_TRUE(StoreEncodingChoice(book, c.choice));
    ASSERT_TRUE(doc.LoadDocument(book));
    EXPECT_EQ(Text(), c.text);
    // Some of these readings report broken sequences; the messages are dropped so they do not pile
    // up.
    Messages();
  }
}

// The corpus book with one unassigned pair, opened by the program as a user would: one message.
using MakimonoDocAppTest = testsupport::AppFixture;

TEST_F(MakimonoDocAppTest, TheBrokenShiftJisCorpusBookSaysSoOnce) {
  const auto file = testsupport::CorpusFile("hozumi-hoso-yawa.sjis-invalid.txt");
  if (!file) GTEST_SKIP() << "the corpus is not here";
  // The script asks for messages twice and the output holds one line, so the first request took
  // the message and no second one was waiting.
  EXPECT_EQ(Run("open " + file->string() + "\nmessages\nmessages\n"), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Tanzaku\tこのファイルには Shift_JIS として正しくない並びが 1 か所あります"
            "（\uFFFD で表示します）。\n");
}

TEST(MakimonoDocTitle, FileNameWithoutFolderAndExtension) {
  // The title ends at the last dot of the file name, so "a.b.txt" keeps "a.b". A name without a
  // dot gives an empty title, even when its folder has one, and so does a name that is nothing but
  // an extension.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"/home/a/物語.txt", u"物語"}, {u"物語.txt", u"物語"},
      {u"/x/a.b.txt", u"a.b"},        {u"/x/README", u""},
      {u"/x.d/README", u""},          {u"/x/.txt", u""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(CMakimonoDoc::TitleFromPath(path), title);
}

}  // namespace
