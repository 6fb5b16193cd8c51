/*
 * Translates settings between typed values and the raw bytes the registry holds. Reads go through
 * Query, whose nullopt keeps a failed read apart from an empty value, and bytes are decoded low
 * byte first, as the writers store them. The overloads without a key open the application key for
 * one read; the writers need a key from the caller and return the result of SetValue.
 */
#include "app/SettingsStore.h"

#include <cstring>
#include <vector>

namespace settings {
namespace {

std::optional<std::vector<std::uint8_t>> Query(const platform::RegKey& key,
                                               std::u16string_view name) {
  std::vector<std::uint8_t> buffer(kReadBufferSize);
  // Goes in as the capacity and comes back as the value's length, to which the buffer is then cut.
  std::uint32_t size = kReadBufferSize;
  if (!key.QueryValue(name, buffer.data(), &size)) return std::nullopt;
  buffer.resize(size);
  return buffer;
}

std::u16string StringUpToNul(const std::vector<std::uint8_t>& bytes) {
  std::u16string text;
  // Stops before an odd last byte: 5 bytes give at most two characters.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t ch = char16_t(bytes[i] | (bytes[i + 1] << 8));
    if (ch == 0) break;
    text += ch;
  }
  return text;
}

}  // namespace

bool ReadOnOff(const platform::RegKey& key, const AppSetting& setting) {
  const auto value = ReadString(key, setting.name);
  // "10" counts as on; absent and empty values are off without consulting defaultValue, which is 0
  // for the on/off settings.
  return value && !value->empty() && (*value)[0] == u'1';
}

std::optional<std::u16string> ReadString(const platform::RegKey& key, std::u16string_view name) {
  const auto bytes = Query(key, name);
  if (!bytes) return std::nullopt;
  return StringUpToNul(*bytes);
}

std::uint32_t ReadColour(const platform::RegKey& key, const AppSetting& setting) {
  const auto bytes = Query(key, setting.name);
  if (!bytes || bytes->size() < 4) return setting.defaultValue;
  // Widened before shifting, so a high byte of 0x80 or more cannot overflow a signed int. Bytes FF
  // FF FF 00 give 0x00FFFFFF.
  return std::uint32_t((*bytes)[0]) | (std::uint32_t((*bytes)[1]) << 8) |
         (std::uint32_t((*bytes)[2]) << 16) | (std::uint32_t((*bytes)[3]) << 24);
}

bool ReadOnOff(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  return key && ReadOnOff(*key, setting);
}

std::optional<std::u16string> ReadString(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  if (!key) return std::nullopt;
  return ReadString(*key, setting.name);
}

std::uint32_t ReadColour(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  return key ? ReadColour(*key, setting) : setting.defaultValue;
}

bool WriteString(platform::RegKey& key, std::u16string_view name, std::u16string_view value) {
  std::vector<std::uint8_t> bytes;
  // Room for the NUL as well: "1" is stored as 31 00 00 00, and an empty string as two zero bytes.
  bytes.reserve((value.size() + 1) * 2);
  for (char16_t ch : value) {
    bytes.push_back(std::uint8_t(ch & 0xFF));
    bytes.push_back(std::uint8_t(ch >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return key.SetValue(name, platform::REG_SZ, bytes.data(), std::uint32_t(bytes.size()));
}

bool WriteOnOff(platform::RegKey& key, const AppSetting& setting, bool on) {
  return WriteString(key, setting.name, on ? u"1" : u"0");
}

bool WriteColour(platform::RegKey& key, const AppSetting& setting, std::uint32_t colour) {
  const std::uint8_t bytes[4] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                 std::uint8_t(colour >> 16), std::uint8_t(colour >> 24)};
  return key.SetValue(setting.name, platform::REG_DWORD, bytes, 4);
}

}  // namespace settings
