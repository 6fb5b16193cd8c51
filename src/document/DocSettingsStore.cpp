#include "document/DocSettingsStore.h"

#include <algorithm>
#include <cstdint>

#include "app/SettingsStore.h"
#include "platform/Registry.h"

namespace {

constexpr std::size_t kFaceMarkerOffset = 40;
constexpr std::size_t kReservedOffset = 44;
constexpr std::size_t kFaceOffset = 60;
constexpr std::int32_t kFaceMarker = 200;
constexpr std::int32_t kNoFace = -1;
constexpr std::u16string_view kDefaultFace = u"ＭＳ ゴシック";

void PutWord(DocSettingsRecord& record, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) record[offset + k] = std::uint8_t(u >> (8 * k));
}

std::int32_t GetWord(const std::uint8_t* data, std::size_t offset) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t(data[offset + k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

int InRangeOrZero(int value, int low, int high) { return value < low || value > high ? 0 : value; }

}  // namespace

DocSettingsRecord EncodeDocSettings(const DocSettings& s) {
  DocSettingsRecord record{};
  const std::int32_t words[] = {s.nFontSize,    s.nRubySize, s.nLineSpacing, s.bShowRuby,
                                s.nRubyGap,     s.nTopLine,  s.nLayout,      s.nDocType,
                                s.nKinsokuArea, s.bBold};
  for (std::size_t k = 0; k < std::size(words); ++k) PutWord(record, 4 * k, words[k]);
  PutWord(record, kFaceMarkerOffset, kFaceMarker);
  for (std::size_t k = 0; k < 4; ++k) PutWord(record, kReservedOffset + 4 * k, -1);
  const std::size_t length = std::min(s.strFontFace.size(), kMaxFaceNameLength);
  for (std::size_t k = 0; k < length; ++k) {
    record[kFaceOffset + 2 * k] = std::uint8_t(s.strFontFace[k] & 0xFF);
    record[kFaceOffset + 2 * k + 1] = std::uint8_t(s.strFontFace[k] >> 8);
  }
  return record;  // the NUL and the unused rest of the face field are zero
}

std::optional<DocSettings> DecodeDocSettings(const std::uint8_t* data, std::size_t size,
                                             std::uint32_t type) {
  if (type != platform::REG_BINARY || size < kDocSettingsRecordSize) return std::nullopt;
  DocSettings s;
  s.nFontSize = GetWord(data, 0);
  s.nRubySize = GetWord(data, 4);
  s.nLineSpacing = GetWord(data, 8);
  s.bShowRuby = GetWord(data, 12);
  s.nRubyGap = GetWord(data, 16);
  s.nTopLine = GetWord(data, 20);
  // The geometry divides by both; such a record was never written by the reader.
  if (s.nFontSize <= 0 || std::int64_t(s.nLineSpacing) + s.nFontSize <= 0) return std::nullopt;
  s.nLayout = InRangeOrZero(GetWord(data, 24), 0, 5);
  s.nDocType = InRangeOrZero(GetWord(data, 28), 0, 2);
  // 3 is what the document-settings page offers, so it must survive a round trip.
  s.nKinsokuArea = InRangeOrZero(GetWord(data, 32), 0, 3);
  s.bBold = InRangeOrZero(GetWord(data, 36), 0, 1);
  if (GetWord(data, kFaceMarkerOffset) == kNoFace) {
    s.strFontFace = kDefaultFace;
  } else {
    for (std::size_t k = 0; k <= kMaxFaceNameLength; ++k) {
      const char16_t ch =
          char16_t(data[kFaceOffset + 2 * k] | (data[kFaceOffset + 2 * k + 1] << 8));
      if (ch == 0) break;
      s.strFontFace += ch;
    }
  }
  return s;
}

void StoreDocSettings(const std::u16string& name, const DocSettings& settings,
                      const std::u16string& resumeFile) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key) return;
  const DocSettingsRecord record = EncodeDocSettings(settings);
  key->SetValue(name, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
  key->SetValue(settings::kDefaultValName, platform::REG_BINARY, record.data(),
                std::uint32_t(record.size()));
  settings::WriteString(*key, settings::kResumeFile.name, resumeFile);
}

std::optional<DocSettings> ReadDocSettings(const std::u16string& name) {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return std::nullopt;
  DocSettingsRecord buffer{};
  std::uint32_t size = buffer.size();
  std::uint32_t type = 0;
  if (!key->QueryValue(name, buffer.data(), &size, &type)) return std::nullopt;
  return DecodeDocSettings(buffer.data(), size, type);
}
