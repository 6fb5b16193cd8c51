#include "platform/ZipArchive.h"

#include <zip.h>

#include <string_view>

#include "platform/Memory.h"

namespace platform {
namespace {

// ASCII letters of `name` compared without case against the lower-case `suffix`.
template <class Char>
bool EndsWithNoCase(std::basic_string_view<Char> name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    Char c = name[i];
    if (c >= 'A' && c <= 'Z') c = Char(c - 'A' + 'a');
    if (c != Char(suffix[i])) return false;
  }
  return true;
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

bool ZipArchive::IsArchive(std::u16string_view path, const char* bytes, std::size_t size) {
  const bool named = EndsWithNoCase(path, ".zip");
  return named || (size >= 4 && std::string_view(bytes, 4) == std::string_view("PK\3\4", 4));
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const char* bytes, std::size_t size) {
  if (size == 0) return nullptr;  // libzip would take it for a new, empty archive
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes, size, 0, &error);
  zip_t* archive = nullptr;
  if (source) {
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) zip_source_free(source);  // the archive owns the source once it is open
  }
  zip_error_fini(&error);
  if (!archive) return nullptr;
  return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

ZipArchive::~ZipArchive() { zip_discard(m_pArchive); }

ZipArchive::Text ZipArchive::ReadLargestText(std::uint64_t limit) {
  Text text;
  const zip_int64_t count = zip_get_num_entries(m_pArchive, 0);
  zip_int64_t best = -1;
  zip_stat_t bestStat;
  zip_stat_init(&bestStat);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Raw names: ".txt" is plain ASCII in Shift_JIS and UTF-8 alike.
    if (zip_stat_index(m_pArchive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) continue;
    if (!EndsWithNoCase(std::string_view(st.name), ".txt")) continue;
    if (best < 0 || st.size > bestStat.size) {
      best = i;
      bestStat = st;
    }
  }
  if (best < 0) {
    text.result = Result::kNoText;
    return text;
  }
  if ((bestStat.valid & ZIP_STAT_ENCRYPTION_METHOD) && bestStat.encryption_method != ZIP_EM_NONE) {
    text.result = Result::kEncrypted;
    return text;
  }
  return ReadIndex(best, bestStat.size, limit);
}

ZipArchive::Text ZipArchive::ReadEntry(std::string_view name, std::uint64_t limit) {
  Text text;
  text.result = Result::kNoText;
  if (name.empty()) return text;
  const zip_int64_t count = zip_get_num_entries(m_pArchive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_pArchive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) continue;
    const std::string_view entry(st.name);
    const bool named = entry == name || (entry.size() > name.size() && entry.ends_with(name) &&
                                         entry[entry.size() - name.size() - 1] == '/');
    if (!named) continue;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      text.result = Result::kEncrypted;
      return text;
    }
    return ReadIndex(i, st.size, limit);
  }
  return text;
}

ZipArchive::Text ZipArchive::ReadIndex(const std::int64_t best, const std::uint64_t entrySize,
                                       const std::uint64_t limit) {
  Text text;
  if (entrySize > limit) {
    text.result = Result::kTooLarge;
    return text;
  }

  const auto size = static_cast<std::size_t>(entrySize);
  // Room for one byte more than the header says, to find an entry that goes on past it.
  text.bytes = TryAllocateArray<char>(size + 2);
  if (!text.bytes) {
    text.result = Result::kNoMemory;
    return text;
  }
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(m_pArchive, zip_uint64_t(best), 0));
  if (!file) {
    text.bytes.reset();
    return text;  // broken: a method libzip cannot inflate, a damaged local header
  }
  std::size_t done = 0;
  while (done <= size) {
    const zip_int64_t n = zip_fread(file.get(), text.bytes.get() + done, size + 1 - done);
    if (n < 0) break;  // inflating failed, or the check sum does not match
    if (n == 0) {
      if (done == size && zip_fclose(file.release()) == 0) {
        text.bytes[size] = '\0';
        text.size = size;
        text.result = Result::kOk;
        return text;
      }
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  text.bytes.reset();
  return text;
}

}  // namespace platform
