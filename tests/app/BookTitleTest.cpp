#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"

namespace {

using BookTitleTest = testsupport::AppFixture;

// Type 3 shows the book's title and author from its head in the window title; the other types,
// and a book with no head to read, show the file's name.
TEST_F(BookTitleTest, TypeThreeShowsTheBooksTitleAndAuthor) {
  struct Case {
    std::string file;
    std::string bytes;
    int type;
    std::string title;
  };
  const Case cases[] = {
      {"a.txt", "羅生門\n芥川龍之介\n\n本文\n", 3, "羅生門　芥川龍之介"},
      {"b.txt", "罪と罰\nドストエフスキー\n中村白葉訳\n\n本文\n", 3, "罪と罰　ドストエフスキー"},
      {"c.txt", "題だけ\n", 3, "題だけ"},
      {"d.txt", "\n\n", 3, "d"},
      {"e.txt", "羅生門\n芥川龍之介\n\n本文\n", 2, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string book = Book(c.file, c.bytes);
    ASSERT_EQ(Run("open " + book +
                  "\ncommand docsettings\ndialog ok 1010=" + std::to_string(c.type) + "\nbar\n"),
              0)
        << err.str();
    const std::string shown = out.str();
    const std::size_t at = shown.find("title: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(shown.substr(at + 7, shown.find(" （", at) - at - 7), c.title);
  }
}

}  // namespace
