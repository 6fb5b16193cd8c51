/*
 * Checks how a book's bookmarks are stored, how damaged values are read, and how a mark is put
 * into a list. The store tests write through StoreBookmarks, or as raw bytes where the shape is
 * meant to be wrong, and read back through ReadBookmarks. The list test works on plain vectors and
 * needs no store.
 */
#include "document/Bookmarks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "platform/Registry.h"

namespace {

using BookmarksTest = testsupport::StoreFixture;

// Lays out each word as four bytes, low byte first, whatever the machine's own order: 5 becomes 5,
// 0, 0, 0. The cast to unsigned makes -1 come out as four 0xFF bytes.
std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t w : words)
    for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(std::uint32_t(w) >> (8 * k)));
  return bytes;
}

TEST_F(BookmarksTest, AListReadsBackPerBookAndAnEmptyOneLeavesNoValue) {
  const std::u16string book = u"/books/本.txt", other = u"/books/other.txt";
  EXPECT_TRUE(ReadBookmarks(book).empty());  // no key at all
  const std::vector<Bookmark> marks = {{0, 500}, {120, 500}, {499, 500}};
  ASSERT_TRUE(StoreBookmarks(book, marks));
  ASSERT_TRUE(StoreBookmarks(other, {{7, 8}}));
  EXPECT_EQ(ReadBookmarks(book), marks);
  EXPECT_EQ(ReadBookmarks(other), (std::vector<Bookmark>{{7, 8}}));

  // Storing an empty list removes the value instead of writing one of no length; the key itself
  // stays.
  ASSERT_TRUE(StoreBookmarks(book, {}));
  EXPECT_TRUE(ReadBookmarks(book).empty());
  const auto key = platform::RegKey::OpenForRead(kBookmarkKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{other});
}

TEST_F(BookmarksTest, AStoredValueOfAnyShapeReadsAsAListInTextOrder) {
  // An entry is two words. The cut value has ten bytes, so one entry is read and the last two
  // bytes are dropped. An entry with a negative place goes; a second word of -1 is accepted, but
  // one of -7 drops its entry.
  const struct {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::vector<Bookmark> expected;
  } cases[] = {
      {"a string", platform::REG_SZ, Words({1, 2}), {}},
      {"a number", platform::REG_DWORD, Words({5}), {}},
      {"nothing", platform::REG_BINARY, {}, {}},
      {"a cut entry", platform::REG_BINARY, {1, 0, 0, 0, 9, 0, 0, 0, 3, 0}, {{1, 9}}},
      {"out of order, with a repeat", platform::REG_BINARY, Words({30, 9, 1, 9, 30, 9}),
       {{1, 9}, {30, 9}}},
      {"negative places", platform::REG_BINARY, Words({-1, 9, 4, -7, INT32_MIN, 0, 2, -1}),
       {{2, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw(kBookmarkKey, u"/b.txt", c.type, c.data);
    EXPECT_EQ(ReadBookmarks(u"/b.txt"), c.expected);
  }
  // A list longer than any reader keeps is cut, not refused.
  std::vector<std::uint8_t> many;
  // The entries are already in order and without repeats, so only the limit can shorten the list.
  for (int i = 0; i < int(kMaxBookmarks) + 50; ++i) {
    const auto entry = Words({i, 100000});
    many.insert(many.end(), entry.begin(), entry.end());
  }
  StoreRaw(kBookmarkKey, u"/b.txt", platform::REG_BINARY, many);
  EXPECT_EQ(ReadBookmarks(u"/b.txt").size(), kMaxBookmarks);
}

TEST(BookmarkList, InsertKeepsTextOrderOnceAPlaceAndStopsAtTheLimit) {
  std::vector<Bookmark> marks;
  EXPECT_EQ(InsertBookmark(marks, {50, 9}), 0);
  EXPECT_EQ(InsertBookmark(marks, {10, 9}), 0);
  EXPECT_EQ(InsertBookmark(marks, {90, 9}), 2);
  EXPECT_EQ(InsertBookmark(marks, {50, 9}), 1);  // already marked
  EXPECT_EQ(marks, (std::vector<Bookmark>{{10, 9}, {50, 9}, {90, 9}}));

  std::vector<Bookmark> full;
  // The marks sit at 0, 2, 4 and so on: place 1 is free and would need room, while place 4 is
  // already there at index 2.
  for (int i = 0; i < int(kMaxBookmarks); ++i) full.push_back({2 * i, 0});
  EXPECT_EQ(InsertBookmark(full, {1, 0}), -1);
  EXPECT_EQ(InsertBookmark(full, {4, 0}), 2);  // a place already marked is still found
  EXPECT_EQ(full.size(), kMaxBookmarks);
}

}  // namespace
