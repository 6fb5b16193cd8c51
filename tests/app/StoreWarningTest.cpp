#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "AppFixture.h"

namespace {

using StoreWarningTest = testsupport::AppFixture;

// A locked store is told once in the window, and again before the window goes when the lock is
// still held then; the session is written once the lock goes.
TEST_F(StoreWarningTest, LockedStoreIsToldOnceAndTheSessionIsKept) {
  const std::string book = Book("book.txt", "a\nb\nc\n");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(StorePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  onLoopEnd = [&] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };
  EXPECT_EQ(Run("open " + book + "\nmessages\nopen " + book + "\nmessages\nquit\n"), 0);
  sqlite3_close(other);

  const std::string text = out.str();
  const std::size_t first = text.find("is locked by another program");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("is locked by another program", first + 1), std::string::npos) << text;
  EXPECT_NE(text.find(StorePath()), std::string::npos) << text;
  // Shown by the close itself, after the script's last look.
  const auto closing = host.TakeMessages();
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_NE(closing[0].text.find(u"still locked"), std::u16string::npos);
  EXPECT_NE(platform::Utf16ToUtf8(closing[0].text).find(StorePath()), std::string::npos);

  platform::Registry::Close();  // the lock went while the message was up: the kept writes go in
  ASSERT_TRUE(platform::Registry::Open(StorePath()));
  host.TakeMessages();
  EXPECT_EQ(Run("messages\nquit\n"), 0);
  EXPECT_EQ(out.str().find("locked"), std::string::npos) << out.str();
  const auto recent =
      platform::RegKey::OpenForRead(u"Software\\Mikazuki\\Tanzaku\\Recent File List");
  ASSERT_TRUE(recent);
  std::uint32_t size = 0;
  EXPECT_TRUE(recent->QueryValue(u"File1", nullptr, &size));
}

}  // namespace
