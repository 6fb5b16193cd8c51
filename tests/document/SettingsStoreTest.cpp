#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "document/SettingsStore.h"
#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::Registry::Open(dir.File("r.sqlite3").string())); }
  void TearDown() override { platform::Registry::Close(); }

  platform::RegKey AppKey() {
    return std::move(*platform::RegKey::CreateOrOpen(settings::kAppKey));
  }

  std::vector<std::uint8_t> Stored(std::u16string_view name) {
    std::vector<std::uint8_t> bytes(1024);
    std::uint32_t size = bytes.size();
    EXPECT_TRUE(AppKey().QueryValue(name, bytes.data(), &size));
    bytes.resize(size);
    return bytes;
  }

  testsupport::TempDir dir;
};

TEST_F(SettingsStoreTest, EmptyStoreGivesTheDefaults) {
  EXPECT_FALSE(settings::ReadOnOff(settings::kBootResume));
  EXPECT_FALSE(settings::ReadOnOff(settings::kAntiAlias));
  EXPECT_FALSE(settings::ReadOnOff(settings::kOverlap));
  EXPECT_EQ(settings::ReadColour(settings::kForeColor), 0x000000u);
  EXPECT_EQ(settings::ReadColour(settings::kBackColor), 0xFFFFFFu);
  EXPECT_FALSE(settings::ReadString(settings::kEditorCommand));
  EXPECT_FALSE(settings::ReadString(settings::kResumeFile));
}

TEST_F(SettingsStoreTest, WrittenFormats) {
  auto key = AppKey();
  ASSERT_TRUE(settings::WriteOnOff(key, settings::kOverlap, true));
  ASSERT_TRUE(settings::WriteColour(key, settings::kForeColor, 0x00123456));
  ASSERT_TRUE(settings::WriteString(key, settings::kEditorCommand.name, u"ed %f"));
  EXPECT_EQ(Stored(u"Overlap"), (std::vector<std::uint8_t>{'1', 0, 0, 0}));
  EXPECT_EQ(Stored(u"ForeColor"), (std::vector<std::uint8_t>{0x56, 0x34, 0x12, 0}));
  EXPECT_EQ(Stored(u"EditorCommand").size(), 12u);
  EXPECT_TRUE(settings::ReadOnOff(settings::kOverlap));
  EXPECT_EQ(settings::ReadColour(settings::kForeColor), 0x00123456u);
  EXPECT_EQ(settings::ReadString(settings::kEditorCommand), u"ed %f");
}

TEST_F(SettingsStoreTest, ReadingRulesForOddValues) {
  auto key = AppKey();
  // A colour stored as a string is its first four bytes.
  settings::WriteString(key, u"BackColor", u"AB");
  EXPECT_EQ(settings::ReadColour(settings::kBackColor), 0x00420041u);
  // A colour shorter than four bytes is absent.
  key.SetValue(u"ForeColor", platform::REG_BINARY, "\x01\x02", 2);
  EXPECT_EQ(settings::ReadColour(settings::kForeColor), 0u);
  // Larger than the 512-byte read buffer: absent.
  settings::WriteString(key, u"ResumeFile", std::u16string(300, u'a'));
  EXPECT_FALSE(settings::ReadString(settings::kResumeFile));
  settings::WriteString(key, u"ResumeFile", std::u16string(255, u'a'));
  EXPECT_EQ(settings::ReadString(settings::kResumeFile)->size(), 255u);
  // A string without its NUL, or with an odd byte count, is read up to where it ends.
  key.SetValue(u"BootResume", platform::REG_SZ, "1", 1);
  EXPECT_FALSE(settings::ReadOnOff(settings::kBootResume));
  key.SetValue(u"BootResume", platform::REG_SZ, "1\0x", 3);
  EXPECT_TRUE(settings::ReadOnOff(settings::kBootResume));
}

// The page margin is a decimal held to 0..100; anything else stored reads as 0, and what is
// written is the number held.
TEST_F(SettingsStoreTest, PageMarginReadsHeldInItsRange) {
  struct Case {
    std::u16string stored;
    int read;
  };
  const Case cases[] = {{u"12", 12}, {u"0", 0},   {u"100", 100}, {u"101", 100},
                        {u"-5", 0},  {u"abc", 0}, {u" 7px", 7},  {u"99999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.stored));
    auto key = AppKey();
    settings::WriteString(key, settings::kPageMargin.name, c.stored);
    settings::AppSettings atStart;
    settings::ReadAppSettingsAtStart(atStart);
    EXPECT_EQ(atStart.m_nPageMargin, c.read);
    settings::AppSettings read;
    settings::ReadAppSettings(&key, read);
    EXPECT_EQ(read.m_nPageMargin, c.read);
  }
  settings::AppSettings written;
  written.m_nPageMargin = 250;  // never from the dialog, which holds it
  auto key = AppKey();
  ASSERT_TRUE(settings::WriteAppSettings(key, written));
  EXPECT_EQ(Stored(u"PageMargin"), (std::vector<std::uint8_t>{'1', 0, '0', 0, '0', 0, 0, 0}));
}

TEST_F(SettingsStoreTest, EnumerationNeverMeetsTheFrameworkSections) {
  auto key = AppKey();
  settings::WriteOnOff(key, settings::kBootResume, true);
  auto section = platform::RegKey::CreateOrOpen(std::u16string(settings::kAppKey) + u"\\Tanzaku");
  ASSERT_TRUE(section);
  settings::WriteString(*section, u"WndClass", u"/run/tanzaku.sock");
  settings::WriteString(key, u"ResumeFile", u"/a.txt");
  std::vector<std::u16string> names;
  std::u16string name;
  for (std::uint32_t i = 0; key.EnumValue(i, &name); ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"BootResume", u"ResumeFile"}));
}

