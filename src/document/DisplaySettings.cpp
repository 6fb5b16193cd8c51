/*
 * Turns the stored application settings into the values a page draws with. Reading loads the
 * settings and passes them to the conversion, which copies the plain values and then settles the
 * two colours: a preset while the palette is followed, otherwise the stored pair unless their
 * contrast is too low.
 */
#include "document/DisplaySettings.h"

#include <algorithm>
#include <cmath>

#include "document/ColorPresets.h"
#include "platform/Host.h"

namespace {

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
double Luminance(platform::COLORREF colour) {
  const auto channel = [](unsigned value) {
    const double c = value / 255.0;
    // Undoes the sRGB curve: 10 / 255 is about 0.039 and takes the straight part, 255 gives
    // exactly 1.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // Red lies in the low byte of a COLORREF. The weights add up to 1, so white gives 1.
  return 0.2126 * channel(colour & 0xFF) + 0.7152 * channel((colour >> 8) & 0xFF) +
         0.0722 * channel((colour >> 16) & 0xFF);
}

}  // namespace

double ContrastRatio(platform::COLORREF a, platform::COLORREF b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter; 0.05 keeps the
  // divisor above zero for black.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool HasUnreadableColours(const settings::AppSettings& owner) {
  // A page that follows the palette draws a preset, not these.
  return !owner.m_bFollowPalette &&
         ContrastRatio(owner.m_clrFore, owner.m_clrBack) < kMinReadableContrast;
}

DisplaySettings DisplaySettingsOf(const settings::AppSettings& owner) {
  // Values are matched by position, so their order must be that of the fields of DisplaySettings.
  DisplaySettings display{owner.m_nOverlap, owner.m_clrFore, owner.m_clrBack, owner.m_nPageMargin,
                          owner.m_bAutoTateChuYoko != 0,   owner.m_nMaxLineChars,
                          owner.m_bTwoPageSpread != 0,     owner.m_nPositionDisplay,
                          owner.m_bProgressLine != 0};
  if (owner.m_bFollowPalette) {
    const ColorPreset& preset =
        platform::CurrentHost().IsDarkPalette() ? kDarkPreset : kWhitePreset;
    display.clrFore = preset.clrFore;
    display.clrBack = preset.clrBack;
  } else if (HasUnreadableColours(owner)) {
    // Both colours go together: RGB(220, 220, 220) on white has a contrast of about 1.37, below
    // 1.5, and becomes black on white.
    display.clrFore = DisplaySettings{}.clrFore;
    display.clrBack = DisplaySettings{}.clrBack;
  }
  return display;
}

DisplaySettings ReadDisplaySettings() {
  settings::AppSettings values;
  settings::ReadAppSettingsAtStart(values);
  return DisplaySettingsOf(values);
}
