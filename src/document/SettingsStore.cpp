/*
 * Moves the application's settings between the registry and an AppSettings by walking one table,
 * kAppSettings, whose rows hold member pointers to the fields they fill. Reads go through Query
 * and are then decoded by kind. Writes are gathered in a RegBatch and applied together. Rows with
 * no member pointer, such as kResumeFile, are passed over by the bulk functions and reached only
 * through the single-value ones. A new setting that gets a row with a place is thus read, copied
 * and written without further code here.
 */
#include "document/SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Utf.h"

namespace settings {
namespace {

std::optional<std::vector<std::uint8_t>> Query(const platform::RegKey& key,
                                               std::u16string_view name) {
  // `size` goes in as the buffer's capacity and is used afterwards as the count of bytes read, so
  // the resize cuts off the unused tail that DecodeRegString and ReadColour would otherwise take
  // as data.
  std::vector<std::uint8_t> buffer(kReadBufferSize);
  std::uint32_t size = kReadBufferSize;
  if (!key.QueryValue(name, buffer.data(), &size)) return std::nullopt;
  buffer.resize(size);
  return buffer;
}

// A decimal integer as the C library reads one: leading blanks, a sign, digits; 0 otherwise.
int DecimalValue(const std::u16string& text) {
  const std::string bytes = platform::Utf16ToUtf8(text);
  const long value = std::strtol(bytes.c_str(), nullptr, 10);
  // Where long has 64 bits, "3000000000" gives 0 here; a bare cast would wrap it to a negative
  // number.
  return value > INT32_MAX || value < INT32_MIN ? 0 : int(value);
}

// A decimal value held inside the row's range; 0 when absent.
int ReadDecimal(const platform::RegKey& key, const AppSetting& row) {
  // For kPageMargin (0 to 100), "250" gives 100 and "abc" gives 0. An absent value skips the
  // clamp, so its 0 is in range only because the ranges of the rows read this way start at 0.
  const auto text = ReadString(key, row.name);
  return text ? std::clamp(DecimalValue(*text), row.range.low, row.range.high) : 0;
}

// The row must have the member pointer its kind uses, since it is dereferenced unchecked. Callers
// test HasPlace first: kResumeFile is a String row whose `text` is null.
void ReadByKind(const platform::RegKey& key, const AppSetting& row, AppSettings& values) {
  switch (row.kind) {
    case Kind::Number: values.*row.number = ReadDecimal(key, row); break;
    case Kind::OnOff: values.*row.number = ReadChoice(key, row); break;
    case Kind::Colour: values.*row.colour = ReadColour(key, row); break;
    case Kind::String:
      values.*row.text = ReadString(key, row.name).value_or(DefaultText(row));
      break;
  }
}

bool HasPlace(const AppSetting& row) { return row.number || row.text || row.colour; }

// An on/off row's value as it is stored: a value inside the range as it is, any other one on.
int ChoiceOf(const AppSetting& row, int value) {
  // kAntiAlias keeps 2, its range being 0 to 2, while 5 in a 0 to 1 row becomes TRUE.
  if (value >= row.range.low && value <= row.range.high) return value;
  return value != 0 ? TRUE : FALSE;
}

}  // namespace

// Strings stay empty, and freshValue plays no part: the page margin starts at 0 here, not at the
// 27 a new store is given.
AppSettings::AppSettings() {
  for (const AppSetting* row : kAppSettings) {
    if (row->number) this->*row->number = int(row->defaultValue);
    if (row->colour) this->*row->colour = row->defaultValue;
  }
}

// The function is called anew each time, so the text can differ between two calls in one run.
std::u16string DefaultText(const AppSetting& setting) {
  return setting.currentDefault ? setting.currentDefault() : std::u16string(setting.defaultText);
}

bool IsAppSettingName(std::u16string_view name) {
  return std::any_of(std::begin(kAppSettings), std::end(kAppSettings),
                     [name](const AppSetting* row) { return row->name == name; });
}

void ReadAppSettings(const platform::RegKey* key, AppSettings& values) {
  for (const AppSetting* row : kAppSettings) {
    if (!HasPlace(*row)) continue;
    if (key) {
      ReadByKind(*key, *row, values);
    } else if (row->text && (values.*row->text).empty()) {
      // Nothing newer than the values can be read: they are shown again, a missing text as its
      // default.
      values.*row->text = DefaultText(*row);
    }
  }
}

void ReadAppSettingsAtStart(AppSettings& values) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  // `values` is left as passed, so the caller gets defaults only from a freshly constructed
  // AppSettings.
  if (!key) return;
  for (const AppSetting* row : kAppSettings) {
    if (!HasPlace(*row)) continue;
    switch (row->atStart) {
      case AtStart::Skip: break;
      case AtStart::ByKind: ReadByKind(*key, *row, values); break;
      // An Overlap stored as "7" becomes 1 here, where ReadByKind would make it 0 through
      // ReadChoice.
      case AtStart::DecimalInRange: values.*row->number = ReadDecimal(*key, *row); break;
    }
  }
}

