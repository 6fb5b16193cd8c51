/*
 * Keeps each book's bookmarks as one binary registry value, named by the book's path.
 * ReadBookmarks decodes, filters and sorts it, so callers get a list in the order InsertBookmark
 * searches by. StoreBookmarks replaces the whole value, or deletes it when the list is empty.
 */
#include "document/Bookmarks.h"

#include <algorithm>
#include <cstdint>

#include "document/SettingsStore.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"

static_assert(kBookmarkKey.starts_with(settings::kAppKey));

namespace {

// Each bookmark is two little-endian 32-bit words: its index and its check.
constexpr std::size_t kEntryBytes = 8;

// Built byte by byte, so the host's byte order does not matter: 2C 01 00 00 gives 300, FF FF FF FF
// gives -1.
std::int32_t Word(const std::uint8_t* data) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t(data[k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

void PutWord(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(u >> (8 * k)));
}

// The check breaks ties, so two marks rank equal here only when both words match.
bool InTextOrder(const Bookmark& a, const Bookmark& b) {
  return a.index != b.index ? a.index < b.index : a.check < b.check;
}

}  // namespace

std::vector<Bookmark> ReadBookmarks(const std::u16string& path) {
  std::vector<Bookmark> marks;
  if (path.empty()) return marks;
  const auto key = platform::RegKey::OpenForRead(kBookmarkKey);
  const auto value = key ? platform::QueryWholeValue(*key, path) : std::nullopt;
  if (!value || value->type != platform::REG_BINARY) return marks;
  // Leftover bytes are ignored and the count is capped: 20 bytes hold two entries.
  const std::size_t count = std::min(value->data.size() / kEntryBytes, kMaxBookmarks);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = value->data.data() + i * kEntryBytes;
    const Bookmark mark{Word(entry), Word(entry + 4)};
    if (mark.index >= 0 && mark.check >= -1) marks.push_back(mark);
  }
  // Another program's list, or a damaged one, still reads as this program keeps it.
  std::sort(marks.begin(), marks.end(), InTextOrder);
  // unique drops only neighbours, so it relies on the sort.
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

bool StoreBookmarks(const std::u16string& path, const std::vector<Bookmark>& marks) {
  if (path.empty()) return false;
  if (marks.empty()) return DeleteBookmarks({path});
  std::vector<std::uint8_t> bytes;
  bytes.reserve(marks.size() * kEntryBytes);
  for (const Bookmark& mark : marks) {
    PutWord(bytes, mark.index);
    PutWord(bytes, mark.check);
  }
  auto key = platform::RegKey::CreateOrOpen(kBookmarkKey);
  if (!key) return false;
  platform::RegBatch batch;
  batch.Set(path, platform::REG_BINARY, bytes.data(), std::uint32_t(bytes.size()));
  return key->Apply(batch);
}

bool DeleteBookmarks(const std::vector<std::u16string>& paths) {
  if (paths.empty()) return true;
  auto key = platform::RegKey::OpenFullAccess(kBookmarkKey);
  if (!key) return true;  // no book has any
  platform::RegBatch batch;
  for (const std::u16string& path : paths) batch.Delete(path);
  return key->Apply(batch);
}

// The list must already be in text order for the binary search. Returns where the mark stands, or
// -1 when the list is full.
int InsertBookmark(std::vector<Bookmark>& marks, const Bookmark& mark) {
  const auto at = std::lower_bound(marks.begin(), marks.end(), mark, InTextOrder);
  const int position = int(at - marks.begin());
  // Tested before the limit, so a mark already present is found even in a full list.
  if (at != marks.end() && *at == mark) return position;
  if (marks.size() >= kMaxBookmarks) return -1;
  marks.insert(at, mark);
  return position;
}
