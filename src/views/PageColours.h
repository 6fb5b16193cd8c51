#pragma once
// The text and background colours the page views draw with.
#include "platform/Gdi.h"

struct PageColours {
  platform::COLORREF clrFore;
  platform::COLORREF clrBack;
};

// The stored application settings, black on white by default.
PageColours StoredPageColours();
