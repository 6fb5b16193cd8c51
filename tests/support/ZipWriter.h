#pragma once
// Archives made in the tests with libzip, and the header fields a test rewrites to break them.
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

struct ZipEntry {
  std::string name;  // raw bytes, in any encoding
  std::string bytes;
  bool stored = false;  // stored as it is instead of deflated
};

// The bytes of an archive of these entries; empty when libzip fails.
inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
  TempDir dir;
  const std::string path = dir.File("made.zip").string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return {};
  for (const ZipEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return {};
    }
    zip_set_file_compression(archive, zip_uint64_t(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             0);
  }
  // An archive with no entries is no file at all for libzip: it writes only what it holds.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return {};
  }
  return entries.empty() ? std::string() : ReadBytes(path);
}

// Offsets of the first entry's local header (0) and of its central directory record.
inline std::size_t CentralRecord(const std::string& zip) { return zip.find("PK\1\2"); }

inline void Put16(std::string& zip, std::size_t at, std::uint16_t v) {
  zip[at] = char(v & 0xFF);
  zip[at + 1] = char(v >> 8);
}
inline void Put32(std::string& zip, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) zip[at + k] = char((v >> (8 * k)) & 0xFF);
}

// The first entry's inflated size, in both its headers.
inline std::string WithClaimedSize(std::string zip, std::uint32_t size) {
  Put32(zip, 22, size);
  Put32(zip, CentralRecord(zip) + 24, size);
  return zip;
}

// The first entry marked as encrypted, in both its headers.
inline std::string WithEncryptionFlag(std::string zip) {
  Put16(zip, 6, std::uint16_t(std::uint8_t(zip[6]) | 1));
  const std::size_t central = CentralRecord(zip) + 8;
  Put16(zip, central, std::uint16_t(std::uint8_t(zip[central]) | 1));
  return zip;
}

}  // namespace testsupport
