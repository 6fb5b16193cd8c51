#pragma once
// The application settings in the registry: one table of names, kinds and defaults, and the
// reading and writing rules every reader goes through.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace settings {

// The application's key under HKEY_CURRENT_USER; the framework's profile sections are its subkeys.
inline constexpr std::u16string_view kAppKey = u"Software\\Mikazuki\\Tanzaku";

// Every read queries into a buffer of this size; a larger value counts as absent.
inline constexpr std::uint32_t kReadBufferSize = 512;

enum class Kind { OnOff, String, Colour };

struct AppSetting {
  std::u16string_view name;
  Kind kind;
  std::uint32_t defaultValue;  // on/off and colours; strings default to absent
};

inline constexpr AppSetting kEditorCommand{u"EditorCommand", Kind::String, 0};
inline constexpr AppSetting kBootResume{u"BootResume", Kind::OnOff, 0};
inline constexpr AppSetting kAntiAlias{u"AntiAlias", Kind::OnOff, 0};
inline constexpr AppSetting kOverlap{u"Overlap", Kind::OnOff, 0};
inline constexpr AppSetting kForeColor{u"ForeColor", Kind::Colour, 0x000000};
inline constexpr AppSetting kBackColor{u"BackColor", Kind::Colour, 0xFFFFFF};
inline constexpr AppSetting kResumeFile{u"ResumeFile", Kind::String, 0};

// Per-document companions, written with every settings record.
inline constexpr std::u16string_view kDefaultValName = u"DefaultVal";

// Readers on a key already open for reading.
// On when the value reads and its first character is "1".
bool ReadOnOff(const platform::RegKey& key, const AppSetting& setting);
// The string up to its NUL; nullopt when absent or too large.
std::optional<std::u16string> ReadString(const platform::RegKey& key, std::u16string_view name);
// The first four bytes, whatever the type; the default when absent or shorter.
std::uint32_t ReadColour(const platform::RegKey& key, const AppSetting& setting);

// The same, each opening and closing the application key; defaults when it cannot be opened.
bool ReadOnOff(const AppSetting& setting);
std::optional<std::u16string> ReadString(const AppSetting& setting);
std::uint32_t ReadColour(const AppSetting& setting);

// Writers: strings UTF-16 with their NUL, on/off as "1" or "0", colours as 4-byte numbers.
bool WriteString(platform::RegKey& key, std::u16string_view name, std::u16string_view value);
bool WriteOnOff(platform::RegKey& key, const AppSetting& setting, bool on);
bool WriteColour(platform::RegKey& key, const AppSetting& setting, std::uint32_t colour);

}  // namespace settings
