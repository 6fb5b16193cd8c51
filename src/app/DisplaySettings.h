#pragma once
// The application settings the page views draw and turn pages with, as the main frame holds them.
#include "platform/Gdi.h"

struct DisplaySettings {
  int nOverlap = 0;  // lines of the old page kept in view on a page turn
  platform::COLORREF clrFore = platform::RGB(0, 0, 0);
  platform::COLORREF clrBack = platform::RGB(255, 255, 255);
};

// Read as the frame reads them when it is made: "Overlap" as a decimal integer, the colours as
// their first four bytes; the defaults when the key cannot be opened.
DisplaySettings ReadDisplaySettings();
