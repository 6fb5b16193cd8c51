// Bookmarks through the keys, the list dialog and the script: kept as places in the text, so
// they hold at any page size, and kept apart from the book's record.
#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "document/Bookmarks.h"
#include "platform/Utf.h"

namespace {

class BookmarkCommandTest : public testsupport::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreNoPageMargin();  // the page sizes below are chosen for pages without one
    std::string text;
    // Lines longer than a column, so that each page size breaks them anew.
    for (int i = 1; i <= 300; ++i)
      text += "これは" + std::to_string(i) + "行めの文です。折り返すほど長く書いてあります。\n";
    book = Book("book.txt", text);
  }
  // The script's output, which must run without error.
  std::string Script(const std::string& script) {
    EXPECT_EQ(Run(script, book), 0) << err.str();
    return out.str();
  }
  std::string book;
};

TEST_F(BookmarkCommandTest, MarksAreListedInTextOrderGoneToAndTakenOut) {
  const std::string listed = Script(
      "key PageDown\nkey PageDown\nkey PageDown\nbookmark add\ncommand firstline\nkey PageDown\n"
      "key D ctrl\nbookmark add\nbookmark list\nquit\n");
  // The later place comes second; marking a place twice keeps it once.
  EXPECT_EQ(listed.find("1\t"), 0u) << listed;
  const std::size_t second = listed.find("\n2\t");
  ASSERT_NE(second, std::string::npos) << listed;
  EXPECT_EQ(listed.find("\n3\t"), std::string::npos) << listed;
  const int firstLine = std::stoi(listed.substr(2)),
            secondLine = std::stoi(listed.substr(second + 3));
  EXPECT_LT(firstLine, secondLine);

  const std::string went = Script("bookmark go 2\nbar\nbookmark delete 1\nbookmark list\nquit\n");
  EXPECT_NE(went.find("position: " + std::to_string(secondLine) + " / "), std::string::npos)
      << went;
  EXPECT_NE(went.find("\n1\t" + std::to_string(secondLine) + "\t"), std::string::npos) << went;
  EXPECT_EQ(ReadBookmarks(platform::Utf8ToUtf16(book)).size(), 1u);
}

// The last field of the output's first line: a listed mark's text, or a `text` line's body.
std::string FirstLineLastField(const std::string& output) {
  const std::string line = output.substr(0, output.find('\n'));
  return line.substr(line.rfind('\t') + 1);
}

TEST_F(BookmarkCommandTest, AMarkIsAPlaceInTheTextAtEverySize) {
  // A line step first: the mark stands inside a text line that a wider page holds whole.
  Script("size 240 320\nkey PageDown\nkey PageDown\nkey Left\nbookmark add\nquit\n");
  const std::string small = Script("size 240 320\nbookmark list\nquit\n");
  const std::string marked = FirstLineLastField(small);
  ASSERT_FALSE(marked.empty()) << small;

  const std::string wide = Script("size 600 500\nbookmark list\nquit\n");
  EXPECT_NE(std::stoi(wide.substr(2)), std::stoi(small.substr(2))) << small << wide;
  // The wider page's line holding the place starts before it.
  const std::string wideTop =
      FirstLineLastField(Script("size 600 500\nbookmark go 1\ntext\nquit\n"));
  EXPECT_NE(wideTop.find(marked), std::string::npos) << wideTop;
  // Back on the narrow page the marked line is the top one again.
  EXPECT_EQ(FirstLineLastField(Script("size 600 500\nbookmark go 1\nsize 240 320\ntext\nquit\n")),
            marked);
}

TEST_F(BookmarkCommandTest, TheListDialogGoesToTheChosenMarkAndDeletesEvenWhenCancelled) {
  Script("key PageDown\nbookmark add\nkey PageDown\nkey PageDown\nbookmark add\nquit\n");
  const std::string went =
      Script("command firstline\ncommand bookmarks\ndialog ok 1070=1\nbar\nbookmark list\nquit\n");
  const std::size_t second = went.find("\n2\t");
  ASSERT_NE(second, std::string::npos) << went;
  EXPECT_NE(went.find("position: " + std::to_string(std::stoi(went.substr(second + 3))) + " / "),
            std::string::npos)
      << went;

  Script("key B ctrl\ndialog cancel 1071=press\nquit\n");
  EXPECT_EQ(ReadBookmarks(platform::Utf8ToUtf16(book)).size(), 1u);
  Script("command bookmarks\ndialog cancel 1071=press\nquit\n");
  EXPECT_TRUE(ReadBookmarks(platform::Utf8ToUtf16(book)).empty());
  // Without any, the list says so instead of opening.
  const std::string none = Script("command bookmarks\nmessages\nquit\n");
  EXPECT_NE(none.find("この文書にはしおりがありません"), std::string::npos) << none;
}

TEST_F(BookmarkCommandTest, BadBookmarkLinesAreScriptErrors) {
  for (const char* line : {"bookmark go 1", "bookmark delete 0", "bookmark", "bookmark add 3",
                           "bookmark go x", "bookmark jump 1"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Run(std::string(line) + "\nquit\n", book), 2);
    EXPECT_NE(err.str().find("bookmark"), std::string::npos) << err.str();
  }
}

}  // namespace
