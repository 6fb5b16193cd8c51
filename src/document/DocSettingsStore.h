#pragma once
// The per-document settings record: 188 bytes of little-endian 32-bit words and a face name,
// stored under the document's path, with "DefaultVal" and "ResumeFile" beside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct DocSettings {
  int nFontSize = 14;
  int nRubySize = 8;
  int nLineSpacing = 8;
  int bShowRuby = 0;
  int nRubyGap = 1;
  int nTopLine = 0;
  int nLayout = 0;
  int nDocType = 0;
  int nKinsokuArea = 0;
  int bBold = 0;
  std::u16string strFontFace;
};

inline constexpr std::size_t kDocSettingsRecordSize = 188;
inline constexpr std::size_t kMaxFaceNameLength = 63;  // and its NUL, in 64 code units
using DocSettingsRecord = std::array<std::uint8_t, kDocSettingsRecordSize>;

DocSettingsRecord EncodeDocSettings(const DocSettings& settings);

// The settings of a stored value, with out-of-range fields reset to 0. Nullopt when the value
// is not a usable record: not binary, shorter than a record, or with sizes that would leave
// no line pitch.
std::optional<DocSettings> DecodeDocSettings(const std::uint8_t* data, std::size_t size,
                                             std::uint32_t type);

// Writes the record under `name`, the same bytes as "DefaultVal", and `resumeFile` as
// "ResumeFile". Does nothing when the key cannot be made.
void StoreDocSettings(const std::u16string& name, const DocSettings& settings,
                      const std::u16string& resumeFile);

// The record stored under `name`; nullopt when the key or a usable record is missing.
std::optional<DocSettings> ReadDocSettings(const std::u16string& name);
