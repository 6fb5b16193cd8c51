#pragma once
// A document with its page view on the headless host, over a fresh settings store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/MakimonoDoc.h"
#include "host/headless/HeadlessHost.h"
#include "platform/Host.h"
#include "platform/Memory.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

namespace testsupport {

// Counts the calls the base state makes into the concrete view.
class CountingView : public CMakimonoViewBase {
 public:
  int CreateFonts() override {
    ++createFonts;
    return 0;
  }
  void RenderPage() override { ++renderPage; }
  void RenderNextPage() override { ++renderNextPage; }
  void CreateBackBuffer() override { ++createBackBuffer; }
  void UpdatePositionDisplay() override { ++updatePosition; }
  int createFonts = 0, renderPage = 0, renderNextPage = 0, createBackBuffer = 0, updatePosition = 0;
};

// A second reader beside a fixture's own: a document and its view, made and dropped together.
template <class View>
struct Reader {
  Reader() { doc.AddView(&view); }
  CMakimonoDoc doc;  // outlives its view
  View view;
};

template <class View>
class ReaderFixtureFor : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
    ASSERT_TRUE(platform::Registry::Open(RegistryPath()));
    doc.AddView(&view);
  }
  void TearDown() override {
    platform::SetAllocationLimitForTesting(0);
    platform::Registry::Close();
    platform::SetHost(nullptr);
  }

  std::string RegistryPath() const { return dir.File("registry.sqlite3").string(); }

  // The view as the frame makes it: created, then sized.
  void CreateView(int cx = 240, int cy = 320) {
    ASSERT_EQ(view.OnCreate(), 0);
    view.SetClientSize(cx, cy);
  }

  // A file in the temporary folder with these Shift_JIS bytes; returns its path as UTF-16.
  std::u16string WriteBook(const std::string& name, const std::string& bytes) {
    WriteBytes(dir.File(name), bytes);
    return platform::Utf8ToUtf16(dir.File(name).string());
  }

  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (auto& m : host.TakeMessages()) texts.push_back(m.text);
    return texts;
  }

  std::u16string Text() const {
    return doc.m_pText ? std::u16string(doc.m_pText.get(), doc.m_nTextLength - 1) : u"";
  }

  TempDir dir;
  headless::HeadlessHost host;
  CMakimonoDoc doc;
  View view;
};

using ReaderFixture = ReaderFixtureFor<CountingView>;

}  // namespace testsupport
