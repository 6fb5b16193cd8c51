#pragma once
// The page's colour themes: the colour dialog sets its sliders to them, and a page that follows
// the desktop's palette takes the white or the dark one.
#include "platform/Gdi.h"

struct ColorPreset {
  platform::COLORREF clrFore;
  platform::COLORREF clrBack;
};

inline constexpr ColorPreset kWhitePreset{platform::RGB(0, 0, 0), platform::RGB(255, 255, 255)};
inline constexpr ColorPreset kSepiaPreset{platform::RGB(91, 70, 54), platform::RGB(244, 236, 216)};
inline constexpr ColorPreset kDarkPreset{platform::RGB(220, 220, 220), platform::RGB(30, 30, 30)};
