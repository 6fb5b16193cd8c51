// The record is stored while reading: a second after the last move or settings change, and
// Shift+Escape puts back what the store held when the book was opened.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"
#include "platform/RegValue.h"

namespace {

class IdleSaveTest : public testsupport::ReaderFixture {
 protected:
  void SetUp() override {
    testsupport::ReaderFixture::SetUp();
    CreateView();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\n";
    book = WriteBook("book.txt", text);
    other = WriteBook("other.txt", "x\n");
    ASSERT_TRUE(doc.LoadDocument(book));
    host.AdvanceClock(2000);  // the load itself is stored once idle
  }

  int StoredTop() const {
    const auto s = ReadDocSettings(book);
    return s ? s->m_nTopLine : -1;
  }

  std::u16string book, other;
};

TEST_F(IdleSaveTest, AMoveIsStoredOnceTheReaderHasBeenIdleASecond) {
  EXPECT_EQ(StoredTop(), 0);
  EXPECT_EQ(settings::ReadString(settings::kResumeFile), book);
  view.JumpToLine(40);
  host.AdvanceClock(900);
  EXPECT_EQ(StoredTop(), 0);
  view.JumpToLine(50);  // a later move starts the wait again
  host.AdvanceClock(900);
  EXPECT_EQ(StoredTop(), 0);
  host.AdvanceClock(200);
  EXPECT_EQ(StoredTop(), 50);
  EXPECT_EQ(ReadDocSettings(u"DefaultVal")->m_nTopLine, 50);
  // A settings change is stored the same way.
  Fields(view).m_nFontSize = 20;
  view.Relayout();
  host.AdvanceClock(1100);
  EXPECT_EQ(ReadDocSettings(book)->m_nFontSize, 20);
}

TEST_F(IdleSaveTest, AStoreFailingWhileIdleSaysSoOnceAndTheReadingGoesOn) {
  view.JumpToLine(30);
  host.AdvanceClock(1100);
  ASSERT_EQ(StoredTop(), 30);
  view.JumpToLine(60);
  platform::Registry::FailWriteForTesting(1);
  testing::internal::CaptureStderr();
  host.AdvanceClock(1100);
  const std::string err = testing::internal::GetCapturedStderr();
  platform::Registry::FailWriteForTesting(0);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(StoredTop(), 30);  // what was stored before is kept whole
  EXPECT_EQ(ReadDocSettings(u"DefaultVal")->m_nTopLine, 30);
  EXPECT_TRUE(Messages().empty());
  view.JumpToLine(70);
  host.AdvanceClock(1100);
  EXPECT_EQ(StoredTop(), 70);
}

TEST_F(IdleSaveTest, AMoveKeptWhileAnotherProgramLocksTheStoreIsWrittenOnceTheLockGoes) {
  // The book's record as the file holds it, past what the registry keeps in memory.
  const auto recordInTheFile = [&] {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string data = "<none>";
    sqlite3_open_v2(RegistryPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM vals WHERE name = ?1", -1, &stmt, nullptr);
    const std::string name = platform::Utf16ToUtf8(book);
    sqlite3_bind_text(stmt, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW)
      data.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                  std::size_t(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return data;
  };
  const auto recordRead = [&] {
    const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
    const auto value = key ? platform::QueryWholeValue(*key, book) : std::nullopt;
    return value ? std::string(value->data.begin(), value->data.end()) : std::string("<none>");
  };
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(RegistryPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  testing::internal::CaptureStderr();
  view.JumpToLine(40);
  host.AdvanceClock(1100);  // the save waits for the lock once, then keeps the record
  EXPECT_EQ(StoredTop(), 40);
  EXPECT_NE(recordInTheFile(), recordRead());
  host.AdvanceClock(3000);  // tried again while the lock holds: still kept, nothing lost
  EXPECT_NE(recordInTheFile(), recordRead());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  host.AdvanceClock(1100);  // no move since: the idle save alone writes what was kept
  EXPECT_EQ(recordInTheFile(), recordRead());
  EXPECT_EQ(StoredTop(), 40);
  testing::internal::GetCapturedStderr();
}

TEST_F(IdleSaveTest, ShiftEscapePutsBackWhatTheStoreHeldAtTheOpening) {
  struct Case {
    const char* what;
    bool recordBefore;
  };
  for (const Case c : {Case{"first opening", false}, Case{"opened before", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(doc.LoadDocument(other));
    host.AdvanceClock(1100);
    auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
    if (c.recordBefore) {
      DocSettings s;
      s.m_nTopLine = 12;
      StoreDocSettings(book, s, other);
    } else {
      key->DeleteValue(book);
    }
    view.SaveDocSettings(other);  // as the opening below stores the book shown
    const auto before = TakeDocSettingsSnapshot(book);
    ASSERT_TRUE(doc.LoadDocument(book));
    view.JumpToLine(90);
    host.AdvanceClock(1100);
    ASSERT_EQ(StoredTop(), 90);
    host.SetShiftDown(true);
    view.OnKeyDown(VK_ESCAPE, 1, 0);
    host.SetShiftDown(false);
    const auto after = TakeDocSettingsSnapshot(book);
    ASSERT_EQ(after.values.size(), before.values.size());
    for (std::size_t i = 0; i < before.values.size(); ++i) {
      EXPECT_EQ(after.values[i].present, before.values[i].present) << i;
      EXPECT_EQ(after.values[i].data, before.values[i].data) << i;
    }
    EXPECT_EQ(ReadDocSettings(book).has_value(), c.recordBefore);
  }
}

}  // namespace
