#pragma once
// Everything a page is drawn from: its geometry, its laid-out lines and a style. A view makes one
// and hands it to the renderer by value; nothing of the view reaches the renderer.
#include <array>
#include <optional>
#include <vector>

#include "layout/LaidLine.h"
#include "layout/PageGeometry.h"
#include "platform/Font.h"
#include "platform/Gdi.h"

namespace render {

using FontSlots = std::array<platform::CFont, 4>;  // one per quarter turn; a slot may be empty

// How the lines are drawn. Sizes are device pixels at window scale (the reader's sizes times the
// device ratio); the fonts are made at `scale` times them.
struct PageStyle {
  int scale = 1;  // surface pixels a window pixel: 1 direct, 2 into the anti-aliased image
  double deviceRatio = 1.0;
  int fontSize = 0;
  int rubySize = 0;
  int rubyGap = 0;
  std::array<int, 3> headingSizes{};  // type 3's 大, 中 and 小見出し
  bool showRuby = false;
  int specialCharCount = 0;  // entries of the vertical glyph table searched
  platform::COLORREF fore = 0;
  platform::COLORREF back = 0;
  FontSlots body;
  FontSlots ruby;
  FontSlots heading;                      // the body font in bold
  FontSlots note;                         // 割り注
  std::array<FontSlots, 2> largeHeading;  // 大見出し, 中見出し, while larger than the body

  // The size heading text of `level` is drawn at; the body size for no heading.
  int HeadingSize(int level) const {
    return level >= 1 && level <= 3 ? headingSizes[level - 1] : fontSize;
  }
  // The bold slots heading text of `level` is drawn with.
  const FontSlots& HeadingFonts(int level) const {
    const bool large = (level == 1 || level == 2) && HeadingSize(level) > fontSize;
    return large ? largeHeading[level - 1] : heading;
  }
};

struct PageDescription {
  layout::PageGeometry geometry;
  PageStyle style;
  // The page's lines, one a slot from the first: a page break ends them. A slot with nothing
  // to draw (past the book's end, or outside the band a description was made for) holds none.
  std::vector<std::optional<layout::LaidLine>> lines;
  // How much of the book lies before the page's end, 0 to 1, while the geometry has a progress
  // line to show it with.
  std::optional<double> readFraction;
  // Pixels (window scale) every line moves the way lines stack: a page of ページの左右中央 lines
  // stands in the middle across.
  int centreShift = 0;
};

}  // namespace render
