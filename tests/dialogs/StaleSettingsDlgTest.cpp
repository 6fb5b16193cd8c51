/*
 * Runs the stale settings command against a temporary registry with scripted dialog answers and
 * checks which values survive. A test stores records, pushes an answer, runs the command on the
 * frame, and then looks at the message texts, the dialog script's error and the value names left
 * under the application key. Double clicking a list entry puts its name in a message, and that is
 * how the tests read the list. Host, template finder and registry are installed through free
 * functions, so the fixture has to set them before each test and undo them afterwards.
 */
#include "dialogs/StaleSettingsDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/MainFrame.h"
#include "app/StaleSettingsCommand.h"
#include "document/Bookmarks.h"
#include "document/EncodingChoice.h"
#include "document/SettingsStore.h"
#include "host/headless/HeadlessHost.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "resources/DialogTemplates.h"

namespace {

// Counts an index up until EnumValue fails, so the names come in the store's own order. A key that
// cannot be opened, as after the store is closed, gives an empty list.
std::vector<std::u16string> ValueNames() {
  std::vector<std::u16string> names;
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return names;
  std::u16string name;
  for (std::uint32_t i = 0; key->EnumValue(i, &name, UINT32_MAX); ++i) names.push_back(name);
  return names;
}

class StaleSettingsDlgTest : public testing::Test {
 protected:
  // Makes here.txt and folder on disk, so records naming them are not stale. The registry file
  // lies in the same temporary directory, and a failed open ends the test before its body runs.
  void SetUp() override {
    platform::SetHost(&host);
    platform::SetAppName(u"Tanzaku");
    platform::SetDialogTemplateFinder(&resources::FindDialogTemplate);
    ASSERT_TRUE(platform::Registry::Open(dir.File("registry.sqlite3").string()));
    testsupport::WriteBytes(dir.File("here.txt"), "x\n");
    std::filesystem::create_directory(dir.File("folder"));
  }
  // Undoes SetUp while the members are still alive: the registry closes before its directory
  // object is destroyed, and the host pointer is cleared before the host it points to goes.
  void TearDown() override {
    platform::Registry::Close();
    platform::SetDialogTemplateFinder(nullptr);
    platform::SetHost(nullptr);
  }
  std::u16string PathIn(const std::string& name) const {
    return platform::Utf8ToUtf16(dir.File(name).string());
  }

  // Only the name matters to these tests, so the record is 188 zero bytes, the size of a settings
  // record.
  void StoreRecord(std::u16string_view name) {
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    ASSERT_TRUE(key);
    const std::vector<std::uint8_t> record(188, 0);
    ASSERT_TRUE(
        key->SetValue(name, platform::REG_BINARY, record.data(), std::uint32_t(record.size())));
  }

  // Runs the command with one answer; fails on a script error.
  void Run(const std::string& line) {
    std::string error;
    auto answer = headless::ParseDialogAnswer(line, &error);
    ASSERT_TRUE(answer) << error;
    // The answer has to be queued before the command runs, because the dialog takes it from there.
    host.Dialogs().Push(std::move(*answer));
    RunStaleSettingsCommand(frame);
    EXPECT_EQ(host.Dialogs().TakeError(), "") << line;
  }
  // Takes the messages out of the host, so a call returns just those shown since the last one.
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (auto& m : host.TakeMessages()) {
      EXPECT_EQ(m.caption, u"Tanzaku");
      texts.push_back(m.text);
    }
    return texts;
  }

  // Records of every kind the key holds; returns the names of the stale ones, sorted as listed.
  std::vector<std::u16string> StoreMixedRecords() {
    // A name longer than 256 units comes first: the ones after it are still found.
    const std::u16string longGone = PathIn(std::string(300, 'z') + ".txt");
    // The file name alone is 304 characters, more than the 255 bytes common file systems allow, so
    // no such file can exist.
    StoreRecord(longGone);
    // Long and present: kept.
    const std::string deep = "folder/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/" +
                             std::string(40, 'f');
    // The path is 289 characters below the temporary directory, but its longest part is 120, so it
    // can be created.
    std::filesystem::create_directories(dir.File(deep));
    StoreRecord(PathIn(deep));
    // These get record-shaped bytes too, so nothing but the name tells them from a book's record.
    for (std::u16string_view reserved :
         {u"Default", u"DefaultVal", u"EditorCommand", u"BootResume", u"ResumeFile", u"AntiAlias",
          u"Overlap", u"ForeColor", u"BackColor"})
      StoreRecord(reserved);
    StoreRecord(PathIn("b-gone.txt"));
    StoreRecord(PathIn("here.txt"));
    StoreRecord(PathIn("folder"));
    StoreRecord(u"");            // left by an end without a document
    StoreRecord(u"resumefile");  // a reserved name only in another case
    StoreRecord(PathIn("A-gone.txt"));
    StoreRecord(PathIn("folder/missing/deeper.txt"));
    // The paths share one directory prefix and differ from A, b, f and z on; the empty name sorts
    // before them and "resumefile" after their leading slash.
    return {
        u"",      PathIn("A-gone.txt"), PathIn("b-gone.txt"), PathIn("folder/missing/deeper.txt"),
        longGone, u"resumefile"};
  }

