#include <gtest/gtest.h>

#include <sstream>

#include "ReaderFixture.h"
#include "host/headless/ScriptRunner.h"
#include "views/MakimonoLegacyView.h"

namespace {

class ScriptRunnerTest : public testsupport::ReaderFixtureFor<CMakimonoLegacyView> {
 protected:
  int Run(const std::string& script) {
    headless::ScriptRunner runner(host, doc, view, out, err);
    std::istringstream in(script);
    return runner.Run(in);
  }
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ScriptRunnerTest, OpensSizesAndReportsWhatTheUserSees) {
  CreateView();
  const auto book = platform::Utf16ToUtf8(WriteBook("本.txt", "a\nb\nc\n"));
  const std::string shot = dir.File("page.png").string();
  EXPECT_EQ(Run("# a comment\n\nopen " + book + "\nsize 200 100\nbar\nopen " +
                dir.File("missing.txt").string() + "\nmessages\nshot " + shot + "\nquit\nbar\n"),
            0);
  EXPECT_EQ(out.str(),
            "position: 1 / 5\ntitle: 本 （1 / 5）\n"
            "Tanzaku\tFailed to open document.\n");
  EXPECT_EQ(view.m_cxClient, 200);
  const std::string png = testsupport::ReadBytes(shot);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ScriptRunnerTest, ErrorsNameTheirLine) {
  CreateView();
  const std::pair<std::string, std::string> cases[] = {
      {"bar\nfly away\n", "script:2: unknown command: fly\n"},
      {"size 0 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"size 10 10 10\n", "script:1: size needs a width and a height from 1 to 16384\n"},
      {"shot\n", "script:1: shot needs a file name\n"},
  };
  for (const auto& [script, message] : cases) {
    err.str("");
    EXPECT_EQ(Run(script), 2) << script;
    EXPECT_EQ(err.str(), message);
  }
  err.str("");
  EXPECT_EQ(Run("shot " + dir.File("no/such/folder/x.png").string() + "\n"), 2);
  EXPECT_NE(err.str().find("script:1: "), std::string::npos);
}

}  // namespace
