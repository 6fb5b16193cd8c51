// The record is stored while reading: a second after the last move or settings change, and
// Shift+Escape puts back what the store held when the book was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ReaderFixture.h"
#include "document/DocSettingsStore.h"
#include "document/SettingsStore.h"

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
  view.m_nFontSize = 20;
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
