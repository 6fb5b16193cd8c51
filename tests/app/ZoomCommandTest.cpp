// Ctrl++, Ctrl+- and Ctrl+0 through the accelerators and by name: the body size as the sheet
// sets it, held at the sheet's limits, stored with the document.
#include <gtest/gtest.h>

#include <string>

#include "AppFixture.h"
#include "dialogs/PropFont.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "platform/Registry.h"
#include "views/MakimonoViewBase.h"

namespace {

class ZoomCommandTest : public testsupport::AppFixture {
 protected:
  // The body and pitch sizes after the script, and the size the closed document stored.
  struct Sizes {
    int font = 0, pitch = 0, stored = 0;
  };
  Sizes RunZoom(const std::string& script, bool freshStore = true) {
    // Each closed document becomes the new documents' pattern: a fresh store keeps cases apart.
    if (freshStore) {
      platform::Registry::Close();
      EXPECT_TRUE(platform::Registry::Open(
          dir.File("zoom-" + std::to_string(++m_nStores) + ".sqlite3").string()));
      testsupport::StoreBuiltInDefaultVal();  // 14 pixels, the sizes the cases count from
    }
    const std::string book = Book("book.txt", std::string(2000, 'a'));
    Sizes sizes;
    onLoopEnd = [&] {
      const auto* view =
          dynamic_cast<const CMakimonoViewBase*>(AfxGetApp()->m_pMainWnd->GetActiveView());
      sizes.font = view->Settings().m_nFontSize;
      sizes.pitch = view->PitchFontSize();
    };
    EXPECT_EQ(Run(script, book), 0) << err.str();
    const auto stored = ReadDocSettings(platform::Utf8ToUtf16(book));
    sizes.stored = stored ? stored->m_nFontSize : -1;
    return sizes;
  }

 private:
  int m_nStores = 0;
};

TEST_F(ZoomCommandTest, KeysAndNamesChangeTheBodySizeWithinTheSheetsLimits) {
  const int standard = DocSettings{}.m_nFontSize;
  struct Case {
    const char* script;
    int expected;
  } cases[] = {
      {"key 0xBB ctrl\n", standard + 1},
      {"key 0xBB ctrl shift\n", standard + 1},  // Ctrl++ typed as Ctrl+Shift+=
      {"key 0xBD ctrl\nkey 0xBD ctrl\n", standard - 2},
      {"command zoomin\ncommand zoomin\ncommand zoomout\n", standard + 1},
      {"command zoomin\nkey 0x30 ctrl\n", FirstRunDocSettings().m_nFontSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Sizes sizes = RunZoom(c.script);
    EXPECT_EQ(sizes.font, c.expected);
    EXPECT_EQ(sizes.pitch, c.expected);
    EXPECT_EQ(sizes.stored, c.expected);
  }
}

TEST_F(ZoomCommandTest, ZoomIsHeldAtTheSheetsLimits) {
  std::string in, out;
  for (int i = 0; i < 40; ++i) {
    in += "command zoomin\n";
    out += "key 0xBD ctrl\n";
  }
  EXPECT_EQ(RunZoom(in).font, CPropFont::kMaxFontSize);
  EXPECT_EQ(RunZoom(out).font, CPropFont::kMinFontSize);
}

// The stored default follows the last book read: after a zoom and a restart it is the zoomed
// size, so a reset to it would change nothing.
TEST_F(ZoomCommandTest, ResetTakesTheSizeOfAFreshStoreWhateverTheStoredDefault) {
  DocSettings defaults;
  defaults.m_nFontSize = 21;
  StoreDocSettings(std::u16string(settings::kDefaultValName), defaults, u"");
  EXPECT_EQ(RunZoom("command zoomout\ncommand zoomreset\n", /*freshStore=*/false).font,
            FirstRunDocSettings().m_nFontSize);
}

TEST_F(ZoomCommandTest, ZoomLaysThePageOutAgain) {
  const std::string book = Book("book.txt", std::string(3000, 'a'));
  EXPECT_EQ(Run("bar\ncommand zoomout\ncommand zoomout\ncommand zoomout\nbar\n", book), 0);
  // Smaller characters: more of them a line, fewer display lines in all.
  const std::string text = out.str();
  const std::size_t first = text.find(" / "), second = text.find("position: 1 / ", first);
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_GT(std::stoi(text.substr(first + 3)), std::stoi(text.substr(second + 14))) << text;
}

}  // namespace
