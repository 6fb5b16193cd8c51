#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "dialogs/ContentsDlg.h"

namespace {

using ContentsCommandTest = testsupport::AppFixture;

// Display lines: 題名 0, 作者 1, blank 2, 第一章 3, 本文一 4, (the break line takes none)
// 一の一 5, 本文二 6, 細目 7, 本文三 8, and the last line.
const char kBook[] =
    "題名\n作者\n\n第一章［＃「第一章」は大見出し］\n本文一\n［＃改ページ］\n"
    "［＃２字下げ］一の一［＃「一の一」は中見出し］\n本文二\n"
    "［＃５字下げ］細目［＃「細目」は小見出し］\n本文三\n";

const std::string kTypeThree = "command docsettings\ndialog ok 1010=3\n";

std::string Position(int line) { return "position: " + std::to_string(line + 1) + " / 11\n"; }

// OK on an entry and a double click on one go to its heading's line; cancel stays.
TEST_F(ContentsCommandTest, ChoosingAHeadingGoesToItsLine) {
  const std::string book = Book("c.txt", kBook);
  struct Case {
    std::string answer;
    int line;
  };
  const Case cases[] = {
      {"ok 1060=0", 3},
      {"ok 1060=1", 5},
      {"ok 1060=2", 7},
      {"ok", 3},  // the first entry is chosen when the list opens
      {"cancel 1060=2 1060=press", 7},
      {"cancel 1060=2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(Run("open " + book + "\nsize 300 400\n" + kTypeThree +
                  "command firstline\ncommand contents\ndialog " + c.answer + "\nbar\n"),
              0)
        << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n') + 1), Position(c.line));
  }
}

// Without headings, and in the types that read no headings, a message says so and no list opens.
TEST_F(ContentsCommandTest, ABookWithoutHeadingsSaysSo) {
  const std::string plain = Book("plain.txt", "甲\n乙\n");
  const std::string headed = Book("c.txt", kBook);
  for (const std::string& script :
       {"open " + headed + "\ncommand contents\nmessages\n",
        "open " + plain + "\n" + kTypeThree + "command contents\nmessages\n",
        std::string("command contents\nmessages\n")}) {
    SCOPED_TRACE(script);
    ASSERT_EQ(Run(script), 0) << err.str();
    EXPECT_EQ(out.str(), "Tanzaku\tこの文書には見出しがありません\n");
  }
}

TEST(ContentsDlg, EntriesAreIndentedByLevel) {
  const struct {
    int level;
    std::u16string entry;
  } cases[] = {{1, u"題"}, {2, u"　題"}, {3, u"　　題"}, {0, u"題"}, {9, u"　　題"}};
  for (const auto& c : cases) {
    aozora::Heading h;
    h.level = c.level;
    h.text = u"題";
    EXPECT_EQ(CContentsDlg::EntryText(h), c.entry) << c.level;
  }
}

}  // namespace
