#pragma once
// A book's bookmarks (しおり), kept apart from its 188-byte record: one binary value named by the
// book's path in a subkey of the application key, removed with the record by the cleanup. Each
// is a place in the text, so it holds at every window size and font.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::u16string_view kBookmarkKey = u"Software\\Mikazuki\\Tanzaku\\Bookmarks";

struct Bookmark {
  int index = 0;   // the text index of the first character of the display line marked
  int check = -1;  // the text length the index was taken in, as a record's place check
  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// More than a reader keeps by hand; a stored list past it is cut there.
inline constexpr std::size_t kMaxBookmarks = 1000;

// The bookmarks stored for `path`, in text order without repeats; none when there are none or
// the value is not one this program writes (words that are not places are left out).
std::vector<Bookmark> ReadBookmarks(const std::u16string& path);
// Stores the list as given (an empty one removes the value); false when the store refused it.
bool StoreBookmarks(const std::u16string& path, const std::vector<Bookmark>& marks);
// Removes the bookmarks of these books, in one batch; those without any are no failure.
bool DeleteBookmarks(const std::vector<std::u16string>& paths);

// Puts `mark` into `marks` in text order; a place already marked is not added again. Its
// position in the list; the list is left as it is at kMaxBookmarks (then -1).
int InsertBookmark(std::vector<Bookmark>& marks, const Bookmark& mark);
