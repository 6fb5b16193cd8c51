#include "app/DisplaySettings.h"

#include <algorithm>
#include <cstdlib>

#include "app/SettingsStore.h"
#include "platform/Utf.h"

namespace {

// A decimal integer as the C library reads one: leading blanks, a sign, digits; 0 otherwise.
int DecimalValue(const std::u16string& text) {
  const std::string bytes = platform::Utf16ToUtf8(text);
  const long value = std::strtol(bytes.c_str(), nullptr, 10);
  return value > INT32_MAX || value < INT32_MIN ? 0 : int(value);
}

}  // namespace

DisplaySettings ReadDisplaySettings() {
  DisplaySettings s;
  const auto key = platform::RegKey::OpenForRead(settings::kAppKey);
  if (!key) return s;
  const auto overlap = settings::ReadString(*key, settings::kOverlap.name);
  // Any other number would turn pages outside the document: it keeps one line or none.
  s.nOverlap = overlap ? std::clamp(DecimalValue(*overlap), 0, 1) : 0;
  s.clrFore = settings::ReadColour(*key, settings::kForeColor);
  s.clrBack = settings::ReadColour(*key, settings::kBackColor);
  return s;
}
