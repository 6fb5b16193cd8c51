#pragma once
// Making the eight fonts of a page view: four body and four ruby slots, one per quarter turn.
#include <array>
#include <cstdint>

#include "platform/Font.h"
#include "render/PageDescription.h"

class CMakimonoViewBase;

namespace pageview {

// The face the ruby always uses, and the anti-aliased view's stand-in for an empty face.
inline constexpr char16_t kDefaultFace[] = u"ＭＳ ゴシック";

using render::FontSlots;

// Replaces all twelve slots for the view's layout, sizes (times `scale`), weight and face, each
// font made at `quality` (ANTIALIASED_QUALITY for smooth glyphs).
// Ruby slots are filled only while ruby is shown or in document type 3, heading slots (the body
// font in bold) only in document type 3. A font that cannot be made leaves its slot empty.
void CreateFontSlots(const CMakimonoViewBase& view, int scale, FontSlots& body, FontSlots& ruby,
                     FontSlots& heading, std::uint8_t quality = platform::DEFAULT_QUALITY);

// Replaces the 割り注 slots and the bold slots of 大見出し and 中見出し at their sizes: filled in
// document type 3 only, the heading ones while the heading is larger than the body.
void CreateAozoraSlots(const CMakimonoViewBase& view, int scale, FontSlots& note,
                       std::array<FontSlots, 2>& largeHeading,
                       std::uint8_t quality = platform::DEFAULT_QUALITY);

}  // namespace pageview
