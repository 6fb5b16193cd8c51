#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ReaderFixture.h"
#include "document/DocSettingsStore.h"

namespace {

using testsupport::ReaderFixture;

class MakimonoDocTest : public ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    CreateView();
  }
};

TEST_F(MakimonoDocTest, LoadDecodesAppendsLineFeedsAndShowsThePage) {
  // "日本語" + CRLF + "abc" in Shift_JIS
  const auto path = WriteBook("物語.txt", "\x93\xfa\x96\x7b\x8c\xea\r\nabc");
  ASSERT_TRUE(doc.LoadDocument(path));
  EXPECT_EQ(Text(), u"日本語\r\nabc");
  EXPECT_EQ(doc.m_nTextLength, 9);
  EXPECT_EQ(doc.m_pText[8], u'\n');
  EXPECT_EQ(doc.m_pText[9], u'\n');
  EXPECT_EQ(doc.m_pText[10], u'\0');
  EXPECT_EQ(doc.m_strFilePath, path);
  EXPECT_EQ(view.m_strTitle, u"物語");
  EXPECT_EQ(view.m_nLineCount, 2);
  EXPECT_EQ(view.m_pLineStart[2], 8);  // the end mark: the first appended line feed
  EXPECT_EQ(view.renderPage, 2);       // once for the size change, once for the load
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
  };
  const Case cases[] = {
      {"empty", "", u"", 1},
      {"nul", std::string("ab\0cd\n", 6), u"ab", 1},
      {"invalid", "a\x80\x82\n\xeb\x81z", u"a\uFFFD\uFFFD\n\uFFFDz", 2},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\x00\x00",
                   9),
       u"\x7f"
       "ELF\x02\x01\x01",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc.LoadDocument(WriteBook(std::string(c.name) + ".txt", c.bytes)));
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(doc.m_nTextLength, static_cast<int>(c.text.size()) + 1);
    EXPECT_EQ(view.m_nLineCount, c.lines);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MakimonoDocTest, WhatIsNotARegularReadableFileFailsAndChangesNothing) {
  const auto good = WriteBook("good.txt", "good\n");
  ASSERT_TRUE(doc.LoadDocument(good));
  const std::string fifo = dir.File("fifo").string();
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
    EXPECT_EQ(doc.m_strFilePath, good);
    EXPECT_EQ(Text(), u"good\n");
  }
}

TEST_F(MakimonoDocTest, NoMemoryForTheBytesEmptiesTheDocument) {
  const auto first = WriteBook("first.txt", "first\n");
  const auto big = WriteBook("big.txt", std::string(4000, 'x'));
  ASSERT_TRUE(doc.LoadDocument(first));
  view.m_nTopLine = 1;
  platform::SetAllocationLimitForTesting(1000);
  EXPECT_FALSE(doc.LoadDocument(big));
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"メモリが不足しています"});
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_EQ(view.m_nTopLine, 0);
  EXPECT_EQ(view.m_nLineCount, 0);
  EXPECT_EQ(view.m_pLineStart, nullptr);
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
  EXPECT_EQ(doc.m_pText, nullptr);
  EXPECT_EQ(doc.m_nTextLength, 0);
  EXPECT_TRUE(doc.m_strFilePath.empty());
  EXPECT_EQ(view.m_pLineStart, nullptr);
}

TEST_F(MakimonoDocTest, ReadingPositionComesBackOnlyWhileItFits) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\n";
  const auto book = WriteBook("book.txt", text);
  const auto other = WriteBook("other.txt", "x\n");
  ASSERT_TRUE(doc.LoadDocument(book));
  EXPECT_EQ(view.m_nLineCount, 31);

  view.m_nTopLine = 12;
  ASSERT_TRUE(doc.LoadDocument(book));  // reopening stores and reloads the position
  EXPECT_EQ(view.m_nTopLine, 12);

  ASSERT_TRUE(doc.LoadDocument(other));  // no record: DefaultVal settings, first line
  EXPECT_EQ(view.m_nTopLine, 0);

  view.m_nTopLine = 3;  // other.txt has 2 lines: 3 is past the count
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_TRUE(doc.LoadDocument(other));
  EXPECT_EQ(view.m_nTopLine, 0);

  view.m_nTopLine = 2;  // equal to the count: stays
  ASSERT_TRUE(doc.LoadDocument(book));
  ASSERT_TRUE(doc.LoadDocument(other));
  EXPECT_EQ(view.m_nTopLine, 2);
}

TEST_F(MakimonoDocTest, FirstLoadStoresNothingForTheEmptyPath) {
  ASSERT_TRUE(doc.LoadDocument(WriteBook("a.txt", "a")));
  EXPECT_FALSE(ReadDocSettings(u""));
  EXPECT_FALSE(ReadDocSettings(u"DefaultVal"));
}

TEST(MakimonoDocTitle, FileNameWithoutFolderAndExtension) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"/home/a/物語.txt", u"物語"}, {u"物語.txt", u"物語"},
      {u"/x/a.b.txt", u"a.b"},        {u"/x/README", u""},
      {u"/x.d/README", u""},          {u"/x/.txt", u""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(CMakimonoDoc::TitleFromPath(path), title);
}

}  // namespace