bool SeedFreshStore() {
  // This test has to come before CreateOrOpen, which makes the key and would leave nothing to tell
  // a new store from an old one.
  if (platform::RegKey::OpenForRead(kAppKey)) return false;
  auto key = platform::RegKey::CreateOrOpen(kAppKey);
  if (!key) return false;
  platform::RegBatch batch;
  for (const AppSetting* row : kAppSettings)
    if (row->freshValue)
      batch.SetString(row->name, platform::Utf8ToUtf16(std::to_string(*row->freshValue)));
  return key->Apply(batch);
}

void AddAppSettings(platform::RegBatch& batch, const AppSettings& values) {
  for (const AppSetting* row : kAppSettings) {
    if (row->text) batch.SetString(row->name, values.*row->text);
    if (row->number && row->kind == Kind::Number) {
      // A margin of 150 is stored as "100"; the field in `values` keeps 150.
      const int value = std::clamp(values.*row->number, row->range.low, row->range.high);
      batch.SetString(row->name, platform::Utf8ToUtf16(std::to_string(value)));
    } else if (row->number) {
      // One character is enough only while a row's range stays within 0 to 9, which is also all
      // that ReadChoice can read back.
      batch.SetString(row->name,
                      std::u16string(1, char16_t(u'0' + ChoiceOf(*row, values.*row->number))));
    }
    if (row->colour) AddColour(batch, *row, values.*row->colour);
  }
}

bool WriteAppSettings(platform::RegKey& key, const AppSettings& values) {
  platform::RegBatch batch;
  AddAppSettings(batch, values);
  return key.Apply(batch);
}

// Numbers are copied without a clamp; they are held to their range when written or read.
void CopyAppSettings(const AppSettings& from, AppSettings& to) {
  for (const AppSetting* row : kAppSettings) {
    if (row->text) to.*row->text = from.*row->text;
    if (row->colour) to.*row->colour = from.*row->colour;
    if (row->number && row->kind == Kind::Number)
      to.*row->number = from.*row->number;
    else if (row->number)
      to.*row->number = ChoiceOf(*row, from.*row->number);
  }
}

bool ReadOnOff(const platform::RegKey& key, const AppSetting& setting) {
  const auto value = ReadString(key, setting.name);
  // Only "1" counts as on, so a kAntiAlias value of "2" reads as off here; ReadChoice tells the
  // views apart.
  return value && !value->empty() && (*value)[0] == u'1';
}

int ReadChoice(const platform::RegKey& key, const AppSetting& setting) {
  const auto value = ReadString(key, setting.name);
  if (!value || value->empty()) return 0;
  const int digit = int((*value)[0]) - int(u'0');
  // A character below "0" makes `digit` negative, and the lower bound of at least 0 turns it away.
  // "27" in a 0 to 2 row reads as 2, the rest being ignored.
  return digit >= std::max(setting.range.low, 0) && digit <= setting.range.high ? digit : 0;
}

std::optional<std::u16string> ReadString(const platform::RegKey& key, std::u16string_view name) {
  const auto bytes = Query(key, name);
  if (!bytes) return std::nullopt;
  return platform::DecodeRegString(bytes->data(), bytes->size());
}

std::uint32_t ReadColour(const platform::RegKey& key, const AppSetting& setting) {
  const auto bytes = Query(key, setting.name);
  if (!bytes || bytes->size() < 4) return setting.defaultValue;
  // The lowest byte comes first, as AddColour writes it, whatever the machine's byte order: 00 00
  // FF 00 gives 0x00FF0000.
  return std::uint32_t((*bytes)[0]) | (std::uint32_t((*bytes)[1]) << 8) |
         (std::uint32_t((*bytes)[2]) << 16) | (std::uint32_t((*bytes)[3]) << 24);
}

bool ReadOnOff(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  return key && ReadOnOff(*key, setting);
}

int ReadChoice(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  return key ? ReadChoice(*key, setting) : 0;
}

// The row's default text is not filled in; a caller that wants it uses DefaultText on nullopt.
std::optional<std::u16string> ReadString(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  if (!key) return std::nullopt;
  return ReadString(*key, setting.name);
}

std::uint32_t ReadColour(const AppSetting& setting) {
  const auto key = platform::RegKey::OpenForRead(kAppKey);
  return key ? ReadColour(*key, setting) : setting.defaultValue;
}

void AddOnOff(platform::RegBatch& batch, const AppSetting& setting, bool on) {
  batch.SetString(setting.name, on ? u"1" : u"0");
}

void AddColour(platform::RegBatch& batch, const AppSetting& setting, std::uint32_t colour) {
  const std::uint8_t bytes[4] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                 std::uint8_t(colour >> 16), std::uint8_t(colour >> 24)};
  batch.Set(setting.name, platform::REG_DWORD, bytes, 4);
}

bool WriteString(platform::RegKey& key, std::u16string_view name, std::u16string_view value) {
  platform::RegBatch batch;
  batch.SetString(name, value);
  return key.Apply(batch);
}

bool WriteOnOff(platform::RegKey& key, const AppSetting& setting, bool on) {
  platform::RegBatch batch;
  AddOnOff(batch, setting, on);
  return key.Apply(batch);
}

bool WriteColour(platform::RegKey& key, const AppSetting& setting, std::uint32_t colour) {
  platform::RegBatch batch;
  AddColour(batch, setting, colour);
  return key.Apply(batch);
}

}  // namespace settings
