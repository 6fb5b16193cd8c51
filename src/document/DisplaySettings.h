#pragma once
// The application settings the page views draw and turn pages with.
#include "document/SettingsStore.h"
#include "platform/Gdi.h"

struct DisplaySettings {
  int nOverlap = 0;  // lines of the old page kept in view on a page turn
  platform::COLORREF clrFore = platform::RGB(0, 0, 0);
  platform::COLORREF clrBack = platform::RGB(255, 255, 255);
  int nPageMargin = 0;  // device-independent pixels of background around the text
  // Type 3 sets every run of exactly two half-width digits upright in vertical writing.
  bool bAutoTateChuYoko = false;
  int nMaxLineChars = 0;  // 0: a line runs the page's length
  bool bTwoPageSpread = false;
  int nPositionDisplay = settings::kPositionLines;
  bool bProgressLine = false;
};

// The progress line's thickness, in device-independent pixels.
inline constexpr int kProgressLineThickness = 2;

// Below this luminance contrast text cannot be told from its background.
inline constexpr double kMinReadableContrast = 1.5;

// The luminance contrast of two colours: 1 for equal ones, 21 for black and white.
double ContrastRatio(platform::COLORREF a, platform::COLORREF b);
// Whether the colours `owner` holds would leave the page unreadable (never while it follows the
// palette).
bool HasUnreadableColours(const settings::AppSettings& owner);

// The overlap and colours in force for the values `owner` holds: the white or dark preset, as
// the host's palette is, when it follows the palette; else black on white in place of
// unreadable colours. The stored colours stay for the user to change.
DisplaySettings DisplaySettingsOf(const settings::AppSettings& owner);

// Read as the frame reads them when it is made: "Overlap" as a decimal integer, the colours as
// their first four bytes; the defaults when the key cannot be opened.
DisplaySettings ReadDisplaySettings();
