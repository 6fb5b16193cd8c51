// The Help menu's keys list and About box, and the page steps the wheel runs, by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AppFixture.h"
#include "app/HelpCommand.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

using HelpCommandTest = testsupport::AppFixture;

TEST_F(HelpCommandTest, TheKeysListNamesEveryKeyOfTheDesktop) {
  const std::string text = platform::Utf16ToUtf8(KeysHelpText()) + "\n";
  // Under the names the menus give (文書設定, not the prompt's プロパティ).
  for (const char* line :
       {"Ctrl+O\t開く", "Ctrl+F\t検索", "Ctrl+Q\tアプリケーションの終了", "Ctrl++\t拡大",
        "Ctrl+-\t縮小", "Ctrl+0\t標準の大きさ", "F11\t全画面表示", "F1\tキー操作",
        "Ctrl+Home\t先頭行にジャンプ", "Ctrl+P\t文書設定", "Ctrl+E\tエディタ起動",
        "右クリック\t指定行にジャンプ", "右クリック\t目次"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << text;
  }
  // The pointer's ways are there beside the keys.
  for (const char* start : {"\nタップ\t", "\nホイール\t"})
    EXPECT_NE(text.find(start), std::string::npos) << start;
  // Two columns: one tab a line, so that the window can lay the lines out as a table.
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t end = text.find('\n', lineStart);
    const std::string line = text.substr(lineStart, end - lineStart);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;
    lineStart = end + 1;
  }
  // Keys of commands the reader has not (copy, paste, undo) are not promised.
  EXPECT_EQ(text.find("Ctrl+C"), std::string::npos);
  EXPECT_EQ(text.find("Ctrl+Shift++"), std::string::npos) << "one line a command";
}

TEST_F(HelpCommandTest, KeysAndAboutShowTheirBoxes) {
  EXPECT_EQ(Run("key 0x70\ncommand about\nmessages\n"), 0) << err.str();
  const std::string shown = out.str();
  // A backward search from position 0 can match only at the very start, so the keys box must be
  // the first message shown.
  EXPECT_EQ(shown.rfind("キー操作\t", 0), 0u) << shown;
  EXPECT_NE(shown.find("\nTanzaku について\tTanzaku "), std::string::npos) << shown;
}

TEST_F(HelpCommandTest, StepCommandsMoveAsTheirKeysDo) {
  testsupport::StoreBuiltInDefaultVal();  // horizontal: the keys' directions below
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\n";
  const std::string book = Book("book.txt", text);
  const std::string steps =
      "command pageforward\ncommand pageforward\ncommand pageback\nbar\n"
      "command lineforward\ncommand lineforward\ncommand lineback\nbar\n";
  const std::string keys =
      "key PageDown\nkey PageDown\nkey PageUp\nbar\nkey Down\nkey Down\nkey Up\nbar\n";
  ASSERT_EQ(Run(steps, book), 0) << err.str();
  const std::string byCommand = out.str();
  EXPECT_NE(byCommand.rfind("position: 1 /", 0), 0u) << byCommand;
  // The first run stored the book's place on closing. A fresh store makes the keys start from the
  // same line as the commands did.
  platform::Registry::Close();
  ASSERT_TRUE(platform::Registry::Open(dir.File("keys.sqlite3").string()));
  testsupport::StoreBuiltInDefaultVal();
  ASSERT_EQ(Run(keys, book), 0) << err.str();
  EXPECT_EQ(out.str(), byCommand);
}

}  // namespace
