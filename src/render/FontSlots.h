#pragma once
// Making the eight fonts of a page view: four body and four ruby slots, one per quarter turn.
#include <array>

#include "platform/Font.h"

class CMakimonoViewBase;

namespace render {

// The face the ruby always uses, and the anti-aliased view's stand-in for an empty face.
inline constexpr char16_t kDefaultFace[] = u"ＭＳ ゴシック";

using FontSlots = std::array<platform::CFont, 4>;

// Replaces all eight slots for the view's layout, sizes (times `scale`), weight and face.
// Ruby slots are filled only while ruby is shown. A font that cannot be made leaves its slot empty.
void CreateFontSlots(const CMakimonoViewBase& view, int scale, FontSlots& body, FontSlots& ruby);

}  // namespace render
