/*
 * Converts a document's settings to and from a fixed byte record and moves that record in and out
 * of the registry. Encoding and decoding walk the same field table, while the face name, which has
 * no row there, is handled by hand in both. Storing writes three values as one batch; a snapshot
 * taken beforehand holds the same three undecoded, so that they can be put back. Reading yields
 * settings only when the decoder accepts the stored value.
 */
#include "document/DocSettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/SettingsStore.h"
#include "platform/FontEngine.h"
#include "platform/RegValue.h"
#include "platform/Registry.h"

namespace {

// Fills the gap the field table leaves between the words at 36 and 44; a new row must not use it.
constexpr std::size_t kFaceMarkerOffset = 40;
constexpr std::size_t kReservedOffset = 52;  // two words no one uses yet
// The face field runs to the record's end: 60 + 2 x 64 = 188.
constexpr std::size_t kFaceOffset = 60;
constexpr std::int32_t kFaceMarker = 200;
constexpr std::int32_t kNoFace = -1;
constexpr std::u16string_view kDefaultFace = u"ＭＳ ゴシック";
// The body face of a reader's first start (Debian's fonts-ipafont-mincho).
constexpr std::u16string_view kBookFace = u"IPA明朝";

void PutWord(DocSettingsRecord& record, std::size_t offset, std::int32_t value) {
  // Shifting the unsigned form puts the lowest byte first on any machine: -2 becomes FE FF FF FF.
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) record[offset + k] = std::uint8_t(u >> (8 * k));
}

// Checks no bounds: the caller makes sure that four bytes lie at `offset`.
std::int32_t GetWord(const std::uint8_t* data, std::size_t offset) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t(data[offset + k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

}  // namespace

DocSettings FirstRunDocSettings() {
  // fontconfig is asked once a run: the installed fonts do not change under the reader.
  static const std::u16string mincho = platform::MatchedFamily(kBookFace, "serif");
  // Fields not set below keep the defaults of DocSettings, such as a ruby gap of 1.
  DocSettings s;
  s.m_nLayout = 3;
  s.m_bShowRuby = TRUE;
  s.m_nKinsokuArea = 1;
  s.m_nFontSize = 18;
  s.m_nRubySize = 9;
  s.m_nLineSpacing = 12;  // the ruby and its gap of 1 between two lines, and a little air
  s.m_strFontFace = mincho;
  return s;
}

// Fields of the other groups stay as they are in `to`, so copying the font settings does not move
// the reading position.
void CopyDocSettings(const DocSettings& from, DocSettings& to, DocSettingsGroup group) {
  for (const DocSettingsField& f : kDocSettingsFields) {
    if (f.group == group) to.*f.field = from.*f.field;
  }
  if (group == DocSettingsGroup::Font) to.m_strFontFace = from.m_strFontFace;
}

DocSettingsRecord EncodeDocSettings(const DocSettings& s) {
  DocSettingsRecord record{};
  for (const DocSettingsField& f : kDocSettingsFields) PutWord(record, f.offset, s.*f.field);
  PutWord(record, kFaceMarkerOffset, kFaceMarker);
  for (std::size_t k = 0; k < 2; ++k) PutWord(record, kReservedOffset + 4 * k, -1);
  // The cut keeps the copy below inside the record: 63 code units and a NUL take 128 bytes, just
  // what is left after offset 60.
  const std::vector<std::uint8_t> face =
      platform::EncodeRegString(std::u16string_view(s.m_strFontFace).substr(0, kMaxFaceNameLength));
  std::copy(face.begin(), face.end(), record.begin() + kFaceOffset);
  return record;  // the unused rest of the face field is zero
}

std::optional<DocSettings> DecodeDocSettings(const std::uint8_t* data, std::size_t size,
                                             std::uint32_t type) {
  // The size check comes before any word is read, as every offset used below relies on it. Bytes
  // past the record's length are ignored.
  if (type != platform::REG_BINARY || size < kDocSettingsRecordSize) return std::nullopt;
  DocSettings s;
  for (const DocSettingsField& f : kDocSettingsFields) {
    const std::int32_t value = GetWord(data, f.offset);
    // The geometry divides by both; such a record was never written by the reader.
    if (f.field == &DocSettings::m_nFontSize && value <= 0) return std::nullopt;
    // Tests the raw words, before either is held to its range, and adds in 64 bits so that huge
    // values cannot overflow. With a size of 14, a spacing of -14 is refused, while -3 passes here
    // and is then held at 0.
    if (f.field == &DocSettings::m_nLineSpacing && std::int64_t(value) + GetWord(data, 0) <= 0)
      return std::nullopt;
    const bool inside = value >= f.low && value <= f.high;
    // Outside its range a value follows its row: a font size of 30 reads as 24, a layout of 9 as
    // 0, and a ruby flag of 2 as 1, though a bold flag of 2 reads as 0.
    switch (inside ? OutOfRange::Kept : f.outside) {
      case OutOfRange::Kept: s.*f.field = value; break;
      case OutOfRange::Zero: s.*f.field = 0; break;
      case OutOfRange::Held: s.*f.field = std::clamp(value, f.low, f.high); break;
      case OutOfRange::Set: s.*f.field = f.high; break;
    }
  }
  // Only -1 selects the default face; any other marker means the name is read from the face field.
  if (GetWord(data, kFaceMarkerOffset) == kNoFace) {
    s.m_strFontFace = kDefaultFace;
  } else {
    s.m_strFontFace = platform::DecodeRegString(data + kFaceOffset, 2 * (kMaxFaceNameLength + 1));
  }
  return s;
}

bool StoreDocSettings(const std::u16string& name, const DocSettings& settings,
                      const std::u16string& resumeFile, std::optional<int> defaultDocType) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key) return false;
  const DocSettingsRecord record = EncodeDocSettings(settings);
  DocSettingsRecord defaults = record;
  if (defaultDocType) {
    // Works on a copy, so the book's own record keeps its notation and only the default record
    // gets the other one.
    DocSettings withType = settings;
    withType.m_nDocType = *defaultDocType;
    defaults = EncodeDocSettings(withType);
  }
  // One batch: a crash never leaves a record without its "DefaultVal" and "ResumeFile".
  platform::RegBatch batch;
  batch.Set(name, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
  batch.Set(settings::kDefaultValName, platform::REG_BINARY, defaults.data(),
            std::uint32_t(defaults.size()));
  batch.SetString(settings::kResumeFile.name, resumeFile);
  return key->Apply(batch);
}

