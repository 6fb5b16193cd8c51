/*
 * Tests a registry of keys and values that is kept in a SQLite file, from plain reads and writes
 * to stores that are damaged, read-only, full or locked. The process has one open store at a time:
 * a test opens it, gets RegKey handles from it and closes it, and a handle stops working once its
 * store is closed. What reached the file is checked through a second SQLite connection or by
 * comparing bytes. What the user is told is checked through captured standard error and a warning
 * handler. Cases that depend on file permissions run in a forked child without root's rights.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

using platform::Registry;
using platform::RegKey;
namespace fs = std::filesystem;

// Relative to the root of the store; in the file the same key appears with HKEY_CURRENT_USER in
// front.
constexpr std::u16string_view kAppKey = u"Software\\Mikazuki\\Tanzaku";

// Gives the bytes a string value has in the store: UTF-16 with the low byte first, then a two-byte
// NUL. The text "1" becomes 31 00 00 00, and expected values have to include that terminator.
std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  bytes.append(2, '\0');
  return bytes;
}

bool SetBytes(RegKey& key, std::u16string_view name, std::uint32_t type, const std::string& bytes) {
  return key.SetValue(name, type, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool SetString(RegKey& key, std::u16string_view name, std::u16string_view text) {
  return SetBytes(key, name, platform::REG_SZ, Utf16Bytes(text));
}

// The value's bytes, read the way the settings readers do: into a 512-byte buffer.
std::optional<std::string> Query(const RegKey& key, std::u16string_view name,
                                 std::uint32_t* type = nullptr) {
  // The size goes in as the room available and comes out as the length of the value. A value over
  // 512 bytes therefore gives nullopt just as a missing one does, so this helper suits small
  // values.
  char buffer[512];
  std::uint32_t size = sizeof buffer;
  if (!key.QueryValue(name, buffer, &size, type)) return std::nullopt;
  return std::string(buffer, size);
}

// The names by index; the names read at once must be the same.
std::vector<std::u16string> Names(const RegKey& key) {
  std::vector<std::u16string> names;
  std::u16string name;
  // The first index that fails ends the list. A name too long for EnumValue's default room would
  // end it early, and the comparison with ValueNames would then fail.
  for (std::uint32_t i = 0; key.EnumValue(i, &name); ++i) names.push_back(name);
  EXPECT_EQ(key.ValueNames(), names);
  return names;
}

// Counts line ends, so a last line without a newline is not counted.
std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A second, independent connection, as a tool reading the store would make.
class Sqlite {
 public:
  // Read-only unless asked otherwise, so that a check cannot change the store it looks at. A
  // writable connection also creates a missing file, which the tests with foreign databases rely
  // on.
  explicit Sqlite(const std::string& path, bool writable = false) {
    sqlite3_open_v2(path.c_str(), &m_pDb,
                    writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY,
                    nullptr);
  }
  ~Sqlite() { sqlite3_close(m_pDb); }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;

  // Every column of every row as its bytes.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(m_pDb);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // SQLite gives a null pointer for NULL and for an empty blob, and both become an empty
        // string here. Numbers are converted to their text, so an integer 4 is compared as "4".
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        row.emplace_back(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
      }
      rows.push_back(std::move(row));
    }
    // An unfinished statement would make sqlite3_close refuse and leave the connection open, and
    // with it any lock it holds.
    sqlite3_finalize(stmt);
    return rows;
  }
  // The marker tells a query without rows apart from one whose first column is empty.
  std::string One(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? std::string("<none>") : rows[0][0];
  }
  void Exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(m_pDb);
  }

 private:
  sqlite3* m_pDb = nullptr;
};

class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Two folders of this path do not exist yet, so opening the store has to create them.
    m_strPath = (m_dir.Path() / "config" / "tanzaku" / "registry.sqlite3").string();
    ASSERT_TRUE(Registry::Open(m_strPath));
  }
  // The store is closed before the temporary folder is destroyed along with the fixture, so the
  // files are no longer in use when the folder goes.
  void TearDown() override { Registry::Close(); }

  RegKey AppKey() {
    // Creates the key the first time and opens it afterwards, so repeated calls give separate
    // handles to the same key.
    auto key = RegKey::CreateOrOpen(kAppKey);
    EXPECT_TRUE(key.has_value());
    return std::move(*key);
  }

  testsupport::TempDir m_dir;
  std::string m_strPath;
};

TEST_F(RegistryTest, MissingKeyCannotBeOpenedAndCreateMakesItsParents) {
  // Opening for reading or for full access does not create a key; that is left to CreateOrOpen.
  EXPECT_FALSE(RegKey::OpenForRead(kAppKey));
  EXPECT_FALSE(RegKey::OpenFullAccess(kAppKey));

  ASSERT_TRUE(RegKey::CreateOrOpen(kAppKey));
  for (std::u16string_view path :
       {std::u16string_view(u"Software"), std::u16string_view(u"Software\\Mikazuki"), kAppKey})
    EXPECT_TRUE(RegKey::OpenForRead(path)) << std::string(path.begin(), path.end());
  EXPECT_FALSE(RegKey::OpenForRead(u"Software\\Other"));
  EXPECT_FALSE(RegKey::OpenForRead(u"Software\\Mikazuki\\Tanzaku\\Recent File List"));

  // Opening again creates nothing more.
  ASSERT_TRUE(RegKey::CreateOrOpen(u"SOFTWARE\\mikazuki\\tanzaku"));
  Sqlite db(m_strPath);
  // Creating the deepest key adds a row for each level, parents first. The second call with other
  // letter case adds nothing, since paths are compared without regard to case.
  const std::vector<std::vector<std::string>> expected = {
      {"HKEY_CURRENT_USER\\Software"},
      {"HKEY_CURRENT_USER\\Software\\Mikazuki"},
      {"HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku"}};
  EXPECT_EQ(db.Rows("SELECT path FROM keys ORDER BY rowid"), expected);
}

TEST_F(RegistryTest, PathsThatNameNoSubkeyAreRefused) {
  // The length is given because the text holds a NUL: 8 letters, the NUL and the X make 10 units.
  // Without it the string would end at "Software" and be a proper path.
  const std::u16string withNul(u"Software\0X", 10);
  // An empty path and a backslash at the start, at the end or doubled each leave a part without a
  // name. An embedded NUL and a lone surrogate are refused as well.
  for (std::u16string_view path :
       {std::u16string_view(u""), std::u16string_view(u"\\Software"),
        std::u16string_view(u"Software\\"), std::u16string_view(u"Software\\\\Mikazuki"),
        std::u16string_view(withNul), std::u16string_view(u"A\xD800")}) {
    EXPECT_FALSE(RegKey::CreateOrOpen(path)) << path.size();
    EXPECT_FALSE(RegKey::OpenForRead(path)) << path.size();
  }
  // A refused path must not leave its good beginning behind: "Software\" may not create "Software"
  // before it fails.
  Sqlite db(m_strPath);
  EXPECT_EQ(db.One("SELECT count(*) FROM keys"), "0");
}

TEST_F(RegistryTest, QueryFailsWhenAbsentOrTooLargeAndLeavesTheBuffer) {
  RegKey key = AppKey();
  const std::string value = "0123456789";
  ASSERT_TRUE(SetBytes(key, u"Bin", platform::REG_BINARY, value));

  struct Case {
    std::u16string_view name;
    std::uint32_t bufferSize;
    bool bFound;
    std::uint32_t sizeAfter;
  };
  // Three outcomes are told apart by the size afterwards. A value of 10 bytes that fits sets it to
  // 10, one that does not fit also sets it to 10 so the caller can try again with more room, and
  // an absent one leaves it alone.
  const Case cases[] = {
      {u"Bin", 9, false, 10},                             // one byte short: the size needed is told
      {u"Bin", 0, false, 10},    {u"Bin", 10, true, 10},  // exact fit
      {u"Bin", 512, true, 10},   {u"Missing", 512, false, 512},  // absent: nothing is told
      {u"bin", 512, false, 512},                                 // names are exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + " " + std::to_string(c.bufferSize));
    // The filling shows writes where none belong: the whole buffer must be untouched after a
    // failure, and everything past the tenth byte after a success.
    std::string buffer(512, '\xAB');
    std::uint32_t size = c.bufferSize;
    std::uint32_t type = 99;
    EXPECT_EQ(key.QueryValue(c.name, buffer.data(), &size, &type), c.bFound);
    EXPECT_EQ(size, c.sizeAfter);
    if (c.bFound) {
      EXPECT_EQ(buffer.substr(0, 10), value);
      EXPECT_EQ(type, platform::REG_BINARY);
    } else {
      EXPECT_EQ(buffer, std::string(512, '\xAB'));
    }
    EXPECT_EQ(buffer.substr(10), std::string(502, '\xAB'));
  }

  // Without a buffer the query reports size and type and succeeds, although the size given is 0.
  // With a buffer of 0 bytes the same size was a failure in the table above.
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  EXPECT_TRUE(key.QueryValue(u"Bin", nullptr, &size, &type));  // size only
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, platform::REG_BINARY);
  char byte = 0;
  // A buffer without a size is refused, because its room is unknown.
  EXPECT_FALSE(key.QueryValue(u"Bin", &byte, nullptr));
}

TEST_F(RegistryTest, SetReplacesTheWholeValueAndDeleteOnlyItsOwn) {
  RegKey key = AppKey();
  // The first value is 188 bytes and its replacement 4. Reading back exactly 4 bytes and the new
  // type shows that nothing of the longer value remains.
  ASSERT_TRUE(SetBytes(key, u"V", platform::REG_BINARY, std::string(188, 'x')));
  ASSERT_TRUE(SetString(key, u"Other", u"keep"));
  ASSERT_TRUE(SetString(key, u"V", u"1"));

  std::uint32_t type = 0;
  EXPECT_EQ(Query(key, u"V", &type), Utf16Bytes(u"1"));
  EXPECT_EQ(type, platform::REG_SZ);

  // No data and a length of 0 make an empty value, which exists and has a type, unlike a missing
  // one.
  ASSERT_TRUE(key.SetValue(u"V", platform::REG_BINARY, nullptr, 0));
  EXPECT_EQ(Query(key, u"V", &type), std::string());
  EXPECT_EQ(type, platform::REG_BINARY);
  // A length of 4 without data is refused before anything is changed, so the empty value set above
  // is still there.
  EXPECT_FALSE(key.SetValue(u"V", platform::REG_BINARY, nullptr, 4));
  EXPECT_EQ(Query(key, u"V"), std::string());

  EXPECT_TRUE(key.DeleteValue(u"V"));
  EXPECT_FALSE(Query(key, u"V"));
  // Deleting what is already gone reports false, so the result tells whether there was something
  // to delete.
  EXPECT_FALSE(key.DeleteValue(u"V"));
  EXPECT_EQ(Query(key, u"Other"), Utf16Bytes(u"keep"));
}

TEST_F(RegistryTest, OnlyWritableHandlesChangeValues) {
  {
    // This handle is closed at the end of the block, so the value outlives the handle that wrote
    // it and the reader below stands alone.
    RegKey key = AppKey();
    ASSERT_TRUE(SetString(key, u"A", u"a"));
  }
  auto reader = RegKey::OpenForRead(kAppKey);
  ASSERT_TRUE(reader);
  // A reading handle refuses both setting and deleting, and the value is unchanged afterwards.
  EXPECT_FALSE(SetString(*reader, u"B", u"b"));
  EXPECT_FALSE(reader->DeleteValue(u"A"));
  EXPECT_EQ(Query(*reader, u"A"), Utf16Bytes(u"a"));

  auto full = RegKey::OpenFullAccess(kAppKey);
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->DeleteValue(u"A"));
  EXPECT_TRUE(SetString(*full, u"B", u"b"));

  // Moving hands the access over: the new handle writes and the old one is refused, as is the new
  // one after its own Close.
  RegKey moved = std::move(*full);
  EXPECT_FALSE(SetString(*full, u"C", u"c"));  // the moved-from handle is closed
  EXPECT_TRUE(SetString(moved, u"C", u"c"));
  moved.Close();
  EXPECT_FALSE(SetString(moved, u"D", u"d"));
  EXPECT_FALSE(Query(moved, u"B"));
  // The reader was opened before these changes were made through other handles. It still lists
  // them, since it reads from the store and not from a copy taken when it was opened.
  EXPECT_EQ(Names(*reader), (std::vector<std::u16string>{u"B", u"C"}));
}

TEST_F(RegistryTest, EnumerationFollowsFirstCreation) {
  RegKey key = AppKey();
  for (std::u16string_view name : {u"c", u"a", u"b"}) ASSERT_TRUE(SetString(key, name, u"1"));
  // Replacing the data and even the type of a value does not move it in the list; deleting and
  // setting it again, as done for "b" below, puts it last.
  ASSERT_TRUE(SetBytes(key, u"a", platform::REG_BINARY, std::string(100, 'z')));  // keeps its place
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"c", u"a", u"b"}));

  ASSERT_TRUE(key.DeleteValue(u"b"));
  ASSERT_TRUE(SetString(key, u"b", u"1"));  // created anew: now last
  ASSERT_TRUE(key.DeleteValue(u"c"));
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"a", u"b"}));

  std::u16string name = u"untouched";
  // Two values remain at indexes 0 and 1, so index 2 is past the end. The call fails and leaves
  // the caller's string alone.
  EXPECT_FALSE(key.EnumValue(2, &name));
  EXPECT_EQ(name, u"untouched");
}

TEST_F(RegistryTest, EnumerationNeedsRoomForTheNameAndItsNul) {
  RegKey key = AppKey();
  const std::u16string longName(255, u'n');
  ASSERT_TRUE(SetString(key, u"abc", u"1"));
  ASSERT_TRUE(SetString(key, longName, u"1"));
  // This name has 256 units. The store accepts it, but with its NUL it needs 257, one more than
  // EnumValue allows for by default.
  ASSERT_TRUE(SetString(key, longName + u"n", u"1"));

  std::u16string name;
  // The room is counted in units and includes the NUL, so "abc" needs 4 and 3 is refused.
  EXPECT_FALSE(key.EnumValue(0, &name, 3));
  EXPECT_TRUE(key.EnumValue(0, &name, 4));
  EXPECT_EQ(name, u"abc");
  EXPECT_TRUE(key.EnumValue(1, &name));  // 255 units and the NUL fill the 256
  EXPECT_EQ(name, longName);
  name = u"untouched";
  EXPECT_FALSE(key.EnumValue(2, &name));
  EXPECT_EQ(name, u"untouched");
  // The same index succeeds with more room, so the failure above was about the length and not the
  // end of the list.
  EXPECT_TRUE(key.EnumValue(2, &name, 1024));
}

TEST_F(RegistryTest, ValueNamesAreReadWholeAndOnlyFromTheirStore) {
  RegKey key = AppKey();
  // Far beyond the default room of EnumValue; ValueNames has no such limit and must not stop at
  // this name or skip it.
  const std::u16string longName(2000, u'n');
  ASSERT_TRUE(SetString(key, u"a", u"1"));
  ASSERT_TRUE(SetString(key, longName, u"1"));
  ASSERT_TRUE(SetString(key, u"b", u"1"));
  EXPECT_EQ(key.ValueNames(), (std::vector<std::u16string>{u"a", longName, u"b"}));

  RegKey closed = AppKey();
  closed.Close();
  // A closed handle gives nullopt and not an empty list, so a caller can tell "could not read"
  // from "has no values".
  EXPECT_EQ(closed.ValueNames(), std::nullopt);
  Registry::Close();
  ASSERT_TRUE(Registry::Open(m_strPath));
  EXPECT_EQ(key.ValueNames(), std::nullopt);  // a handle of the store closed before
  // A new handle on the reopened store finds the three names, so the nullopt above came from the
  // old handle and not from lost data.
  EXPECT_EQ(AppKey().ValueNames()->size(), 3u);
}

TEST_F(RegistryTest, SubkeysAndOtherKeysAreNotValues) {
  RegKey key = AppKey();
  ASSERT_TRUE(SetString(key, u"Own", u"1"));
  // A subkey, a key whose name merely starts the same way and the parent key all get a value
  // called File1. Matching keys by prefix would bring one of them into the list of the
  // application's key.
  for (std::u16string_view other : {u"Software\\Mikazuki\\Tanzaku\\Recent File List",
                                    u"Software\\Mikazuki\\Tanzaku2", u"Software\\Mikazuki"}) {
    auto otherKey = RegKey::CreateOrOpen(other);
    ASSERT_TRUE(otherKey);
    ASSERT_TRUE(SetString(*otherKey, u"File1", u"/x.txt"));
  }
  EXPECT_EQ(Names(key), std::vector<std::u16string>{u"Own"});
  EXPECT_FALSE(Query(key, u"File1"));
  auto recent = RegKey::OpenForRead(u"Software\\Mikazuki\\Tanzaku\\Recent File List");
  ASSERT_TRUE(recent);
  EXPECT_EQ(Names(*recent), std::vector<std::u16string>{u"File1"});
}

TEST_F(RegistryTest, KeysIgnoreCaseAndNamesKeepIt) {
  RegKey key = AppKey();
  ASSERT_TRUE(SetString(key, u"Foo", u"upper"));
  ASSERT_TRUE(SetString(key, u"foo", u"lower"));

  // Any letter case reaches the same key, but value names are compared exactly: Foo and foo are
  // two values and FOO is neither.
  auto other = RegKey::OpenFullAccess(u"SOFTWARE\\mikazuki\\TANZAKU");
  ASSERT_TRUE(other);
  EXPECT_EQ(Query(*other, u"Foo"), Utf16Bytes(u"upper"));
  EXPECT_EQ(Query(*other, u"foo"), Utf16Bytes(u"lower"));
  EXPECT_FALSE(Query(*other, u"FOO"));
  ASSERT_TRUE(SetString(*other, u"Foo", u"again"));  // the same value, through either spelling
  EXPECT_EQ(Query(key, u"Foo"), Utf16Bytes(u"again"));
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"Foo", u"foo"}));

  Sqlite db(m_strPath);
  EXPECT_EQ(db.One("SELECT count(DISTINCT key) FROM vals"), "1");
  // The path is stored in the spelling it was created with; opening it through another spelling
  // and writing there does not change it.
  EXPECT_EQ(db.One("SELECT key FROM vals"), "HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku");
}

TEST_F(RegistryTest, NamesAreStoredAsGiven) {
  RegKey key = AppKey();
  // U+DC81 and U+DCFF stand for the single bytes 0x81 and 0xFF of a path that is not UTF-8. They
  // can be turned back into those bytes, so such names are accepted and must read back unchanged.
  const std::u16string names[] = {
      u"",  // the empty name is a value like any other
      u"/home/読者/本/月の道.txt",
      u"/books/\xDC81\xDCFF.txt",  // bytes of a path that is not UTF-8
      u"\U0001F4D6 emoji",
      u"Default",
  };
  for (const std::u16string& name : names) ASSERT_TRUE(SetString(key, name, name));
  for (const std::u16string& name : names) EXPECT_EQ(Query(key, name), Utf16Bytes(name));
  EXPECT_EQ(Names(key), std::vector<std::u16string>(std::begin(names), std::end(names)));

  // These could not be given back as they were set (the second would read back as "é").
  for (std::u16string_view name : {u"\xD800", u"\xDCC3\xDCA9"}) {
    // The lone lead surrogate stands for no byte, and DCC3 DCA9 stands for the bytes C3 A9, which
    // are the UTF-8 of é. Both are refused, and so a write under one name cannot turn up under
    // another.
    EXPECT_FALSE(SetString(key, name, u"x"));
    EXPECT_FALSE(Query(key, name));
  }
  EXPECT_FALSE(Query(key, u"é"));
  EXPECT_EQ(Names(key).size(), std::size(names));
}

TEST_F(RegistryTest, ValuesPersistAcrossReopen) {
  // This handle is kept across the closing on purpose, to show below that reopening the same file
  // does not bring it back to life.
  RegKey stale = AppKey();
  ASSERT_TRUE(SetString(stale, u"EditorCommand", u"vi +%l %f"));
  ASSERT_TRUE(
      SetBytes(stale, u"ForeColor", platform::REG_DWORD, std::string("\x10\x20\x30\x00", 4)));
  Registry::Close();
  EXPECT_FALSE(Registry::IsAvailable());
  // With no store open, even a key that exists in the file cannot be opened.
  EXPECT_FALSE(RegKey::OpenForRead(kAppKey));
  EXPECT_FALSE(Query(stale, u"EditorCommand"));

  ASSERT_TRUE(Registry::Open(m_strPath));
  // A handle belongs to the store it was opened on, even when the same file is opened again.
  EXPECT_FALSE(Query(stale, u"EditorCommand"));
  EXPECT_FALSE(SetString(stale, u"Late", u"x"));
  auto key = RegKey::OpenForRead(kAppKey);
  ASSERT_TRUE(key);
  std::uint32_t type = 0;
  EXPECT_EQ(Query(*key, u"EditorCommand", &type), Utf16Bytes(u"vi +%l %f"));
  EXPECT_EQ(type, platform::REG_SZ);
  EXPECT_EQ(Query(*key, u"ForeColor", &type), std::string("\x10\x20\x30\x00", 4));
  EXPECT_EQ(type, platform::REG_DWORD);
  // The order of creation survives the reopening, and "Late", refused through the old handle, has
  // left nothing behind.
  EXPECT_EQ(Names(*key), (std::vector<std::u16string>{u"EditorCommand", u"ForeColor"}));
}

// The table's definition without its layout.
std::string Squeeze(std::string sql) {
  // The predicate takes an unsigned char because isspace is undefined for negative values, which a
  // plain char may hold.
  std::erase_if(sql, [](unsigned char c) { return std::isspace(c); });
  return sql;
}

TEST_F(RegistryTest, SchemaAndBytesAreReadableDirectly) {
  RegKey key = AppKey();
  std::string record;
  // The bytes start with zero and run past 127, so a store that treated the record as text would
  // cut or change it.
  for (int i = 0; i < 188; ++i) record += static_cast<char>(i * 7);
  ASSERT_TRUE(SetString(key, u"BootResume", u"1"));
  // A number is stored as its four bytes in memory order, here FF FF FF 00, and not as an SQLite
  // integer.
  const std::uint32_t white = 0xFFFFFF;
  ASSERT_TRUE(key.SetValue(u"BackColor", platform::REG_DWORD, &white, sizeof white));
  ASSERT_TRUE(SetBytes(key, u"DefaultVal", platform::REG_BINARY, record));

  Sqlite db(m_strPath);
  // The definitions are a contract with other tools and with stores already written, so a change
  // to the tables has to show up here.
  EXPECT_EQ(Squeeze(db.One("SELECT sql FROM sqlite_schema WHERE name = 'keys'")),
            Squeeze("CREATE TABLE keys (path TEXT PRIMARY KEY COLLATE NOCASE)"));
  EXPECT_EQ(Squeeze(db.One("SELECT sql FROM sqlite_schema WHERE name = 'vals'")),
            Squeeze("CREATE TABLE vals (key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL, "
                    "type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (key, name))"));
  EXPECT_EQ(db.One("SELECT group_concat(name) FROM sqlite_schema WHERE type = 'table'"),
            "keys,vals");
  EXPECT_EQ(db.One("PRAGMA user_version"), "1");
  // WAL mode is recorded in the file itself, so a separate connection sees it too.
  EXPECT_EQ(db.One("PRAGMA journal_mode"), "wal");

  // Sorting by rowid gives the order in which the values were created. The type column holds the
  // registry's type numbers, 1 for the string, 4 for the number and 3 for the binary record, and
  // the data is a blob in all three.
  const std::vector<std::vector<std::string>> expected = {
      {"HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku", "BootResume", "1",
       std::string("1\0\0\0", 4), "blob"},
      {"HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku", "BackColor", "4",
       std::string("\xFF\xFF\xFF\x00", 4), "blob"},
      {"HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku", "DefaultVal", "3", record, "blob"},
  };
  EXPECT_EQ(db.Rows("SELECT key, name, type, data, typeof(data) FROM vals ORDER BY rowid"),
            expected);
  // The column's own collation ignores case, so a tool that queries the file directly finds the
  // key in any spelling.
  EXPECT_EQ(db.One("SELECT count(*) FROM keys WHERE path = "
                   "'hkey_current_user\\software\\MIKAZUKI\\tanzaku'"),
            "1");
}

// Returns the permission bits without the file type. A path that cannot be read gives 0, which
// matches none of the expected modes, so a missing file fails the check.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(RegistryFiles, NewFoldersAndFilesAreTheOwnersWhateverTheUmask) {
  // A umask of 0 takes nothing away, so the modes must be asked for explicitly. One of 0277 would
  // turn 0700 into 0500 and 0600 into 0400, so the modes must also be set after creation for the
  // store to stay writable.
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
    SCOPED_TRACE(mask);
    testsupport::TempDir dir;
    const fs::path existing = dir.File("home");
    // The mode is set by hand because create_directory is itself subject to the umask.
    ASSERT_TRUE(fs::create_directory(existing));
    ::chmod(existing.c_str(), 0755);
    const fs::path file = existing / "config" / "tanzaku" / "registry.sqlite3";

    // The umask belongs to the whole process. It is put back before the first assertion, since a
    // failing ASSERT leaves the test at once and would leave the mask changed for later tests.
    const mode_t old = ::umask(mask);
    const bool opened = Registry::Open(file.string());
    bool written = false;
    if (auto key = RegKey::CreateOrOpen(kAppKey)) written = SetString(*key, u"Overlap", u"0");
    ::umask(old);

    ASSERT_TRUE(opened);
    EXPECT_TRUE(written);
    EXPECT_EQ(ModeOf(existing), 0755u);  // folders already there are not changed
    EXPECT_EQ(ModeOf(existing / "config"), 0700u);
    EXPECT_EQ(ModeOf(existing / "config" / "tanzaku"), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // The side files exist while the store is open, so their modes are checked before it is
    // closed.
    EXPECT_EQ(ModeOf(file.string() + "-wal"), 0600u);
    EXPECT_EQ(ModeOf(file.string() + "-shm"), 0600u);
    Registry::Close();
  }
}

TEST(RegistryFiles, EmptyFileBecomesAStore) {
  testsupport::TempDir dir;
  const fs::path file = dir.File("registry.sqlite3");
  // SQLite takes a file of zero bytes for a new, empty database, so this is not a damaged store
  // and the tables can be made in it.
  testsupport::WriteBytes(file, "");
  ASSERT_TRUE(Registry::Open(file.string()));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key);
  EXPECT_TRUE(SetString(*key, u"AntiAlias", u"1"));
  Registry::Close();
}

// Collects the warnings meant for the user while it lives.
class Warnings {
 public:
  // The handler keeps a pointer to this object, so the object cannot be copied and takes the
  // handler away again when it is destroyed.
  Warnings() {
    Registry::SetWarningHandler([this](std::u16string_view text) { m_texts.emplace_back(text); });
  }
  ~Warnings() { Registry::SetWarningHandler(nullptr); }
  Warnings(const Warnings&) = delete;
  Warnings& operator=(const Warnings&) = delete;
  // Hands over what was collected and starts again from an empty list, so a second call returns
  // just what has arrived since.
  std::vector<std::u16string> Take() { return std::exchange(m_texts, {}); }

 private:
  std::vector<std::u16string> m_texts;
};

// Widens the path byte by byte, which is right for ASCII paths such as the temporary ones used
// here.
bool Mentions(const std::u16string& text, const fs::path& file) {
  const std::string path = file.string();
  return text.find(std::u16string(path.begin(), path.end())) != std::u16string::npos;
}

// A store of our schema holding a few values, closed.
void MakeStore(const fs::path& file) {
  ASSERT_TRUE(Registry::Open(file.string()));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key);
  // Later tests read these names back and change BootResume, so the names and the value "1" are
  // relied on elsewhere.
  for (std::u16string_view name : {u"/books/a.txt", u"/books/b.txt", u"BootResume"})
    ASSERT_TRUE(SetString(*key, name, u"1"));
  // Closing the last connection moves everything from the -wal into the main file, so tests can
  // read, cut or damage that one file.
  Registry::Close();
}

// The store must be unavailable, say so in one line naming the file and in one warning for the
// window, stay silent afterwards, and leave the file as it was.
void ExpectUnavailable(const fs::path& file, const std::string& detail) {
  // Just a regular file is read for the comparison; reading the FIFO that one caller passes would
  // block.
  const bool existed = fs::is_regular_file(file);
  const std::string before = existed ? testsupport::ReadBytes(file) : std::string();

  testing::internal::CaptureStderr();
  const bool opened = Registry::Open(file.string());
  const std::string firstLine = testing::internal::GetCapturedStderr();
  Warnings warnings;  // told what was found before it listened
  // A second capture separates what the opening prints from what later calls print. The first must
  // be one line and the second nothing.
  testing::internal::CaptureStderr();
  const bool available = Registry::IsAvailable();
  const bool created = RegKey::CreateOrOpen(kAppKey).has_value();
  const bool read = RegKey::OpenForRead(kAppKey).has_value();
  const std::string later = testing::internal::GetCapturedStderr();
  // The store is closed before the warnings are taken, so a message given on closing would also
  // count against the limit of one.
  Registry::Close();
  const std::vector<std::u16string> told = warnings.Take();

  EXPECT_FALSE(opened);
  EXPECT_FALSE(available);
  EXPECT_FALSE(created);
  EXPECT_FALSE(read);
  EXPECT_EQ(LineCount(firstLine), 1u) << firstLine;
  EXPECT_NE(firstLine.find(file.string()), std::string::npos) << firstLine;
  // The wording of the cause shows that the store was refused for the expected reason and not for
  // some other failure.
  EXPECT_NE(firstLine.find(detail), std::string::npos) << firstLine;
  EXPECT_EQ(later, "");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(Mentions(told[0], file)) << platform::Utf16ToUtf8(told[0]);
  EXPECT_NE(platform::Utf16ToUtf8(told[0]).find("default settings"), std::string::npos);
  EXPECT_EQ(fs::is_regular_file(file), existed);
  if (existed) {
    // The comparison is wrapped in EXPECT_TRUE so that a failure does not print the bytes of both
    // files.
    EXPECT_TRUE(testsupport::ReadBytes(file) == before) << "the file was changed";
  }
}

TEST(RegistryBadStore, CorruptFileIsLeftAsItWas) {
  testsupport::TempDir dir;
  const fs::path file = dir.File("registry.sqlite3");
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(20240601);
  std::string noise;
  for (int i = 0; i < 65536; ++i) noise += static_cast<char>(random());
  testsupport::WriteBytes(file, noise);

  ExpectUnavailable(file, "file is not a database");
  // Every opened store reports for itself.
  ExpectUnavailable(file, "file is not a database");
  EXPECT_TRUE(testsupport::ReadBytes(file) == noise);
}

TEST(RegistryBadStore, StoreCutInHalfIsLeftAsItWas) {
  testsupport::TempDir dir;
  const fs::path file = dir.File("registry.sqlite3");
  MakeStore(file);
  {
    // Values enough for pages past the schema's, so that the cut takes some.
    ASSERT_TRUE(Registry::Open(file.string()));
    auto key = RegKey::CreateOrOpen(kAppKey);
    ASSERT_TRUE(key);
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(SetString(*key, u"/books/" + platform::Utf8ToUtf16(std::to_string(i)), u"x"));
    Registry::Close();
  }
  // The store has just been closed, so the file holds all the values and there is no side file
  // from which the missing half could be recovered.
  std::string bytes = testsupport::ReadBytes(file);
  bytes.resize(bytes.size() / 2);
  testsupport::WriteBytes(file, bytes);
  // The first page is still there, so SQLite recognises the file and finds pages missing. That is
  // a different cause from the noise above, which is no database at all.
  ExpectUnavailable(file, "malformed");
}

TEST(RegistryBadStore, DatabasesOfOtherSchemasAreRefusedUntouched) {
  struct Case {
    const char* label;
    const char* sql;
    const char* detail;
  };
  // The user_version gives a newer schema away, and tables without a known version a foreign one.
  // The last three claim version 1 but lack a table, have a view in its place, or lack the primary
  // key that an ON CONFLICT clause needs, so the version number alone must not be believed.
  const Case cases[] = {
      {"newer", "CREATE TABLE keys (path TEXT); PRAGMA user_version = 2;", "version 2"},
      {"foreign", "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine');",
       "another program"},
      {"version 1 without vals",
       "CREATE TABLE keys (path TEXT PRIMARY KEY); PRAGMA user_version = 1;",
       "no such table: vals"},
      {"a view in place of vals",
       "CREATE TABLE keys (path TEXT PRIMARY KEY COLLATE NOCASE);"
       "CREATE TABLE t (key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY (key, name));"
       "CREATE VIEW vals AS SELECT * FROM t; PRAGMA user_version = 1;",
       "view"},
      {"vals without its key",
       "CREATE TABLE keys (path TEXT PRIMARY KEY COLLATE NOCASE);"
       "CREATE TABLE vals (key TEXT, name TEXT, type INTEGER, data BLOB);"
       "PRAGMA user_version = 1;",
       "ON CONFLICT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::TempDir dir;
    const fs::path file = dir.File("registry.sqlite3");
    {
      // The connection is closed at the end of this block, so the file is complete and unlocked
      // when the store is opened on it.
      Sqlite db(file.string(), true);
      db.Exec(c.sql);
    }
    ExpectUnavailable(file, c.detail);
  }
}

TEST(RegistryBadStore, DamagedStoreIsUnusableUntouchedAndToldOnce) {
  // The full definition of the table, put back after the tampering so that the schema looks right
  // and just the contents disagree.
  const std::string valsSql =
      "CREATE TABLE vals  (key  TEXT NOT NULL COLLATE NOCASE,"
      "                    name TEXT NOT NULL,"
      "                    type INTEGER NOT NULL,"
      "                    data BLOB NOT NULL,"
      "                    PRIMARY KEY (key, name))";
  struct Case {
    const char* label;
    // Takes a closed, good store and leaves it closed but damaged.
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"a row missing from the unique index",
       [&](const fs::path& file) {
         // The index is hidden while a row goes in, then comes back without it.
         std::string root;
         {
           Sqlite db(file.string(), true);
           // The number of the index's first page is noted so that the same index can be attached
           // again later. The name is the one SQLite gives to the index behind the primary key.
           root =
               db.One("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_vals_1'");
           // With writable_schema on, the schema table can be edited like any other. The
           // definition loses its primary key together with the index, since SQLite would
           // otherwise expect the index to be there.
           db.Exec(
               "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_schema SET sql = 'CREATE TABLE vals (key TEXT NOT NULL COLLATE"
               " NOCASE, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL)'"
               " WHERE name = 'vals';"
               "DELETE FROM sqlite_schema WHERE name = 'sqlite_autoindex_vals_1';");
         }
         {
           // A new connection reads the edited schema, so this insert knows of no index and adds
           // the row to the table alone.
           Sqlite db(file.string(), true);
           db.Exec("INSERT INTO vals VALUES ('HKEY_CURRENT_USER\\Software', 'x', 4, x'01');");
         }
         // The third connection restores the definition and the index entry with its old page. The
         // table now has one row more than the index, which a check of the schema alone would not
         // notice.
         Sqlite db(file.string(), true);
         db.Exec(
             "PRAGMA writable_schema = ON;"
             "UPDATE sqlite_schema SET sql = '" +
             valsSql +
             "' WHERE name = 'vals';"
             "INSERT INTO sqlite_schema VALUES "
             "('index', 'sqlite_autoindex_vals_1', 'vals', " +
             root + ", NULL);");
       }},
      {"an index page overwritten",
       [](const fs::path& file) {
         std::string root;
         std::string pageSize;
         {
           Sqlite db(file.string(), true);  // writable: its close removes the WAL file
           root =
               db.One("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_vals_1'");
           pageSize = db.One("PRAGMA page_size");
         }
         std::string bytes = testsupport::ReadBytes(file);
         const std::size_t size = std::stoul(pageSize);
         // Page numbers start at 1, so page 5 with a size of 4096 begins at (5 - 1) * 4096 =
         // 16384.
         const std::size_t start = (std::stoul(root) - 1) * size;
         ASSERT_LE(start + size, bytes.size());
         std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), size, '\xA5');
         testsupport::WriteBytes(file, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::TempDir dir;
    const fs::path file = dir.File("registry.sqlite3");
    MakeStore(file);
    c.damage(file);
    // A -wal left behind could supply good copies of the damaged pages when the store is opened,
    // and the damage would go unnoticed.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));

    ExpectUnavailable(file, "damaged");
    // The warning found before the application listens reaches it once it does, once.
    ASSERT_FALSE(Registry::Open(file.string()));
    {
      Warnings warnings;
      // The store was opened before this handler existed, so the warning must have been held back
      // and delivered when the handler was set.
      const std::vector<std::u16string> told = warnings.Take();
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(Mentions(told[0], file)) << platform::Utf16ToUtf8(told[0]);
      EXPECT_FALSE(RegKey::CreateOrOpen(kAppKey));
    }
    // A second handler gets nothing, although the same failed store is still the current one.
    Warnings later;
    EXPECT_EQ(later.Take().size(), 0u);
    Registry::Close();
  }
}

TEST(RegistryBadStore, FolderOrFileThatCannotBeMade) {
  testsupport::TempDir dir;
  // An ordinary file where a folder is needed makes the creation of the path fail, with the cause
  // reported by the system.
  testsupport::WriteBytes(dir.File("plain"), "not a folder");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_TRUE(fs::create_directory(dir.File("folder")));

  ExpectUnavailable(dir.File("plain") / "tanzaku" / "registry.sqlite3", "Not a directory");
  ExpectUnavailable(dir.File("plain") / "registry.sqlite3", "Not a directory");
  ExpectUnavailable(dir.File("folder"), "not a regular file");
  ExpectUnavailable(dir.File("fifo"), "not a regular file");  // and does not block on it
  EXPECT_FALSE(fs::exists(dir.File("plain") / "tanzaku"));
  testing::internal::CaptureStderr();
  // An empty path is refused too, with one line, instead of opening something temporary: SQLite
  // takes an empty name for a private temporary database.
  EXPECT_FALSE(Registry::Open(""));
  EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1u);
}

// Holds how the child ended and what it printed. The exit code is the value the body returned, or
// 128 plus the signal number if a signal ended it.
struct ChildResult {
  int nExit = -1;
  std::string strStderr;
};

// Runs `body` in a child process that has no right to write where its user may not (root's
// privileges are given up first), with its standard error collected. nullopt when the
// privileges cannot be given up.
std::optional<ChildResult> RunUnprivileged(const std::function<int()>& body) {
  // Reserved for a child that could not change its user, so a body passed to this function must
  // not return it.
  constexpr int kCannotDrop = 125;
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  // Output still in the buffers would be copied into the child and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  // The child leaves through _exit, so it does not run the exit handlers of the test program it
  // was copied from or go on with its remaining tests.
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDERR_FILENO);
    // The order matters: groups and group id go first, because after setuid the process no longer
    // has the right to change them. Nothing is given up when the tests do not run as root.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(kCannotDrop);
    ::_exit(body());
  }
  ::close(fds[1]);
  ChildResult result;
  char buffer[4096];
  // Reading ends when the last writing end is closed, which is why the parent has closed its own
  // copy. The pipe is emptied before waiting for the child, as a child blocked on a full pipe
  // would never finish.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    result.strStderr.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by signal 11 is reported as 139, which keeps a crash apart from the small codes
  // the bodies return.
  result.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (result.nExit == kCannotDrop) return std::nullopt;
  return result;
}

// The last value set goes to the -wal and stays there: the close does not checkpoint.
void SetLeavingItInTheWal(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Without this setting the last connection would, on closing, copy the -wal into the main file
  // and delete it, and the test would have nothing waiting there.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Writes a string value as the digits of an SQL blob literal. The terminator is included, so "1"
// gives 31000000.
std::string Hex(std::u16string_view text) {
  std::string hex;
  for (const unsigned char c : Utf16Bytes(text)) {
    constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
  }
  return hex;
}

// The names in the folder, with each file's bytes.
std::vector<std::pair<std::string, std::string>> FolderContents(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const auto& entry : fs::directory_iterator(folder))
    contents.emplace_back(entry.path().string(), testsupport::ReadBytes(entry.path()));
  // The order in which a folder is listed is not defined, so the entries are sorted before two
  // listings are compared.
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST(RegistryBadStore, StoreThatCannotBeWrittenIsReadAndLeftAsItWas) {
  struct Case {
    const char* label;
    mode_t fileMode;
    mode_t folderMode;
    bool walContent;  // the last value waits in the -wal, beside its -shm
  };
  // Writing needs both the file and its folder to be writable, because SQLite makes its side files
  // next to the store. The cases take away one, the other or both.
  const Case cases[] = {
      {"writable file in a read-only folder", 0644, 0555, false},
      {"read-only file in a read-only folder", 0444, 0555, false},
      {"read-only file in a writable folder", 0444, 0777, false},
      {"a value in the -wal, in a read-only folder", 0644, 0555, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The temporary folder is opened to others below, since the child may run as a different user
    // and must still be able to reach the store.
    testsupport::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const fs::path folder = dir.File("tanzaku");
    const fs::path file = folder / "registry.sqlite3";
    MakeStore(file);
    if (c.walContent) {
      SetLeavingItInTheWal(
          file, "UPDATE vals SET data = x'" + Hex(u"wal") + "' WHERE name = 'BootResume'");
      ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
      // The child has to read the side files as well, or the waiting value would be out of its
      // reach.
      for (const char* side : {"-wal", "-shm"}) ::chmod((file.string() + side).c_str(), 0644);
    }
    // Confirms the starting point: a -wal exists just in the case that asks for one.
    ASSERT_EQ(fs::exists(file.string() + "-wal"), c.walContent);
    ::chmod(file.c_str(), c.fileMode);
    ::chmod(folder.c_str(), c.folderMode);
    // Taken after the preparations, so a difference at the end can come only from opening the
    // store.
    const auto contentsBefore = FolderContents(folder);

    // Each check returns its own number, so the exit code tells which step failed in the child,
    // where test assertions would not reach the parent's results.
    const auto child = RunUnprivileged([&] {
      Warnings warnings;
      if (!Registry::Open(file.string()) || !Registry::IsAvailable()) return 1;
      // Everything stored is read, the value waiting in the -wal too.
      const auto key = RegKey::OpenForRead(kAppKey);
      if (!key || Query(*key, u"/books/a.txt") != Utf16Bytes(u"1")) return 2;
      if (Query(*key, u"BootResume") != Utf16Bytes(c.walContent ? u"wal" : u"1")) return 3;
      // Nothing is written, and the failing writes say no more.
      auto writable = RegKey::OpenFullAccess(kAppKey);
      // Opening for full access still succeeds on a store that cannot be written. The refusal
      // comes with the write, so callers must look at the result of setting a value.
      if (!writable || SetString(*writable, u"BootResume", u"0")) return 4;
      if (RegKey::CreateOrOpen(u"Software\\Other")) return 5;
      // Read again after the failed write, to show that the refused "0" is not served from memory.
      if (Query(*key, u"BootResume") != Utf16Bytes(c.walContent ? u"wal" : u"1")) return 6;
      const std::vector<std::u16string> told = warnings.Take();
      // One warning covers the opening and both failed writes.
      if (told.size() != 1 || !Mentions(told[0], file)) return 7;
      if (platform::Utf16ToUtf8(told[0]).find("not kept") == std::string::npos) return 8;
      Registry::Close();
      return 0;
    });
    // If the tests run as root and cannot change user, the permissions would not hold anything
    // back, so the test is skipped.
    if (!child) GTEST_SKIP() << "cannot give up root's privileges here";
    EXPECT_EQ(child->nExit, 0) << child->strStderr;
    EXPECT_EQ(LineCount(child->strStderr), 1u) << child->strStderr;
    EXPECT_NE(child->strStderr.find(file.string()), std::string::npos) << child->strStderr;
    // No side file made, none changed, the file as it was.
    EXPECT_TRUE(FolderContents(folder) == contentsBefore);
  }
}

TEST(RegistryBadStore, NoFileInAReadOnlyFolderIsUnavailable) {
  testsupport::TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  const fs::path folder = dir.File("tanzaku");
  ASSERT_TRUE(fs::create_directory(folder));
  ::chmod(folder.c_str(), 0555);
  const auto child = RunUnprivileged([&] {
    Warnings warnings;
    // Unlike an existing store in such a folder, there is nothing to read here, so the store is
    // unavailable and not merely read-only.
    if (Registry::Open((folder / "registry.sqlite3").string()) || Registry::IsAvailable()) return 1;
    if (RegKey::CreateOrOpen(kAppKey) || RegKey::OpenForRead(kAppKey)) return 2;
    return warnings.Take().size() == 1 ? 0 : 3;
  });
  if (!child) GTEST_SKIP() << "cannot give up root's privileges here";
  EXPECT_EQ(child->nExit, 0);
  EXPECT_EQ(LineCount(child->strStderr), 1u) << child->strStderr;
  // No folder entry may be left from the attempt, such as an empty database or a side file.
  EXPECT_TRUE(fs::is_empty(folder));
}

// Keeps every later write of this process below `limit` bytes of file size while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    m_pOldHandler = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the test
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit lowered = m_old;
    // Just the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    lowered.rlim_cur = limit;
    m_bSet = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // The limit goes back up before the signal handler is restored, so no write in between can meet
  // the low limit with a signal that kills the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_pOldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool IsSet() const { return m_bSet; }

 private:
  rlimit m_old{};
  sighandler_t m_pOldHandler = SIG_DFL;
  bool m_bSet = false;
};

TEST(RegistryBadStore, StoreOnAFullDiskIsReadAndLeftAsItWas) {
  testsupport::TempDir dir;
  const fs::path file = dir.File("registry.sqlite3");
  MakeStore(file);
  const std::string before = testsupport::ReadBytes(file);

  Warnings warnings;
  testing::internal::CaptureStderr();
  bool opened = false;
  std::optional<std::string> read;
  // Starts as true so that the test fails if the key cannot be opened and the write is never
  // tried.
  bool written = true;
  {
    // Room for this test's own lines, none for the -shm a WAL reader needs.
    FileSizeLimit limit(4096);
    // The limit applies to the whole process. It is confined to this block, and leaving the test
    // here destroys the object and restores it.
    if (!limit.IsSet()) GTEST_SKIP() << "no file size limit here";
    opened = Registry::Open(file.string());
    if (auto key = RegKey::OpenFullAccess(kAppKey)) {
      read = Query(*key, u"BootResume");
      written = SetString(*key, u"BootResume", u"0");
    }
    Registry::Close();
  }
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(opened);
  // The value can still be read although the side files could not be made, so a full disk costs
  // the user the changes but not the settings already stored.
  EXPECT_EQ(read, Utf16Bytes(u"1"));
  EXPECT_FALSE(written);
  EXPECT_EQ(LineCount(errors), 1u) << errors;
  const std::vector<std::u16string> told = warnings.Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(platform::Utf16ToUtf8(told[0]).find("not kept"), std::string::npos);
  EXPECT_TRUE(testsupport::ReadBytes(file) == before);
  // With room again the store is written as before.
  ASSERT_TRUE(Registry::Open(file.string()));
  auto key = RegKey::OpenFullAccess(kAppKey);
  ASSERT_TRUE(key);
  // The earlier failure is not remembered past the closing: once opened again, the store accepts
  // writes.
  EXPECT_TRUE(SetString(*key, u"BootResume", u"0"));
  Registry::Close();
}

TEST_F(RegistryTest, FailedWriteIsReportedOnceAndKeepsTheOldValue) {
  RegKey key = AppKey();
  ASSERT_TRUE(SetString(key, u"ResumeFile", u"/old.txt"));
  // The limit is measured from the largest of the three files, because it applies to each file
  // separately and the one that will grow is not known here.
  std::uintmax_t largest = 0;
  for (const char* suffix : {"", "-wal", "-shm"})
    largest = std::max(largest, fs::file_size(m_strPath + suffix));
  const std::string big(1 << 20, 'b');

  testing::internal::CaptureStderr();
  // Both start as true, so a write that was not tried shows up as a failure below.
  bool firstSet = true;
  bool secondSet = true;
  {
    // Leaves room for 16 KiB beyond the largest file, far less than the 1 MiB value, so the write
    // starts but cannot be completed.
    FileSizeLimit limit(largest + 16384);
    if (limit.IsSet()) {
      firstSet = SetBytes(key, u"ResumeFile", platform::REG_BINARY, big);
      secondSet = SetBytes(key, u"Another", platform::REG_BINARY, big);
    }
  }
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(firstSet);
  EXPECT_FALSE(secondSet);
  // Two writes failed but one line was printed, so a full disk does not fill the log with the same
  // message.
  EXPECT_EQ(LineCount(errors), 1u) << errors;
  EXPECT_NE(errors.find(m_strPath), std::string::npos) << errors;
  std::uint32_t type = 0;
  // The failed replacement is undone as a whole: the old text and its old type are both still
  // there.
  EXPECT_EQ(Query(key, u"ResumeFile", &type), Utf16Bytes(u"/old.txt"));
  EXPECT_EQ(type, platform::REG_SZ);
  EXPECT_FALSE(Query(key, u"Another"));
  // Once there is room again the store goes on.
  EXPECT_TRUE(SetString(key, u"ResumeFile", u"/new.txt"));
  EXPECT_EQ(Query(key, u"ResumeFile"), Utf16Bytes(u"/new.txt"));
  EXPECT_EQ(Names(key), std::vector<std::u16string>{u"ResumeFile"});
}

// Sets a variable, or removes it when the value is null, and puts the former state back when
// destroyed.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : m_strName(name) {
    // The old value is copied at once, because setenv may make the pointer from getenv invalid.
    // The optional keeps "was not set" apart from "was empty", so the right one is restored.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentVariable() {
    if (m_old)
      ::setenv(m_strName.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_strName.c_str());
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string m_strName;
  std::optional<std::string> m_old;
};

TEST(RegistryPath, DefaultPathFollowsTheEnvironment) {
  // The home folder from the user database is what the last case expects when HOME is not set.
  const passwd* user = ::getpwuid(::getuid());
  const std::string userHome = user && user->pw_dir ? user->pw_dir : "";
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // The variables are tried in this order: TANZAKU_REGISTRY gives the file itself, XDG_CONFIG_HOME
  // a folder, and HOME a folder to which .config is added. An empty variable counts as unset, a
  // relative XDG_CONFIG_HOME is passed over, and a trailing slash is not doubled.
  const Case cases[] = {
      {"/r/reg.db", "/x", "/h", "/r/reg.db"},
      {"", "/x", "/h", "/x/tanzaku/registry.sqlite3"},
      {nullptr, "/x/", "/h", "/x/tanzaku/registry.sqlite3"},
      {nullptr, nullptr, "/h", "/h/.config/tanzaku/registry.sqlite3"},
      {nullptr, "", "/h", "/h/.config/tanzaku/registry.sqlite3"},
      {nullptr, "relative", "/h", "/h/.config/tanzaku/registry.sqlite3"},
      {nullptr, nullptr, nullptr, userHome + "/.config/tanzaku/registry.sqlite3"},
  };
  for (const Case& c : cases) {
    // All three variables are fixed for each case, so the environment of the person running the
    // tests has no influence.
    EnvironmentVariable registry("TANZAKU_REGISTRY", c.registry);
    EnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdg);
    EnvironmentVariable home("HOME", c.home);
    EXPECT_EQ(Registry::DefaultPath(), c.expected)
        << (c.registry ? c.registry : "-") << " " << (c.xdg ? c.xdg : "-") << " "
        << (c.home ? c.home : "-");
  }
}

TEST(RegistryPath, EverySpellingOfOneFileIsOnePath) {
  testsupport::TempDir dir;
  // The temporary folder may itself be reached through a link, and the expected path has to be
  // free of links to match.
  const fs::path base = fs::canonical(dir.Path());
  fs::create_directories(base / "a" / "b");
  // The link leads from the base to a/b, so link/.. is the folder a when the file system follows
  // it, but the base itself when the text is merely shortened. The two readings give different
  // files.
  fs::create_directory_symlink(base / "a" / "b", base / "link");
  // The current folder belongs to the whole process, so it is put back after the loop.
  const fs::path old = fs::current_path();
  fs::current_path(base / "a");
  const std::string expected = (base / "a" / "registry.sqlite3").string();
  // The first spelling names a file that does not exist yet.
  const std::string spellings[] = {"registry.sqlite3", "./b/../registry.sqlite3",
                                   "../link/../registry.sqlite3",
                                   (base / "link" / ".." / "registry.sqlite3").string()};
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_TRUE(Registry::Open(spelling));
    EXPECT_EQ(Registry::Path(), expected);
    Registry::Close();
  }
  fs::current_path(old);
  // A path shortened as text would have created the store here, in the base folder.
  EXPECT_FALSE(fs::exists(base / "registry.sqlite3"));
}

TEST(RegistryLocked, WritesWaitOnceAndAreKeptUntilTheLockGoes) {
  testsupport::TempDir dir;
  const std::string file = dir.File("registry.sqlite3").string();
  constexpr std::u16string_view kRecent = u"Software\\Mikazuki\\Tanzaku\\Recent File List";
  ASSERT_TRUE(Registry::Open(file));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(SetString(*key, u"Kept", u"old"));
  ASSERT_TRUE(SetString(*key, u"Gone", u"1"));

  Warnings warnings;
  testing::internal::CaptureStderr();
  Sqlite other(file, true);
  // Takes SQLite's write lock without changing anything. In WAL mode readers are not held up by
  // it, so just the writes of the store under test are affected.
  other.Exec("BEGIN IMMEDIATE");
  EXPECT_TRUE(SetString(*key, u"Kept", u"new"));  // the one write that waits
  EXPECT_TRUE(SetString(*key, u"Added", u"1"));
  // Set twice while locked: the second value has to replace the first, and the name must still
  // appear once in the list.
  EXPECT_TRUE(SetString(*key, u"Added", u"2"));
  EXPECT_TRUE(key->DeleteValue(u"Gone"));
  // The answer is right even while writes are kept: this value is neither in the store nor among
  // the kept changes.
  EXPECT_FALSE(key->DeleteValue(u"Never"));
  auto recent = RegKey::CreateOrOpen(kRecent);
  ASSERT_TRUE(recent);
  EXPECT_TRUE(SetString(*recent, u"File1", u"/a.txt"));
  // Reads see the kept writes.
  EXPECT_EQ(Query(*key, u"Kept"), Utf16Bytes(u"new"));
  EXPECT_EQ(Query(*key, u"Added"), Utf16Bytes(u"2"));
  EXPECT_FALSE(Query(*key, u"Gone"));
  // The list joins the file and the kept changes: the deleted value is gone although its row is
  // still in the file, and the new one follows the old.
  EXPECT_EQ(Names(*key), (std::vector<std::u16string>{u"Kept", u"Added"}));
  // A key that exists just among the kept changes is found without regard to case, like one in the
  // file.
  EXPECT_TRUE(RegKey::OpenForRead(u"Software\\Mikazuki\\TANZAKU\\recent file list"));
  other.Exec("COMMIT");
  // The next write takes the kept ones with it, before itself.
  EXPECT_TRUE(SetString(*key, u"Later", u"1"));
  // Read through the other connection, so this is what the file holds. The order shows that the
  // kept changes went in before the write that carried them along.
  EXPECT_EQ(other.One("SELECT group_concat(name) FROM (SELECT name FROM vals WHERE key = "
                      "'HKEY_CURRENT_USER\\Software\\Mikazuki\\Tanzaku' ORDER BY rowid)"),
            "Kept,Added,Later");
  EXPECT_EQ(other.One("SELECT count(*) FROM keys WHERE path LIKE '%Recent File List'"), "1");
  const std::string errors = testing::internal::GetCapturedStderr();
  // Six writes were made under the lock, yet the user is told of it once on standard error and
  // once by a warning.
  EXPECT_EQ(LineCount(errors), 1u) << errors;
  EXPECT_NE(errors.find(file), std::string::npos) << errors;
  const std::vector<std::u16string> told = warnings.Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(Mentions(told[0], file));

  Registry::Close();
  // Opening again drops whatever was held in memory, so the checks below read the file alone.
  ASSERT_TRUE(Registry::Open(file));
  const auto reread = RegKey::OpenForRead(kAppKey);
  ASSERT_TRUE(reread);
  EXPECT_EQ(Names(*reread), (std::vector<std::u16string>{u"Kept", u"Added", u"Later"}));
  EXPECT_EQ(Query(*reread, u"Kept"), Utf16Bytes(u"new"));
  EXPECT_EQ(Query(*reread, u"Added"), Utf16Bytes(u"2"));
  const auto rereadRecent = RegKey::OpenForRead(kRecent);
  ASSERT_TRUE(rereadRecent);
  EXPECT_EQ(Query(*rereadRecent, u"File1"), Utf16Bytes(u"/a.txt"));
  Registry::Close();
}

TEST(RegistryLocked, KeptWritesGoInWhenAskedOnceTheLockGoesAndAGroupStaysWhole) {
  testsupport::TempDir dir;
  const std::string file = dir.File("registry.sqlite3").string();
  ASSERT_TRUE(Registry::Open(file));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key && SetString(*key, u"A", u"old"));

  testing::internal::CaptureStderr();
  Sqlite other(file, true);
  other.Exec("BEGIN IMMEDIATE");
  EXPECT_TRUE(SetString(*key, u"A", u"new"));
  // The lock is still held, so the attempt reports false and the change stays kept.
  EXPECT_FALSE(Registry::WriteKept());
  {
    // A group begun while writes are kept keeps its own with them until it ends, even when the
    // lock goes in between.
    platform::RegGroup group;
    EXPECT_TRUE(SetString(*key, u"B", u"1"));
    other.Exec("COMMIT");
    EXPECT_TRUE(SetString(*key, u"C", u"1"));
    // False again, although the lock has gone: the group is still open, and writing now would
    // split it.
    EXPECT_FALSE(Registry::WriteKept());
    // The one row is the old A. Neither B nor C has reached the file, not even C, which was set
    // after the lock went.
    EXPECT_EQ(other.One("SELECT count(*) FROM vals"), "1");
  }
  // The end of the block closed the group, so the changes go in now, in the order in which they
  // were made.
  EXPECT_TRUE(Registry::WriteKept());
  EXPECT_EQ(other.One("SELECT group_concat(name) FROM (SELECT name FROM vals ORDER BY rowid)"),
            "A,B,C");
  EXPECT_EQ(other.One("SELECT data FROM vals WHERE name = 'A'"), Utf16Bytes(u"new"));
  // With nothing kept the answer is true, so the result means "nothing is waiting" and not
  // "something was written".
  EXPECT_TRUE(Registry::WriteKept());  // nothing left
  Registry::Close();
  EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1u);
}

TEST(RegistryLocked, AStoreStillLockedBeforeClosingIsToldAndCloseTriesOnceMore) {
  testsupport::TempDir dir;
  const std::string file = dir.File("registry.sqlite3").string();
  ASSERT_TRUE(Registry::Open(file));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key && SetString(*key, u"A", u"old"));

  testing::internal::CaptureStderr();
  Sqlite other(file, true);
  other.Exec("BEGIN IMMEDIATE");
  std::vector<std::u16string> told;
  // The user closes the other program while the message is up.
  Registry::SetWarningHandler([&](std::u16string_view text) {
    told.emplace_back(text);
    // Releases the lock from inside the handler, while the store is still in the middle of giving
    // the message.
    if (text.find(u"still locked") != std::u16string_view::npos) other.Exec("COMMIT");
  });
  // This write meets the lock and causes the first of the two warnings; the second comes from the
  // call before closing.
  EXPECT_TRUE(SetString(*key, u"A", u"new"));
  Registry::WriteKeptBeforeClosing();
  Registry::SetWarningHandler(nullptr);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(Mentions(told[1], file)) << platform::Utf16ToUtf8(told[1]);
  EXPECT_NE(told[1].find(u"still locked"), std::u16string::npos);
  // The value in the file is still the old one although the lock went during the message, so the
  // last attempt is left to Close.
  EXPECT_EQ(other.One("SELECT data FROM vals WHERE name = 'A'"), Utf16Bytes(u"old"));
  Registry::Close();
  EXPECT_EQ(LineCount(testing::internal::GetCapturedStderr()), 1u);
  EXPECT_EQ(other.One("SELECT data FROM vals WHERE name = 'A'"), Utf16Bytes(u"new"));
}

TEST(RegistryLocked, KeptWritesThatCannotBeWrittenAtTheEndAreReportedAndLeaveTheStore) {
  testsupport::TempDir dir;
  const std::string file = dir.File("registry.sqlite3").string();
  ASSERT_TRUE(Registry::Open(file));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key && SetString(*key, u"Kept", u"old"));

  testing::internal::CaptureStderr();
  Sqlite other(file, true);
  other.Exec("BEGIN IMMEDIATE");
  EXPECT_TRUE(SetString(*key, u"Kept", u"new"));
  EXPECT_TRUE(SetString(*key, u"Added", u"1"));
  // The lock is still held here, so the attempt made on closing fails and the two kept changes are
  // lost.
  Registry::Close();
  const std::string errors = testing::internal::GetCapturedStderr();
  other.Exec("COMMIT");
  // One line tells of the lock when it is first met, the other of the lost changes. The count in
  // it is 2, for Kept and Added.
  EXPECT_EQ(LineCount(errors), 2u) << errors;
  EXPECT_NE(errors.find("2 kept changes were not written"), std::string::npos) << errors;

  ASSERT_TRUE(Registry::Open(file));
  const auto reread = RegKey::OpenForRead(kAppKey);
  ASSERT_TRUE(reread);
  // The file holds neither change: the new value is not there and the old one has not been
  // damaged.
  EXPECT_EQ(Names(*reread), std::vector<std::u16string>{u"Kept"});
  EXPECT_EQ(Query(*reread, u"Kept"), Utf16Bytes(u"old"));
  Registry::Close();
}

TEST(RegistryLocked, ABatchIsKeptWholeAndWrittenAtTheEnd) {
  testsupport::TempDir dir;
  const std::string file = dir.File("registry.sqlite3").string();
  ASSERT_TRUE(Registry::Open(file));
  auto key = RegKey::CreateOrOpen(kAppKey);
  ASSERT_TRUE(key && SetString(*key, u"A", u"old") && SetString(*key, u"Gone", u"1"));

  testing::internal::CaptureStderr();
  Sqlite other(file, true);
  other.Exec("BEGIN IMMEDIATE");
  // Collects two sets and a deletion that are applied by one call and have to stay together.
  platform::RegBatch batch;
  batch.SetString(u"A", u"new");
  batch.SetString(u"B", u"new");
  batch.Delete(u"Gone");
  // Succeeds although the store is locked, since the batch is kept, and the reads below already
  // see its result.
  EXPECT_TRUE(key->Apply(batch));
  EXPECT_EQ(Query(*key, u"A"), Utf16Bytes(u"new"));
  EXPECT_FALSE(Query(*key, u"Gone"));
  other.Exec("COMMIT");
  // No further write is made after the lock goes, so closing the store is what puts the batch into
  // the file.
  Registry::Close();
  // Ends the capture; the text is dropped because this test does not check the messages.
  testing::internal::GetCapturedStderr();

  ASSERT_TRUE(Registry::Open(file));
  const auto reread = RegKey::OpenForRead(kAppKey);
  ASSERT_TRUE(reread);
  // The replaced, the added and the deleted value are all as the batch left them, so no part of it
  // went missing.
  EXPECT_EQ(Names(*reread), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(Query(*reread, u"B"), Utf16Bytes(u"new"));
  Registry::Close();
}

}  // namespace
