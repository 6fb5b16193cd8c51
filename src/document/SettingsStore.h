#pragma once
// The application settings in the registry: one table of names, kinds, defaults, ranges and
// the places the frame and the settings dialog keep them, and the one reader and writer every
// user of a value goes through.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/DefaultEditor.h"
#include "platform/Gdi.h"
#include "platform/Registry.h"
#include "platform/Types.h"

namespace settings {

// The application's key under HKEY_CURRENT_USER; the framework's profile sections are its subkeys.
inline constexpr std::u16string_view kAppKey = u"Software\\Mikazuki\\Tanzaku";

// Every read queries into a buffer of this size; a larger value counts as absent.
inline constexpr std::uint32_t kReadBufferSize = 512;

// The values the main frame holds for the run and the settings dialog edits. Made with every
// value at the default of its row in the table below.
struct AppSettings {
  AppSettings();

  std::u16string m_strEditorCommand;
  BOOL m_bBootResume;
  BOOL m_bAntiAlias;  // the page view: 0 direct, 1 anti-aliased, 2 smooth
  int m_nOverlap;     // lines of the old page kept in view on a page turn
  platform::COLORREF m_clrFore;
  platform::COLORREF m_clrBack;
  BOOL m_bFollowPalette;  // the page takes the light or dark preset of the desktop's palette
  int m_nPageMargin;      // device-independent pixels of background around the text
  // Type 3 sets every run of exactly two half-width digits upright in vertical writing.
  BOOL m_bAutoTateChuYoko;
  int m_nMaxLineChars;     // the measure: characters a line holds at most; 0 for no limit
  BOOL m_bTwoPageSpread;   // vertical writing on a wide page shows two pages side by side
  int m_nPositionDisplay;  // PositionForm: the position as lines, pages or percent
  BOOL m_bProgressLine;    // a thin line along the page's foot shows how far the book is read
};

// How the position display counts; the number is the stored value.
enum PositionForm { kPositionLines = 0, kPositionPages = 1, kPositionPercent = 2 };

// A number is stored as its decimal text and read back held inside the row's range. An on/off
// value is one digit, read from the first character; a digit outside the row's range (0 to 1,
// or more for a choice of views) reads as 0.
enum class Kind { OnOff, String, Colour, Number };

// How the frame reads a value when it is made; the dialog always reads by the value's kind.
enum class AtStart {
  Skip,            // read by its own user when needed
  ByKind,          // as the dialog reads it
  DecimalInRange,  // a decimal integer held inside the row's range
};

struct Range {
  int low = 0;
  int high = 0;
};

struct AppSetting {
  std::u16string_view name;
  Kind kind;
  std::uint32_t defaultValue = 0;  // on/off and colours; strings default to absent
  // What a store made fresh is given, stored as its decimal text; a store made before the row,
  // lacking it, reads the default (0 for the rows that have a fresh value).
  std::optional<int> freshValue = std::nullopt;
  // A string the dialog shows when none is stored (or the store cannot be read).
  std::u16string_view defaultText = {};
  // When set, what the default text is now (it may depend on the machine), in its place.
  std::u16string (*currentDefault)() = nullptr;
  // Numbers are held inside it; strings have at most `high` characters (0: any length).
  Range range = {};
  AtStart atStart = AtStart::Skip;
  // Where AppSettings keeps the value, by kind; none for values only the store holds.
  int AppSettings::*number = nullptr;
  std::u16string AppSettings::*text = nullptr;
  platform::COLORREF AppSettings::*colour = nullptr;
};

inline constexpr AppSetting kEditorCommand{.name = u"EditorCommand",
                                           .kind = Kind::String,
                                           .defaultText = kFallbackEditorCommand,
                                           .currentDefault = &DefaultEditorCommand,
                                           .range = {0, 128},
                                           .text = &AppSettings::m_strEditorCommand};
inline constexpr AppSetting kBootResume{.name = u"BootResume",
                                        .kind = Kind::OnOff,
                                        .range = {0, 1},
                                        .atStart = AtStart::ByKind,
                                        .number = &AppSettings::m_bBootResume};
// Read by the application to choose the view class, which a run keeps.
inline constexpr AppSetting kAntiAlias{.name = u"AntiAlias",
                                       .kind = Kind::OnOff,
                                       .freshValue = 2,
                                       .range = {0, 2},
                                       .number = &AppSettings::m_bAntiAlias};
// Any other number would turn pages outside the document: it keeps one line or none.
inline constexpr AppSetting kOverlap{.name = u"Overlap",
                                     .kind = Kind::OnOff,
                                     .range = {0, 1},
                                     .atStart = AtStart::DecimalInRange,
                                     .number = &AppSettings::m_nOverlap};
inline constexpr AppSetting kForeColor{.name = u"ForeColor",
                                       .kind = Kind::Colour,
                                       .defaultValue = 0x000000,
                                       .atStart = AtStart::ByKind,
                                       .colour = &AppSettings::m_clrFore};
inline constexpr AppSetting kBackColor{.name = u"BackColor",
                                       .kind = Kind::Colour,
                                       .defaultValue = 0xFFFFFF,
                                       .atStart = AtStart::ByKind,
                                       .colour = &AppSettings::m_clrBack};
inline constexpr AppSetting kFollowPalette{.name = u"FollowPalette",
                                           .kind = Kind::OnOff,
                                           .range = {0, 1},
                                           .atStart = AtStart::ByKind,
                                           .number = &AppSettings::m_bFollowPalette};
// A fresh store's margin is about one and a half characters of its first body size.
inline constexpr AppSetting kPageMargin{.name = u"PageMargin",
                                        .kind = Kind::Number,
                                        .freshValue = 27,
                                        .range = {0, 100},
                                        .atStart = AtStart::ByKind,
                                        .number = &AppSettings::m_nPageMargin};
inline constexpr AppSetting kAutoTateChuYoko{.name = u"AutoTateChuYoko",
                                             .kind = Kind::OnOff,
                                             .range = {0, 1},
                                             .atStart = AtStart::ByKind,
                                             .number = &AppSettings::m_bAutoTateChuYoko};
inline constexpr AppSetting kMaxLineChars{.name = u"MaxLineChars",
                                         .kind = Kind::Number,
                                         .freshValue = 40,
                                         .range = {0, 500},
                                         .atStart = AtStart::ByKind,
                                         .number = &AppSettings::m_nMaxLineChars};
inline constexpr AppSetting kTwoPageSpread{.name = u"TwoPageSpread",
                                           .kind = Kind::OnOff,
                                           .freshValue = 1,
                                           .range = {0, 1},
                                           .atStart = AtStart::ByKind,
                                           .number = &AppSettings::m_bTwoPageSpread};
inline constexpr AppSetting kPositionDisplay{.name = u"PositionDisplay",
                                             .kind = Kind::Number,
                                             .freshValue = kPositionPages,
                                             .range = {kPositionLines, kPositionPercent},
                                             .atStart = AtStart::ByKind,
                                             .number = &AppSettings::m_nPositionDisplay};
inline constexpr AppSetting kProgressLine{.name = u"ProgressLine",
                                          .kind = Kind::OnOff,
                                          .freshValue = 1,
                                          .range = {0, 1},
                                          .atStart = AtStart::ByKind,
                                          .number = &AppSettings::m_bProgressLine};
inline constexpr AppSetting kResumeFile{.name = u"ResumeFile", .kind = Kind::String};
// The main window's size, place and state as the window system gives them, written by the
// host when the window closes and used at the next start.
inline constexpr AppSetting kWindowGeometry{.name = u"WindowGeometry", .kind = Kind::String};

// Every application setting, in the order the dialog writes them (a new store enumerates them
// so, after the values it was given fresh).
inline constexpr const AppSetting* kAppSettings[] = {
    &kEditorCommand, &kBootResume, &kAntiAlias,       &kOverlap,    &kForeColor,      &kBackColor,
    &kFollowPalette, &kPageMargin, &kAutoTateChuYoko, &kMaxLineChars, &kTwoPageSpread,
    &kPositionDisplay, &kProgressLine, &kResumeFile, &kWindowGeometry,
};

// Per-document companions, written with every settings record.
inline constexpr std::u16string_view kDefaultValName = u"DefaultVal";

// The text shown for the row when none is stored.
std::u16string DefaultText(const AppSetting& setting);

// Whether `name` is one of the table's settings.
bool IsAppSettingName(std::u16string_view name);

// Every value AppSettings keeps, by its kind, from a key open for reading. Without a key the
// values stay as they are, and an empty string with a default text gets that text.
void ReadAppSettings(const platform::RegKey* key, AppSettings& values);
// The values the frame reads when it is made (rows not marked Skip); the defaults when the key
// cannot be opened.
void ReadAppSettingsAtStart(AppSettings& values);
// When the application's key does not exist yet (nothing was ever stored), makes it with every
// row's fresh text, in one batch; true when it did. A store that holds anything keeps it.
bool SeedFreshStore();
// Every value AppSettings keeps, in table order, added to `batch`.
void AddAppSettings(platform::RegBatch& batch, const AppSettings& values);
// Writes every value AppSettings keeps in one batch: all of them or none.
bool WriteAppSettings(platform::RegKey& key, const AppSettings& values);
// Every value, with on/off ones as TRUE or FALSE.
void CopyAppSettings(const AppSettings& from, AppSettings& to);

// Readers on a key already open for reading.
// On when the value reads and its first character is "1".
bool ReadOnOff(const platform::RegKey& key, const AppSetting& setting);
// The digit the value's first character is, when inside the row's range; else 0.
int ReadChoice(const platform::RegKey& key, const AppSetting& setting);
// The string up to its NUL; nullopt when absent or too large.
std::optional<std::u16string> ReadString(const platform::RegKey& key, std::u16string_view name);
// The first four bytes, whatever the type; the default when absent or shorter.
std::uint32_t ReadColour(const platform::RegKey& key, const AppSetting& setting);

// The same, each opening and closing the application key; defaults when it cannot be opened.
bool ReadOnOff(const AppSetting& setting);
int ReadChoice(const AppSetting& setting);
std::optional<std::u16string> ReadString(const AppSetting& setting);
std::uint32_t ReadColour(const AppSetting& setting);

// Writers: strings UTF-16 with their NUL, on/off as "1" or "0", colours as 4-byte numbers;
// into a batch, or each in a write of its own.
void AddOnOff(platform::RegBatch& batch, const AppSetting& setting, bool on);
void AddColour(platform::RegBatch& batch, const AppSetting& setting, std::uint32_t colour);
bool WriteString(platform::RegKey& key, std::u16string_view name, std::u16string_view value);
bool WriteOnOff(platform::RegKey& key, const AppSetting& setting, bool on);
bool WriteColour(platform::RegKey& key, const AppSetting& setting, std::uint32_t colour);

}  // namespace settings
