/*
 * Checks that a batch of registry writes takes effect as a unit, both directly through a key and
 * through the recent-file list that the framework stores. The fixture opens a store in a temporary
 * folder; a test then fills a RegBatch, applies it through a handle and compares the listing from
 * Values() with the one expected. Write failures are provoked through a setting on the static
 * Registry, which therefore has to be reset between tests. The string encoding that the values
 * rely on is checked on its own, without a store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/RecentFileList.h"
#include "platform/Registry.h"
#include "platform/WinApp.h"

namespace {

using platform::RegBatch;
using platform::RegKey;

constexpr std::u16string_view kKey = u"Software\\Mikazuki\\Tanzaku";

class RegistryBatchTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::Registry::Open(dir.File("r.sqlite3").string())); }
  // Runs even when an assertion ended the test early, so a failure setting cannot leak into the
  // next test.
  void TearDown() override {
    platform::Registry::FailWriteForTesting(0);
    platform::Registry::Close();
  }

  static RegKey Key() { return std::move(*RegKey::CreateOrOpen(kKey)); }

  // Every value as "name=text", in enumeration order; strings only.
  static std::vector<std::string> Values() {
    std::vector<std::string> values;
    const RegKey key = Key();
    std::u16string name;
    // The loop ends at the first index that gives no value. The limit is raised to the maximum so
    // that a long name is not taken for the end.
    for (std::uint32_t i = 0; key.EnumValue(i, &name, UINT32_MAX); ++i) {
      std::vector<std::uint8_t> bytes(256);
      // The size goes in as the room in the buffer and comes out as the length of the value, which
      // is what the decoder needs.
      std::uint32_t size = std::uint32_t(bytes.size());
      EXPECT_TRUE(key.QueryValue(name, bytes.data(), &size));
      std::string text(name.begin(), name.end());
      text += '=';
      const std::u16string value = platform::DecodeRegString(bytes.data(), size);
      text.append(value.begin(), value.end());
      values.push_back(text);
    }
    return values;
  }

  // Each value is the tag followed by its own name, so Six(u"old-") gives a=old-a to f=old-f and a
  // mix of two batches would show at once.
  static RegBatch Six(std::u16string_view tag) {
    RegBatch batch;
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e", u"f"})
      batch.SetString(name, std::u16string(tag) + name);
    return batch;
  }

  testsupport::TempDir dir;
};

TEST_F(RegistryBatchTest, SetsAndDeletesApplyInOrder) {
  RegKey key = Key();
  RegBatch first;
  first.SetString(u"x", u"1");
  first.SetString(u"y", u"2");
  first.Delete(u"absent");  // nothing to delete is no failure
  ASSERT_TRUE(key.Apply(first));
  EXPECT_EQ(Values(), (std::vector<std::string>{"x=1", "y=2"}));

  RegBatch second;
  second.Delete(u"x");
  second.SetString(u"y", u"3");
  second.SetString(u"x", u"4");  // made again after its delete: a new place at the end
  second.SetString(u"z", u"5");
  second.Delete(u"z");
  ASSERT_TRUE(key.Apply(second));
  // The value y was replaced in place and so stays first, x follows as newly made, and z leaves
  // nothing behind.
  EXPECT_EQ(Values(), (std::vector<std::string>{"y=3", "x=4"}));
  EXPECT_TRUE(key.Apply(RegBatch()));
}

TEST_F(RegistryBatchTest, AFailureAnywhereKeepsEveryOldValue) {
  RegKey key = Key();
  ASSERT_TRUE(key.Apply(Six(u"old-")));
  const std::vector<std::string> before = Values();
  // Moves the failure through the six writes of the batch. A late one matters most, since earlier
  // values have been replaced by then and must come back.
  for (int failing = 1; failing <= 6; ++failing) {
    SCOPED_TRACE(failing);
    platform::Registry::FailWriteForTesting(failing);
    // Keeps the expected failure report out of the test's output; its text is not checked here.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(key.Apply(Six(u"new-")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Values(), before);
  }
  // The store goes on once writes succeed again.
  platform::Registry::FailWriteForTesting(0);
  ASSERT_TRUE(key.Apply(Six(u"new-")));
  EXPECT_EQ(Values().front(), "a=new-a");
}

TEST_F(RegistryBatchTest, RefusedWritesAndHandles) {
  {
    RegKey key = Key();
    ASSERT_TRUE(key.Apply(Six(u"old-")));
  }
  // A handle only for reading writes nothing.
  auto reader = RegKey::OpenForRead(kKey);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->Apply(Six(u"new-")));
  EXPECT_EQ(Values().front(), "a=old-a");

  // A name the store cannot hold (a lone high surrogate) is refused alone, as SetValue refuses it.
  RegKey key = Key();
  RegBatch batch;
  batch.SetString(u"a", u"new-a");
  batch.SetString(std::u16string(1, char16_t(0xD800)), u"never");
  // False does not mean that nothing changed: unlike a failed write, a refused name leaves the
  // rest of the batch in force, so "a" is new while the count stays at six.
  EXPECT_FALSE(key.Apply(batch));
  EXPECT_EQ(Values().front(), "a=new-a");
  EXPECT_EQ(Values().size(), 6u);
}

// Two bytes per unit, low byte first, and a two-byte NUL: é is U+00E9 and gives E9 00. An empty
// string is therefore two bytes long, not zero.
TEST(RegistryStringCodecTest, StringsAreUtf16WithTheirNul) {
  EXPECT_EQ(platform::EncodeRegString(u"aé"), (std::vector<std::uint8_t>{'a', 0, 0xE9, 0, 0, 0}));
  EXPECT_EQ(platform::EncodeRegString(u""), (std::vector<std::uint8_t>{0, 0}));
  const struct {
    std::vector<std::uint8_t> bytes;
    std::u16string text;
  } cases[] = {
      {{'a', 0, 'b', 0, 0, 0}, u"ab"},  // up to the NUL
      {{'a', 0, 0, 0, 'b', 0}, u"a"},   // nothing after it
      {{'a', 0, 'b', 0}, u"ab"},        // no NUL: up to the end
      {{'a', 0, 'b'}, u"a"},            // an odd last byte is no character
      {{}, u""},
      {{0x42, 0x30}, u"\u3042"},  // least significant byte first
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::DecodeRegString(c.bytes.data(), c.bytes.size()), c.text);
}

}  // namespace

namespace {

class ProfileApp : public CWinApp {
 public:
  ProfileApp() : CWinApp(u"Tanzaku") { SetRegistryKey(u"Mikazuki"); }
  BOOL StartApplication() override { return FALSE; }
};

// The framework writes the recent-file list as one batch: a failure keeps the old list whole.
TEST_F(RegistryBatchTest, TheRecentFileListIsWrittenWholeOrNotAtAll) {
  ProfileApp app;
  const auto list = [](std::initializer_list<const char16_t*> paths) {
    CRecentFileList files(u"Recent File List", u"File%d", 6);
    // Added from last to first, because Add puts the newest path in front: for /n, /a it adds /a
    // and then /n, which leaves /n as File1.
    for (auto it = std::rbegin(paths); it != std::rend(paths); ++it) files.Add(*it);
    return files;
  };
  // Reads File1 to File6, with "-" marking an entry that is not stored.
  const auto stored = [&app] {
    std::vector<std::u16string> entries;
    for (int i = 1; i <= 6; ++i)
      entries.push_back(app.GetProfileString(
          u"Recent File List", u"File" + std::u16string(1, char16_t(u'0' + i)), u"-"));
    return entries;
  };
  list({u"/a", u"/b", u"/c", u"/d", u"/e", u"/f"}).WriteList(app);
  const std::vector<std::u16string> before = stored();
  EXPECT_EQ(before.front(), u"/a");
  EXPECT_EQ(before.back(), u"/f");

  // Two paths replace six, so the old File3 to File6 have to go as well. A failure part of the way
  // must not leave new paths in front of old ones.
  platform::Registry::FailWriteForTesting(3);
  testing::internal::CaptureStderr();
  list({u"/n", u"/a"}).WriteList(app);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(stored(), before);

  platform::Registry::FailWriteForTesting(0);
  list({u"/n", u"/a"}).WriteList(app);
  EXPECT_EQ(stored(), (std::vector<std::u16string>{u"/n", u"/a", u"-", u"-", u"-", u"-"}));
}

}  // namespace
