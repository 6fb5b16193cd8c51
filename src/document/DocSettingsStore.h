#pragma once
// The per-document settings record: 188 bytes of little-endian 32-bit words and a face name,
// stored under the document's path, with "DefaultVal" and "ResumeFile" beside it. One table
// says where each setting lies, which values read back, and which sheet page edits it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextDecoder.h"
#include "platform/Types.h"

// The settings of one document, under the names the page view and the sheet's pages use: each
// of them is a DocSettings, and copies go through the table below.
struct DocSettings {
  int m_nFontSize = 14;
  int m_nRubySize = 8;
  int m_nLineSpacing = 8;
  BOOL m_bShowRuby = FALSE;
  int m_nRubyGap = 1;
  int m_nTopLine = 0;
  int m_nLayout = 0;
  int m_nDocType = 0;
  int m_nKinsokuArea = 0;
  BOOL m_bBold = FALSE;
  std::u16string m_strFontFace;
  // The place m_nTopLine stands for: the text index of the top line's first character and a
  // check of the book it was taken in: the book file's size and encoding as PlaceCheckOf gives
  // them, or in older records the text length. -1 in both: only the display line is known.
  int m_nPlaceIndex = -1;
  int m_nPlaceCheck = -1;
};

// The part of the settings one place edits.
enum class DocSettingsGroup { Font, Display, Position };

// What a stored value outside low..high reads back as.
// Held: the nearest end of the range. Set: a flag that any other value turns on, written back
// as 1.
enum class OutOfRange { Kept, Zero, Held, Set };

struct DocSettingsField {
  std::size_t offset;
  int DocSettings::*field;
  DocSettingsGroup group;
  OutOfRange outside = OutOfRange::Kept;
  int low = 0;
  int high = 0;
};

inline constexpr DocSettingsField kDocSettingsFields[] = {
    // The sizes are held to what the font page offers, so no sum of them can overflow.
    {0, &DocSettings::m_nFontSize, DocSettingsGroup::Font, OutOfRange::Held, 6, 24},
    {4, &DocSettings::m_nRubySize, DocSettingsGroup::Font, OutOfRange::Held, 5, 12},
    {8, &DocSettings::m_nLineSpacing, DocSettingsGroup::Font, OutOfRange::Held, 0, 24},
    {12, &DocSettings::m_bShowRuby, DocSettingsGroup::Font, OutOfRange::Set, 0, 1},
    {16, &DocSettings::m_nRubyGap, DocSettingsGroup::Font, OutOfRange::Held, 0, 3},
    {20, &DocSettings::m_nTopLine, DocSettingsGroup::Position, OutOfRange::Held, 0, INT32_MAX},
    {24, &DocSettings::m_nLayout, DocSettingsGroup::Display, OutOfRange::Zero, 0, 5},
    {28, &DocSettings::m_nDocType, DocSettingsGroup::Display, OutOfRange::Zero, 0, 3},
    // 3 is what the document-settings page offers, so it must survive a round trip.
    {32, &DocSettings::m_nKinsokuArea, DocSettingsGroup::Display, OutOfRange::Zero, 0, 3},
    {36, &DocSettings::m_bBold, DocSettingsGroup::Font, OutOfRange::Zero, 0, 1},
    {44, &DocSettings::m_nPlaceIndex, DocSettingsGroup::Position, OutOfRange::Held, -1, INT32_MAX},
    {48, &DocSettings::m_nPlaceCheck, DocSettingsGroup::Position, OutOfRange::Kept, INT32_MIN,
     INT32_MAX},
};
// The face name belongs to the font group; it has a marker word and a field of its own.

// A place check from the book file's byte size and the encoding its text is read in, both known
// before the text is decoded: -2 - (4 x size + encoding), below -1 so that it is never taken for
// a text length (an older reader holds it at -1, no check, and shows the stored display line).
// -1 for a file too large to have one.
constexpr int PlaceCheckOf(std::uint64_t fileSize, platform::TextEncoding encoding) {
  const int kind = static_cast<int>(encoding) - static_cast<int>(platform::TextEncoding::kCp932);
  if (kind < 0 || kind > 3 || fileSize > (std::uint64_t{INT32_MAX} - 1 - 3) / 4) return -1;
  return -2 - (static_cast<int>(fileSize) * 4 + kind);
}

inline constexpr std::size_t kDocSettingsRecordSize = 188;
inline constexpr std::size_t kMaxFaceNameLength = 63;  // and its NUL, in 64 code units
using DocSettingsRecord = std::array<std::uint8_t, kDocSettingsRecordSize>;

// What a reader starts with while no book has been stored (no usable "DefaultVal"): vertical
// writing, ruby shown at half the body size with room between the lines for it, kinsoku area 1
// and an 18-pixel Mincho body (fontconfig's Japanese serif without IPA明朝), as a Japanese book
// is read.
DocSettings FirstRunDocSettings();

// Copies the settings of one group.
void CopyDocSettings(const DocSettings& from, DocSettings& to, DocSettingsGroup group);

DocSettingsRecord EncodeDocSettings(const DocSettings& settings);

// The settings of a stored value, each field read back as its row says. Nullopt when the value
// is not a usable record: not binary, shorter than a record, or with sizes that would leave
// no line pitch.
std::optional<DocSettings> DecodeDocSettings(const std::uint8_t* data, std::size_t size,
                                             std::uint32_t type);

// Writes the record under `name`, the same bytes as "DefaultVal" (but for the notation when
// `defaultDocType` gives the one "DefaultVal" keeps), and `resumeFile` as "ResumeFile", in one
// batch. False when nothing was written.
bool StoreDocSettings(const std::u16string& name, const DocSettings& settings,
                      const std::u16string& resumeFile,
                      std::optional<int> defaultDocType = std::nullopt);

// The values a book's record, "DefaultVal" and "ResumeFile" hold, as stored, to put back later.
struct DocSettingsSnapshot {
  struct Value {
    std::u16string name;
    bool present = false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
  };
  std::vector<Value> values;
};
DocSettingsSnapshot TakeDocSettingsSnapshot(const std::u16string& name);
// The three values as the snapshot found them, an absent one deleted, in one batch.
void RestoreDocSettingsSnapshot(const DocSettingsSnapshot& snapshot);

// The record stored under `name`; nullopt when the key or a usable record is missing.
std::optional<DocSettings> ReadDocSettings(const std::u16string& name);