DocSettingsSnapshot TakeDocSettingsSnapshot(const std::u16string& name) {
  DocSettingsSnapshot snapshot;
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  for (std::u16string_view valueName :
       {std::u16string_view(name), settings::kDefaultValName, settings::kResumeFile.name}) {
    DocSettingsSnapshot::Value value;
    value.name = valueName;
    // Without a key, each value is recorded as absent.
    if (const auto stored = key ? platform::QueryWholeValue(*key, valueName) : std::nullopt) {
      value.present = true;
      // Type and bytes are kept undecoded, so even a value the decoder would refuse goes back
      // unchanged.
      value.type = stored->type;
      value.data = stored->data;
    }
    snapshot.values.push_back(std::move(value));
  }
  return snapshot;
}

void RestoreDocSettingsSnapshot(const DocSettingsSnapshot& snapshot) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  if (!key || snapshot.values.empty()) return;
  platform::RegBatch batch;
  for (const DocSettingsSnapshot::Value& v : snapshot.values) {
    if (v.present) {
      batch.Set(v.name, v.type, v.data.data(), std::uint32_t(v.data.size()));
    } else {
      // Takes away a value that was first stored after the snapshot.
      batch.Delete(v.name);
    }
  }
  key->Apply(batch);
}

std::optional<DocSettings> ReadDocSettings(const std::u16string& name) {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return std::nullopt;
  DocSettingsRecord buffer{};
  // Goes in as the buffer's capacity; the decoder then judges the size and type the query leaves
  // here.
  std::uint32_t size = buffer.size();
  std::uint32_t type = 0;
  if (!key->QueryValue(name, buffer.data(), &size, &type)) return std::nullopt;
  return DecodeDocSettings(buffer.data(), size, type);
}
