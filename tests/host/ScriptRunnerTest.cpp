#include <gtest/gtest.h>

#include <sstream>

#include "AppFixture.h"

namespace {

using ScriptRunnerTest = testsupport::AppFixture;

TEST_F(ScriptRunnerTest, OpensSizesAndReportsWhatTheUserSees) {
  const std::string book = Book("本.txt", "a\nb\nc\n");
  const std::string shot = dir.File("page.png").string();
  EXPECT_EQ(Run("# a comment\n\nopen " + book + "\nsize 200 100\nbar\nopen " +
                dir.File("missing.txt").string() + "\nmessages\nshot " + shot + "\nquit\nbar\n"),
            0);
  EXPECT_EQ(out.str(),
            "position: 1 / 5\ntitle: 本 （1 / 5）\n"
            "Tanzaku\tFailed to open document.\n");
  const std::string png = testsupport::ReadBytes(shot);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ScriptRunnerTest, WithoutADocumentTheTitleIsTheTemplates) {
  EXPECT_EQ(Run("bar\n"), 0);
  EXPECT_EQ(out.str(), "position: \ntitle: Tanzaku\n");
}

TEST_F(ScriptRunnerTest, KeysRunTheirAcceleratorBeforeTheViewSeesThem) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += i == 30 ? "needle\n" : "hay\n";
  const std::string book = Book("book.txt", text);
  // Ctrl+F opens the search and takes the dialog line after it; a modifier with no accelerator
  // leaves the key to the view.
  EXPECT_EQ(Run("open " + book +
                "\nkey F ctrl\ndialog ok 1004=needle\nbar\n"
                "key PageDown ctrl alt\nbar\nkey F\nbar\n"),
            0)
      << err.str();
  EXPECT_EQ(out.str(),
            "position: 30 / 42\ntitle: book （30 / 42）\n"
            "position: 28 / 42\ntitle: book （28 / 42）\n"
            "position: 28 / 42\ntitle: book （28 / 42）\n");
}

TEST_F(ScriptRunnerTest, ErrorsNameTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"bar\nfly away\n", "script:2: unknown command: fly\n"},
      {"size 0 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10 10 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"shot\n", "script:1: shot needs a file name\n"},
      {"\n# x\ncommand fly\n", "script:3: unknown command name or id: fly\n"},
      {"dialog ok\n", "script:1: a dialog answer without a command before it\n"},
      {"key Tab\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key Up meta\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key Up ctrl ctrl\n",
       "script:1: key needs a key name and optionally shift, ctrl and alt, each once\n"},
      {"key F ctrl\n", "script:1: the dialog \"検索\" opened with no answer waiting\n"},
      {"tap 1\n", "script:1: tap needs X Y and optionally the milliseconds it is held\n"},
      {"tap 1 2 -5\n", "script:1: tap needs X Y and optionally the milliseconds it is held\n"},
  };
  for (const auto& [script, message] : cases) {
    EXPECT_EQ(Run(script), 2) << script;
    EXPECT_EQ(err.str(), message);
  }
  EXPECT_EQ(Run("shot " + dir.File("no/such/folder/x.png").string() + "\n"), 2);
  EXPECT_NE(err.str().find("script:1: "), std::string::npos);
}

}  // namespace