  testsupport::TempDir dir;
  headless::HeadlessHost host;
  CMainFrame frame;  // no page view: nothing to paint
};

TEST_F(StaleSettingsDlgTest, ListsTheRecordsOfMissingFilesSortedAndDeletesAllOnOk) {
  const std::vector<std::u16string> stale = StoreMixedRecords();
  // Read before the command runs, since OK deletes the stale values.
  const std::vector<std::u16string> all = ValueNames();

  // Each entry read back by a double click on it; before any choice a double click shows nothing.
  std::string line = "ok 1012=press";
  // Six names give seven presses but only six messages, so the comparison would fail if the first
  // press showed one.
  for (std::size_t i = 0; i < stale.size(); ++i)
    line += " 1012=" + std::to_string(i) + " 1012=press";
  Run(line);
  EXPECT_EQ(Messages(), stale);

  std::vector<std::u16string> kept;
  for (const auto& name : all) {
    if (std::find(stale.begin(), stale.end(), name) == stale.end()) kept.push_back(name);
  }
  EXPECT_EQ(ValueNames(), kept);
  // Of the 18 records stored six are stale, which leaves 12.
  EXPECT_EQ(kept.size(), 12u) << "nine reserved names, the file and two folders";
}

TEST_F(StaleSettingsDlgTest, CancelDeletesNothing) {
  StoreMixedRecords();
  const std::vector<std::u16string> all = ValueNames();
  Run("cancel 1012=0");
  EXPECT_EQ(ValueNames(), all);
  // The list had six entries: a seventh cannot be chosen.
  Run("cancel 1012=5");
  std::string error;
  // Pushed by hand because Run expects no script error, and here the error is the result.
  host.Dialogs().Push(*headless::ParseDialogAnswer("cancel 1012=6", &error));
  RunStaleSettingsCommand(frame);
  EXPECT_EQ(host.Dialogs().TakeError(), "list box 1012 has 6 entries; no entry '6'");
  EXPECT_EQ(ValueNames(), all);
}

TEST_F(StaleSettingsDlgTest, NothingStaleOrNoStoreGivesAnEmptyList) {
  StoreRecord(u"ResumeFile");
  StoreRecord(PathIn("here.txt"));
  const std::vector<std::u16string> all = ValueNames();
  Run("ok 1012=press");
  EXPECT_EQ(host.Dialogs().TakeError(), "");
  EXPECT_EQ(ValueNames(), all);

  // TearDown closes the store once more, so Close has to accept one that is already closed.
  platform::Registry::Close();
  std::string error;
  host.Dialogs().Push(*headless::ParseDialogAnswer("ok 1012=0", &error));
  RunStaleSettingsCommand(frame);
  // The error also proves that the dialog still opened, with an empty list, when there was no
  // store to read.
  EXPECT_EQ(host.Dialogs().TakeError(), "list box 1012 has 0 entries; no entry '0'");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StaleSettingsDlgTest, TheEncodingAndBookmarksOfAStaleBookGoWithItsRecord) {
  const std::u16string gone = PathIn("gone.txt");
  const std::u16string here = PathIn("here.txt");
  StoreRecord(gone);
  StoreRecord(here);
  ASSERT_TRUE(StoreEncodingChoice(gone, EncodingChoice::kUtf8));
  ASSERT_TRUE(StoreEncodingChoice(here, EncodingChoice::kUtf16));
  ASSERT_TRUE(StoreBookmarks(gone, {{3, 10}}));
  ASSERT_TRUE(StoreBookmarks(here, {{4, 10}}));
  // The subkey is no value of the application key: never listed as a record.
  Run("cancel 1012=press 1012=0 1012=press");
  EXPECT_EQ(Messages(), std::vector<std::u16string>{gone});
  Run("ok");
  EXPECT_EQ(ReadEncodingChoice(gone), EncodingChoice::kAuto);
  EXPECT_EQ(ReadEncodingChoice(here), EncodingChoice::kUtf16);
  EXPECT_TRUE(ReadBookmarks(gone).empty());
  EXPECT_EQ(ReadBookmarks(here), (std::vector<Bookmark>{{4, 10}}));
  // Both subkeys must still open afterwards: the stale book's value goes, not the key, and the
  // other book's value stays.
  for (std::u16string_view subkey : {kEncodingKey, kBookmarkKey}) {
    const auto key = platform::RegKey::OpenForRead(subkey);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{here});
  }
}

}  // namespace
