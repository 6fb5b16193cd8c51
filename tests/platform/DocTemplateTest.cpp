/*
 * Drives one single-document template through a new document, a good open, a failed open and
 * another new document, and checks path and title after each. The steps share the template, so
 * each starts from the state the one before it left. A host that records message boxes stands in
 * for the real one and shows that just the failed open spoke to the user.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/DocTemplate.h"
#include "platform/Host.h"
#include "platform/Utf.h"

namespace {

// Answers each message box with OK at once and keeps its text, so nothing waits for a user.
class QuietHost final : public platform::Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view, unsigned) override {
    messages.emplace_back(text);
    return platform::IDOK;
  }
  std::vector<std::u16string> messages;
};

// A document that keeps no path or title of its own: the framework's are the ones it has.
TEST(DocTemplateTest, APlainDocumentTakesThePathAndTitleTheFrameworkGives) {
  QuietHost host;
  platform::SetHost(&host);
  testsupport::TempDir dir;
  testsupport::WriteBytes(dir.File("book.txt"), "x\n");
  const std::u16string book = platform::Utf8ToUtf16(dir.File("book.txt").string());
  const std::u16string missing = platform::Utf8ToUtf16(dir.File("missing.txt").string());
  CSingleDocTemplate docTemplate(
      1, u"Tanzaku\n\nUntitled", [] { return std::make_unique<CDocument>(); },
      [] { return std::make_unique<CFrameWnd>(); }, [] { return std::make_unique<CView>(); });
  struct Step {
    const std::u16string* path;  // null: a new document
    bool opened;
    std::u16string pathName, title;
  };
  const Step steps[] = {
      {nullptr, true, u"", u"Untitled"},
      {&book, true, book, u"book.txt"},
      {&missing, false, book, u"book.txt"},  // a failed open leaves the document as it was
      {nullptr, true, u"", u"Untitled"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(docTemplate.OpenDocumentFile(step.path) != nullptr, step.opened);
    // Stops the test on a null document, since the next lines dereference it.
    ASSERT_TRUE(docTemplate.GetDocument());
    EXPECT_EQ(docTemplate.GetDocument()->GetPathName(), step.pathName);
    EXPECT_EQ(docTemplate.GetDocument()->GetTitle(), step.title);
  }
  EXPECT_EQ(host.messages, std::vector<std::u16string>{u"Failed to open document."});
  // The host is a local variable, so the global pointer to it must be cleared before it goes out
  // of scope.
  platform::SetHost(nullptr);
}

}  // namespace
