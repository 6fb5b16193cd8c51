#pragma once
// The framework's own messages, in English or, for a Japanese session, in Japanese. English
// until the program chooses from its locale, so that nothing but the program itself changes
// with the environment.
#include <string_view>

namespace platform {

enum class FrameworkText {
  kEnterInteger,          // "Please enter an integer."
  kEnterIntegerBetween,   // "Please enter an integer between %1 and %2."
  kEnterNoMoreThanChars,  // "Please enter no more than %1 characters."
  kFailedToOpenDocument,  // "Failed to open document."
  kOpenTitle,             // "Open": the File-Open dialog's title
  kAllFilesFilter,        // "All Files (*.*)"
};

std::u16string_view GetFrameworkText(FrameworkText text);

// Whether messages are Japanese for this locale environment, as setlocale reads it: the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty names the language ("ja_JP.UTF-8").
bool IsJapaneseLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Chooses the language from the process's environment; SetJapaneseFrameworkText sets it.
void ChooseFrameworkTextLanguage();
void SetJapaneseFrameworkText(bool japanese);

}  // namespace platform
