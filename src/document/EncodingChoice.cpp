/*
 * Remembers which encoding a reader picked for a book and turns that pick into what the decoder is
 * told. The name is stored as a string under the book's path, and a lookup that finds no usable
 * name falls back to automatic detection, so callers need no error path.
 */
#include "document/EncodingChoice.h"

#include <array>
#include <cstdint>

#include "document/SettingsStore.h"
#include "platform/Registry.h"

static_assert(kEncodingKey.starts_with(settings::kAppKey));

namespace {

// The stored names, by choice; 自動 is never stored.
constexpr std::u16string_view kStoredNames[] = {u"", u"Shift_JIS", u"UTF-8", u"UTF-16"};

}  // namespace

EncodingChoice ReadEncodingChoice(const std::u16string& path) {
  if (path.empty()) return EncodingChoice::kAuto;
  const auto key = platform::RegKey::OpenForRead(kEncodingKey);
  if (!key) return EncodingChoice::kAuto;
  // Room for the longest name and more: a longer value is no name of ours.
  std::array<std::uint8_t, 64> buffer{};
  std::uint32_t size = buffer.size();
  std::uint32_t type = 0;
  if (!key->QueryValue(path, buffer.data(), &size, &type) || type != platform::REG_SZ)
    return EncodingChoice::kAuto;
  const std::u16string name = platform::DecodeRegString(buffer.data(), size);
  // The index is the enum value, so the names must stay in enum order: "UTF-8" at 2 gives kUtf8.
  // The search starts at 1 because automatic detection has no stored name.
  for (int k = 1; k < int(std::size(kStoredNames)); ++k)
    if (name == kStoredNames[k]) return EncodingChoice(k);
  return EncodingChoice::kAuto;
}

bool StoreEncodingChoice(const std::u16string& path, const EncodingChoice choice) {
  if (path.empty()) return false;
  const int index = static_cast<int>(choice);
  // Automatic detection and any number outside the table remove the value, so the table is never
  // indexed out of bounds below.
  if (index <= 0 || index >= int(std::size(kStoredNames))) return DeleteEncodingChoices({path});
  auto key = platform::RegKey::CreateOrOpen(kEncodingKey);
  if (!key) return false;
  platform::RegBatch batch;
  batch.SetString(path, kStoredNames[index]);
  return key->Apply(batch);
}

bool DeleteEncodingChoices(const std::vector<std::u16string>& paths) {
  if (paths.empty()) return true;
  auto key = platform::RegKey::OpenFullAccess(kEncodingKey);
  if (!key) return true;  // no book has a choice
  platform::RegBatch batch;
  for (const std::u16string& path : paths) batch.Delete(path);
  return key->Apply(batch);
}

platform::TextEncoding ForcedEncoding(const EncodingChoice choice, const char* bytes,
                                      const std::size_t size) {
  using platform::TextEncoding;
  switch (choice) {
    case EncodingChoice::kShiftJis: return TextEncoding::kCp932;
    case EncodingChoice::kUtf8: return TextEncoding::kUtf8;
    case EncodingChoice::kUtf16:
      // The length test keeps both reads inside the data. FE FF gives big-endian; FF FE, other
      // bytes or fewer than two give little-endian.
      return size >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF' ? TextEncoding::kUtf16Be
                                                                   : TextEncoding::kUtf16Le;
    default: return TextEncoding::kAuto;
  }
}
