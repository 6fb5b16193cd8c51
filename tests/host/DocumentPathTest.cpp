/*
 * Runs the program with a short script and command line, then checks that the path and title given
 * by the framework's document equal those the reader keeps for itself. RunAndRead copies both
 * pairs through a hook at the end of the script, while the window, view and document can still be
 * reached. The runs share stored settings, so the cases depend on their order.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "platform/FrameWnd.h"
#include "views/MakimonoViewBase.h"

namespace {

class DocumentPathTest : public testsupport::AppFixture {
 protected:
  struct Shown {
    std::u16string framePath, frameTitle, readerPath, readerTitle;
  };
  // Runs the program and reads, at the end of its script, the path and title the framework's
  // document gives and those the reader keeps.
  Shown RunAndRead(const std::string& script, const std::string& commandLine) {
    Shown shown;
    onLoopEnd = [&] {
      CView* view = AfxGetApp()->m_pMainWnd->GetActiveView();
      const auto* doc = dynamic_cast<const CMakimonoDoc*>(view->GetDocument());
      // A failed assertion returns from this lambda only; the strings then stay empty and the path
      // check in the test fails too.
      ASSERT_TRUE(doc);
      shown = {doc->GetPathName(), doc->GetTitle(), doc->m_strFilePath,
               dynamic_cast<const CMakimonoViewBase*>(view)->FileTitle()};
    };
    EXPECT_EQ(Run(script, commandLine), 0) << err.str();
    // The hook refers to the local above, so it must be gone before this function returns.
    onLoopEnd = nullptr;
    return shown;
  }
};

TEST_F(DocumentPathTest, TheFrameworkShowsTheReadersPathAndTitle) {
  const std::string first = Book("first.txt", "one\n");
  const std::string second = Book("second.txt", "two\n");
  {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    settings::WriteString(*key, settings::kBootResume.name, u"1");
  }
  struct Case {
    const char* what;
    std::string script, commandLine, path;
    std::u16string title;
  };
  // The second run closes on second.txt, which the resumed run, given neither script nor command
  // line, must show.
  const Case cases[] = {
      {"opened by name", "", first, first, u"first"},
      {"opened from the menu", "open " + second + "\n", first, second, u"second"},
      // The book the last run closed on, reopened by the reader itself.
      {"resumed", "", "", second, u"second"},
      {"a new document keeps the page", "command new\n", first, first, u"first"},
      {"a failed open keeps the book", "open " + dir.File("gone.txt").string() + "\n", second,
       second, u"second"},
  };
  for (const Case& c : cases) {
    const Shown shown = RunAndRead(c.script, c.commandLine);
    EXPECT_EQ(shown.readerPath, platform::Utf8ToUtf16(c.path)) << c.what;
    EXPECT_EQ(shown.readerTitle, c.title) << c.what;
    EXPECT_EQ(shown.framePath, shown.readerPath) << c.what;
    EXPECT_EQ(shown.frameTitle, shown.readerTitle) << c.what;
  }
}

}  // namespace
