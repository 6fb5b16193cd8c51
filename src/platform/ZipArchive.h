#pragma once
// The one book inside a .zip archive, read with libzip from the archive's bytes in memory.
// Nothing is ever extracted to disk, so an entry's name is only a label (a "../" in it leads
// nowhere). Sizes are checked while an entry inflates: the header is never trusted with memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct zip;

namespace platform {

class ZipArchive {
 public:
  // Refused above this: no real book comes near it, and a zip bomb stops here.
  static constexpr std::uint64_t kMaxTextSize = std::uint64_t(512) << 20;

  enum class Result { kOk, kBroken, kNoText, kEncrypted, kTooLarge, kNoMemory };

  struct Text {
    Result result = Result::kBroken;
    std::unique_ptr<char[]> bytes;  // `size` bytes and a NUL after them
    std::size_t size = 0;
  };

  // Whether a file is read as an archive: its name ends in .zip (any case) or its bytes start
  // with a zip entry's signature.
  static bool IsArchive(std::u16string_view path, const char* bytes, std::size_t size);

  // Whether archives can be opened at all: the zip library is loaded on first use.
  static bool LibraryLoaded();

  // Opens the archive in `bytes`, which must outlive it; null when it is no readable archive
  // (empty, truncated, not a zip) or the library is missing.
  static std::unique_ptr<ZipArchive> Open(const char* bytes, std::size_t size);

  // The largest entry whose name ends in .txt (any case; names may be in any encoding), whole.
  // An entry that inflates to more or less than its header says is broken.
  Text ReadLargestText(std::uint64_t limit = kMaxTextSize);
  // The entry named `name` (compared as stored, at the archive's top or in any folder), whole,
  // or kNoText when there is none; more than `limit` bytes is kTooLarge.
  Text ReadEntry(std::string_view name, std::uint64_t limit);

  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

 private:
  explicit ZipArchive(zip* archive) : m_pArchive(archive) {}
  Text ReadIndex(std::int64_t index, std::uint64_t size, std::uint64_t limit);
  zip* m_pArchive;
};

}  // namespace platform
