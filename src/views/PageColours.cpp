/*
 * Reads both page colours from the application key, or returns their defaults when that key cannot
 * be opened.
 */
#include "views/PageColours.h"

#include "app/SettingsStore.h"

PageColours StoredPageColours() {
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return {settings::kForeColor.defaultValue, settings::kBackColor.defaultValue};
  return {settings::ReadColour(*key, settings::kForeColor),
          settings::ReadColour(*key, settings::kBackColor)};
}
