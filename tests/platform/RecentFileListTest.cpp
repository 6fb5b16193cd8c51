/*
 * Checks the recent file list in memory, in the registry and in the running reader. Entries shows
 * what a list object holds, while StoredEntries reads the registry values directly, so writing is
 * checked apart from ReadList. The last test goes through the whole application, with one run to
 * store the books and a second to load them.
 */
#include "platform/RecentFileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "document/SettingsStore.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "platform/WinApp.h"

namespace {

std::vector<std::u16string> Entries(const CRecentFileList& list) {
  std::vector<std::u16string> entries;
  for (int i = 0; i < list.GetCount(); ++i) entries.push_back(list[i]);
  return entries;
}

// Gives WriteList and ReadList an application to work with. Its name and registry key must lead to
// settings::kAppKey, because StoredEntries looks there.
class ProfileApp : public CWinApp {
 public:
  ProfileApp() : CWinApp(u"Tanzaku") { SetRegistryKey(u"Mikazuki"); }
  BOOL StartApplication() override { return TRUE; }
};

class RecentFileListTest : public testsupport::AppFixture {
 protected:
  // The "FileN" values stored for N up to `size`, in order, up to the first one missing.
  std::vector<std::u16string> StoredEntries(int size = 16) {
    std::vector<std::u16string> entries;
    const auto key =
        platform::RegKey::OpenForRead(std::u16string(settings::kAppKey) + u"\\Recent File List");
    // A missing key reads as an empty list.
    if (!key) return entries;
    for (int i = 1; i <= size; ++i) {
      const std::u16string name = platform::Utf8ToUtf16("File" + std::to_string(i));
      const auto value = settings::ReadString(*key, name);
      if (!value) break;
      entries.push_back(*value);
    }
    return entries;
  }
};

TEST_F(RecentFileListTest, AddKeepsTheNewestFirstUpToTheSize) {
  const struct {
    int size;
    std::vector<std::u16string> added;
    std::vector<std::u16string> expected;
  } cases[] = {
      {6, {}, {}},
      {6, {u"a", u"", u"b"}, {u"b", u"a"}},   // an empty path is never added
      {6, {u"a", u"b", u"a"}, {u"a", u"b"}},  // a known path moves to the front
      {6, {u"1", u"2", u"3", u"4", u"5", u"6"}, {u"6", u"5", u"4", u"3", u"2", u"1"}},
      {6, {u"1", u"2", u"3", u"4", u"5", u"6", u"7"}, {u"7", u"6", u"5", u"4", u"3", u"2"}},
      {6, {u"1", u"2", u"3", u"4", u"5", u"6", u"1"}, {u"1", u"6", u"5", u"4", u"3", u"2"}},
      {1, {u"a", u"b"}, {u"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", " << c.added.size() << " added");
    CRecentFileList list(u"Recent File List", u"File%d", c.size);
    for (const auto& path : c.added) list.Add(path);
    EXPECT_EQ(Entries(list), c.expected);
    EXPECT_EQ(list.GetSize(), c.size);

    // What is written reads back the same, and no entry beyond the list stays behind.
    ProfileApp app;
    CRecentFileList full(u"Recent File List", u"File%d", c.size);
    for (int i = 0; i < c.size; ++i) full.Add(u"stale" + platform::Utf8ToUtf16(std::to_string(i)));
    // Fills every slot first, so leftovers would show. With "b" and "a" written over six stale
    // entries, a File3 that was not cleared would still hold "stale3" and turn up as a third
    // entry.
    full.WriteList(app);
    list.WriteList(app);
    EXPECT_EQ(StoredEntries(c.size), c.expected);
    CRecentFileList read(u"Recent File List", u"File%d", c.size);
    read.ReadList(app);
    EXPECT_EQ(Entries(read), c.expected);
  }
}

TEST_F(RecentFileListTest, RemoveDropsOnlyAnEntryThatExists) {
  CRecentFileList list(u"Recent File List", u"File%d", 6);
  for (const auto* path : {u"a", u"b", u"c"}) list.Add(path);
  // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
  for (int index : {-1, 3, 99}) list.Remove(index);
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  list.Remove(1);
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"c", u"a"}));
}

TEST_F(RecentFileListTest, TheReaderRemembersTheSixBooksOpenedLast) {
  std::vector<std::u16string> books;
  std::string script;
  for (int i = 1; i <= 7; ++i) {
    const std::string book = Book("book" + std::to_string(i) + ".txt", "text\n");
    books.push_back(platform::Utf8ToUtf16(book));
    script += "open " + book + "\n";
  }
  ASSERT_EQ(Run(script), 0) << err.str();
  // The books were collected oldest first, so this takes book7 down to book2 and leaves out book1.
  const std::vector<std::u16string> newestSix(books.rbegin(), books.rbegin() + 6);
  // The default limit of 16 lets a wrongly stored seventh entry show up.
  EXPECT_EQ(StoredEntries(), newestSix);

  // The next start reads all six back.
  std::vector<std::u16string> loaded;
  // Set after the first run, so the entries captured come from the second start, which opens no
  // book itself.
  onLoopEnd = [&] { loaded = Entries(*AfxGetApp()->GetRecentFileList()); };
  Run("");
  EXPECT_EQ(loaded, newestSix);
}

}  // namespace
