#include "platform/ZipArchive.h"

#include <dlfcn.h>
#include <zip.h>

#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/Memory.h"

namespace platform {
namespace {

// libzip is loaded when the first archive opens: it brings libcrypto with it, which a start
// without a zipped book would map and relocate for nothing.
struct LibZip {
#define TANZAKU_ZIP_FUNCTIONS(X)                                                             \
  X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_fclose) X(zip_fopen_index)      \
  X(zip_fread) X(zip_get_num_entries) X(zip_open_from_source) X(zip_source_buffer_create) \
  X(zip_source_free) X(zip_stat_index) X(zip_stat_init)
#define TANZAKU_ZIP_POINTER(name) decltype(&::name) name = nullptr;
  TANZAKU_ZIP_FUNCTIONS(TANZAKU_ZIP_POINTER)
#undef TANZAKU_ZIP_POINTER
  bool loaded = false;
};

// The library's functions, or null (said once on standard error) when it cannot be loaded.
const LibZip* Zip() {
  static LibZip zip;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = ::dlopen(TANZAKU_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    bool found = library != nullptr;
#define TANZAKU_ZIP_LOOKUP(name)                                                       \
  if (found) {                                                                        \
    zip.name = reinterpret_cast<decltype(zip.name)>(::dlsym(library, #name));         \
    found = zip.name != nullptr;                                                      \
  }
    TANZAKU_ZIP_FUNCTIONS(TANZAKU_ZIP_LOOKUP)
#undef TANZAKU_ZIP_LOOKUP
    zip.loaded = found;
    if (!found) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "tanzaku: zipped books cannot be read: %s\n",
                   why ? why : TANZAKU_LIBZIP_SONAME " lacks a function");
    }
  });
  return zip.loaded ? &zip : nullptr;
}

// The functions once an archive is open, which means the library loaded.
const LibZip& Lib() { return *Zip(); }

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
  void operator()(zip_file_t* file) const { Lib().zip_fclose(file); }
};

}  // namespace

bool ZipArchive::IsArchive(std::u16string_view path, const char* bytes, std::size_t size) {
  const bool named = EndsWithNoCase(path, ".zip");
  return named || (size >= 4 && std::string_view(bytes, 4) == std::string_view("PK\3\4", 4));
}

bool ZipArchive::LibraryLoaded() { return Zip() != nullptr; }

std::unique_ptr<ZipArchive> ZipArchive::Open(const char* bytes, std::size_t size) {
  if (size == 0) return nullptr;  // libzip would take it for a new, empty archive
  if (!Zip()) return nullptr;
  zip_error_t error;
  Lib().zip_error_init(&error);
  zip_source_t* source = Lib().zip_source_buffer_create(bytes, size, 0, &error);
  zip_t* archive = nullptr;
  if (source) {
    archive = Lib().zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) Lib().zip_source_free(source);  // the archive owns the source once it is open
  }
  Lib().zip_error_fini(&error);
  if (!archive) return nullptr;
  return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

ZipArchive::~ZipArchive() { Lib().zip_discard(m_pArchive); }

ZipArchive::Text ZipArchive::ReadLargestText(std::uint64_t limit) {
  Text text;
  const zip_int64_t count = Lib().zip_get_num_entries(m_pArchive, 0);
  zip_int64_t best = -1;
  zip_stat_t bestStat;
  Lib().zip_stat_init(&bestStat);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    Lib().zip_stat_init(&st);
    // Raw names: ".txt" is plain ASCII in Shift_JIS and UTF-8 alike.
    if (Lib().zip_stat_index(m_pArchive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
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
  const zip_int64_t count = Lib().zip_get_num_entries(m_pArchive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    Lib().zip_stat_init(&st);
    if (Lib().zip_stat_index(m_pArchive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) continue;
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
  std::unique_ptr<zip_file_t, FileCloser> file(Lib().zip_fopen_index(m_pArchive, zip_uint64_t(best), 0));
  if (!file) {
    text.bytes.reset();
    return text;  // broken: a method libzip cannot inflate, a damaged local header
  }
  std::size_t done = 0;
  while (done <= size) {
    const zip_int64_t n = Lib().zip_fread(file.get(), text.bytes.get() + done, size + 1 - done);
    if (n < 0) break;  // inflating failed, or the check sum does not match
    if (n == 0) {
      if (done == size && Lib().zip_fclose(file.release()) == 0) {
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
