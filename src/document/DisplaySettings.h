#pragma once
// The application settings the page views draw and turn pages with.
#include "document/SettingsStore.h"
#include "platform/Gdi.h"

struct DisplaySettings {
  int nOverlap = 0;  // lines of the old page kept in view on a page turn
  platform::COLORREF clrFore = platform::RGB(0, 0, 0);
  platform::COLORREF clrBack = platform::RGB(255, 255, 255);
};

// The overlap and colours of the values `owner` holds.
DisplaySettings DisplaySettingsOf(const settings::AppSettings& owner);

// Read as the frame reads them when it is made: "Overlap" as a decimal integer, the colours as
// their first four bytes; the defaults when the key cannot be opened.
DisplaySettings ReadDisplaySettings();