// Every value the frame and the dialog keep comes back as written, and writing puts each in the
// form its readers expect.
TEST_F(SettingsStoreTest, TheTableWritesWhatItReadsBack) {
  settings::AppSettings written;
  written.m_strEditorCommand = u"vi +%l %f";
  written.m_bBootResume = TRUE;
  written.m_bAntiAlias = TRUE;
  written.m_nOverlap = 1;
  written.m_clrFore = 0x00102030;
  written.m_clrBack = 0x00F0E0D0;
  auto key = AppKey();
  ASSERT_TRUE(settings::WriteAppSettings(key, written));

  settings::AppSettings read;
  const auto reader = platform::RegKey::OpenForRead(settings::kAppKey);
  settings::ReadAppSettings(&*reader, read);
  EXPECT_EQ(read.m_strEditorCommand, written.m_strEditorCommand);
  EXPECT_EQ(read.m_bBootResume, TRUE);
  EXPECT_EQ(read.m_bAntiAlias, TRUE);
  EXPECT_EQ(read.m_nOverlap, 1);
  EXPECT_EQ(read.m_clrFore, written.m_clrFore);
  EXPECT_EQ(read.m_clrBack, written.m_clrBack);

  // As the frame reads them when it is made: no editor command, no anti-aliasing.
  settings::AppSettings atStart;
  settings::ReadAppSettingsAtStart(atStart);
  EXPECT_EQ(atStart.m_strEditorCommand, u"");
  EXPECT_EQ(atStart.m_bAntiAlias, FALSE);
  EXPECT_EQ(atStart.m_bBootResume, TRUE);
  EXPECT_EQ(atStart.m_nOverlap, 1);
  EXPECT_EQ(atStart.m_clrFore, written.m_clrFore);
  EXPECT_EQ(atStart.m_clrBack, written.m_clrBack);

  // Nothing to read: the values stay, and an empty template becomes the default one.
  settings::AppSettings unread;
  unread.m_nOverlap = 1;
  settings::ReadAppSettings(nullptr, unread);
  EXPECT_EQ(unread.m_strEditorCommand, settings::kEditorCommand.defaultText);
  EXPECT_EQ(unread.m_nOverlap, 1);
  EXPECT_EQ(unread.m_clrBack, 0xFFFFFFu);
}

// "AntiAlias" chooses one of three views by its first character; any other value, as the seed's
// on/off reading gave it, is the direct view. The choice is written back as its digit.
TEST_F(SettingsStoreTest, ThePageViewIsTheFirstDigitOfItsValue) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"0", 0}, {u"1", 1},  {u"2", 2}, {u"10", 1}, {u"2x", 2}, {u"3", 0},
      {u"9", 0}, {u" 2", 0}, {u"", 0},  {u"-1", 0}, {u"x2", 0},
  };
  auto key = AppKey();
  for (const auto& [text, view] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    ASSERT_TRUE(settings::WriteString(key, settings::kAntiAlias.name, text));
    EXPECT_EQ(settings::ReadChoice(settings::kAntiAlias), view);
    settings::AppSettings read;
    const auto reader = platform::RegKey::OpenForRead(settings::kAppKey);
    settings::ReadAppSettings(&*reader, read);
    EXPECT_EQ(read.m_bAntiAlias, view);
    ASSERT_TRUE(settings::WriteAppSettings(key, read));
    EXPECT_EQ(settings::ReadString(settings::kAntiAlias), std::u16string(1, char16_t(u'0' + view)));
  }
  // A value outside every choice is on, as an on/off value is; on/off rows keep "1" and "0".
  settings::AppSettings odd;
  odd.m_bAntiAlias = 7;
  odd.m_bBootResume = 5;
  ASSERT_TRUE(settings::WriteAppSettings(key, odd));
  EXPECT_EQ(settings::ReadString(settings::kAntiAlias), u"1");
  EXPECT_EQ(settings::ReadString(settings::kBootResume), u"1");
  settings::AppSettings copied;
  settings::CopyAppSettings(odd, copied);
  EXPECT_EQ(copied.m_bAntiAlias, TRUE);
  EXPECT_EQ(copied.m_bBootResume, TRUE);
}

// A store that never held anything is given the smooth view and a margin; one that holds any
// value is left as it is, so a value it lacks keeps its default.
TEST_F(SettingsStoreTest, OnlyAFreshStoreIsGivenTheFreshValues) {
  EXPECT_TRUE(settings::SeedFreshStore());
  EXPECT_EQ(settings::ReadString(settings::kAntiAlias), u"2");
  EXPECT_EQ(settings::ReadString(settings::kPageMargin), u"27");
  EXPECT_FALSE(settings::ReadString(settings::kEditorCommand));  // the machine's default holds
  settings::AppSettings atStart;
  settings::ReadAppSettingsAtStart(atStart);
  EXPECT_EQ(atStart.m_nPageMargin, 27);

  auto key = AppKey();
  ASSERT_TRUE(key.DeleteValue(settings::kAntiAlias.name));
  ASSERT_TRUE(settings::WriteString(key, settings::kPageMargin.name, u"0"));
  EXPECT_FALSE(settings::SeedFreshStore());
  EXPECT_FALSE(settings::ReadString(settings::kAntiAlias));
  EXPECT_EQ(settings::ReadChoice(settings::kAntiAlias), 0);
  EXPECT_EQ(settings::ReadString(settings::kPageMargin), u"0");

  // The key alone, even without values, is a store that was used.
  platform::Registry::Close();
  ASSERT_TRUE(platform::Registry::Open(dir.File("other.sqlite3").string()));
  ASSERT_TRUE(platform::RegKey::CreateOrOpen(settings::kAppKey));
  EXPECT_FALSE(settings::SeedFreshStore());
  EXPECT_FALSE(settings::ReadString(settings::kAntiAlias));
}

// The rows the settings dialog writes: those AppSettings keeps a place for.
bool Written(const settings::AppSetting& row) { return row.text || row.number || row.colour; }

// A store made to fail on the third of the six writes holds all the old values.
TEST_F(SettingsStoreTest, AFailedThirdWriteKeepsEveryOldValue) {
  auto key = AppKey();
  settings::AppSettings old;
  old.m_strEditorCommand = u"old";
  ASSERT_TRUE(settings::WriteAppSettings(key, old));
  std::vector<std::vector<std::uint8_t>> before;
  for (const settings::AppSetting* row : settings::kAppSettings)
    if (Written(*row)) before.push_back(Stored(row->name));

  settings::AppSettings changed;
  changed.m_strEditorCommand = u"new";
  changed.m_bBootResume = changed.m_bAntiAlias = TRUE;
  changed.m_nOverlap = 1;
  changed.m_clrFore = 0x123456;
  changed.m_clrBack = 0x654321;
  platform::Registry::FailWriteForTesting(3);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(settings::WriteAppSettings(key, changed));
  testing::internal::GetCapturedStderr();
  platform::Registry::FailWriteForTesting(0);

  std::vector<std::vector<std::uint8_t>> after;
  for (const settings::AppSetting* row : settings::kAppSettings)
    if (Written(*row)) after.push_back(Stored(row->name));
  EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// A store made fresh gets the book-like values; one that has its key already (a store from
// before them) keeps reading what it lacks as 0, the plain page; out-of-range text is held in.
TEST_F(SettingsStoreTest, AFreshStoreTakesTheBookValuesAndAnOlderOneKeepsThePlainPage) {
  struct Case {
    const settings::AppSetting& row;
    int fresh;
  };
  const Case cases[] = {{settings::kMaxLineChars, 40},
                        {settings::kTwoPageSpread, 1},
                        {settings::kPositionDisplay, settings::kPositionPages},
                        {settings::kProgressLine, 1}};
  ASSERT_TRUE(settings::SeedFreshStore());
  EXPECT_FALSE(settings::SeedFreshStore()) << "a store is fresh once";
  settings::AppSettings fresh;
  settings::ReadAppSettingsAtStart(fresh);
  for (const Case& c : cases) EXPECT_EQ(fresh.*c.row.number, c.fresh) << "fresh, row " << &c - cases;

  platform::Registry::Close();
  ASSERT_TRUE(platform::Registry::Open(dir.File("older.sqlite3").string()));
  {
    auto made = AppKey();
    ASSERT_TRUE(settings::WriteOnOff(made, settings::kOverlap, true));
  }
  EXPECT_FALSE(settings::SeedFreshStore());
  settings::AppSettings older;
  settings::ReadAppSettingsAtStart(older);
  for (const Case& c : cases) EXPECT_EQ(older.*c.row.number, 0) << "older, row " << &c - cases;

  auto key = AppKey();
  settings::WriteString(key, settings::kPositionDisplay.name, u"7");
  settings::WriteString(key, settings::kMaxLineChars.name, u"-3");
  settings::AppSettings odd;
  settings::ReadAppSettingsAtStart(odd);
  EXPECT_EQ(odd.m_nPositionDisplay, settings::kPositionPercent);
  EXPECT_EQ(odd.m_nMaxLineChars, 0);
}

}  // namespace
