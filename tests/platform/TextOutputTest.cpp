// Text output on the window surface: where the reference point and the turn put the cell, exact
// rotations, advances with and without an array, measuring, background modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "platform/FontEngine.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::InkOf;
using drawingtest::MakeFont;
using drawingtest::Pixels;
using drawingtest::WhiteImage;

namespace {

// The reference point lies well inside the 220 by 220 image of DrawWith: text may run 100 pixels
// left or up and 120 right or down before the edge cuts it, so one point serves all four turns.
constexpr int kX = 100;
constexpr int kY = 100;
constexpr int kHeight = 24;

// Each call draws on a fresh white image and returns the ink as a set of positions. Sets from
// separate calls can therefore be merged and compared with the set of one longer call, which is
// how the tests below check pen positions.
Pixels DrawWith(const CFont& font, std::u16string_view text, int x = kX, int y = kY,
                const int* advances = nullptr) {
  FrameImage image = WhiteImage(220, 220);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SelectObject(font);
  // A fatal ASSERT needs a function returning void, so a refused call is only recorded here and
  // the ink found so far is still returned.
  EXPECT_TRUE(dc.ExtTextOut(x, y, text.data(), int(text.size()), advances));
  return InkOf(image);
}

// The escapement is in tenths of a degree, so callers pass 900 for each quarter turn.
Pixels DrawAt(int escapement, std::u16string_view text, int x = kX, int y = kY,
              const int* advances = nullptr) {
  return DrawWith(MakeFont(kHeight, escapement), text, x, y, advances);
}

// The device rectangle of a cell `length` long along the baseline from the reference point.
CRect CellOf(int quarterTurns, int length, int height) {
  // Turns run counterclockwise with y growing downwards. A cell 30 long and 24 high after one turn
  // spans x 100 to 124 and y 70 to 100: the baseline climbs from the reference point. Right and
  // bottom are exclusive.
  switch (quarterTurns) {
    case 0: return CRect(kX, kY, kX + length, kY + height);
    case 1: return CRect(kX, kY - length, kX + height, kY);
    case 2: return CRect(kX - length, kY - height, kX, kY);
    default: return CRect(kX - height, kY, kX, kY + length);
  }
}

// Where an upright ink pixel (u, v), relative to the reference point, lands after the turn.
std::pair<int, int> Turned(int quarterTurns, int u, int v) {
  // The -1 appears wherever an axis is mirrored, because a pixel covers a whole unit. Pixel (0, 0)
  // after one turn lands on (100, 99), the last row of a cell whose exclusive bottom is 100;
  // without the -1 it would fall outside.
  switch (quarterTurns) {
    case 0: return {kX + u, kY + v};
    case 1: return {kX + v, kY - u - 1};
    case 2: return {kX - u - 1, kY - v - 1};
    default: return {kX - v - 1, kY + u};
  }
}

// Measuring leaves no ink, so a surface of one pixel is enough. The font is upright, and the
// result serves as the cell length for the turned fonts too.
int AdvanceOf(std::u16string_view text, int height = kHeight) {
  FrameImage probe = WhiteImage(1, 1);
  WindowSurface dc(probe);
  dc.SelectObject(MakeFont(height));
  return dc.GetTextExtent(text).cx;
}

}  // namespace

TEST(TextOutput, EachQuarterTurnPutsTheExactlyRotatedGlyphInsideItsCell) {
  for (std::u16string_view ch : {u"田", u"漢", u"A", u"g"}) {
    const Pixels upright = DrawAt(0, ch);
    ASSERT_FALSE(upright.empty()) << "no ink for the upright glyph";
    const int length = AdvanceOf(ch);
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(testing::Message()
                   << "turn " << t * 90 << " glyph U+" << std::hex << int(ch[0]));
      const Pixels ink = DrawAt(900 * t, ch);
      const CRect cell = CellOf(t, length, kHeight);
      for (const auto& [x, y] : ink) {
        ASSERT_TRUE(x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom)
            << "ink at (" << x << ", " << y << ") outside the cell";
      }
      Pixels expected;
      for (const auto& [x, y] : upright) expected.insert(Turned(t, x - kX, y - kY));
      // Equality of the sets catches both lost and additional pixels, so a turned glyph has to
      // match the upright one pixel for pixel, not just resemble it.
      EXPECT_EQ(ink, expected);
    }
  }
}

TEST(TextOutput, BaselineLiesAtTheAscentBelowTheCellTop) {
  // DejaVu Sans draws H on the baseline (the IPA faces lift their Latin letters above it).
  if (MakeFont(16, 0, FW_NORMAL, u"DejaVu Sans").Instance()->FamilyName() != "DejaVu Sans") {
    GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  for (int height : {12, 16, 24, 33}) {
    const CFont font = MakeFont(height, 0, FW_NORMAL, u"DejaVu Sans");
    ASSERT_FALSE(font.IsEmpty());
    const Pixels ink = DrawWith(font, u"H");
    ASSERT_FALSE(ink.empty());
    // Both start values lie beyond any row of the image, so the first ink pixel replaces them.
    int bottom = -1;
    int top = 1 << 30;
    for (const auto& [x, y] : ink) {
      bottom = std::max(bottom, y);
      top = std::min(top, y);
    }
    // Rows count from the cell top, so the last row above the baseline is ascent - 1: an ascent of
    // 19 would put the foot of the H on row 118.
    EXPECT_EQ(bottom, kY + font.Ascent() - 1) << "height " << height;
    EXPECT_GE(top, kY) << "height " << height;
  }
}

TEST(TextOutput, GivenAdvancesPlaceEachCharacterAlongTheTurnedBaseline) {
  const std::u16string text = u"ab漢";
  const int advances[] = {7, 7, 15};
  // Pen positions are the sums of the advances before each character: 0, 7, 7 + 7. The last
  // advance, 15, moves the pen only after the final glyph and leaves no trace in the ink.
  const int pen[] = {0, 7, 14};
  // Baseline direction for each turn as (x, y). After one turn the text runs up, so the b stands
  // at (100, 93).
  static constexpr int kStep[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(testing::Message() << "turn " << t * 90);
    const Pixels whole = DrawAt(900 * t, text, kX, kY, advances);
    Pixels pieces;
    for (int i = 0; i < 3; ++i) {
      const Pixels one = DrawAt(900 * t, text.substr(std::size_t(i), 1), kX + kStep[t][0] * pen[i],
                                kY + kStep[t][1] * pen[i]);
      pieces.insert(one.begin(), one.end());
    }
    EXPECT_EQ(whole, pieces);
  }
}

TEST(TextOutput, WithoutAdvancesEachCharacterTakesItsOwnAdvance) {
  const int first = AdvanceOf(u"漢");
  const int second = AdvanceOf(u"i");
  // The two widths must differ, or a fixed pitch for all characters would pass the checks that
  // follow.
  EXPECT_GT(first, second);
  EXPECT_EQ(AdvanceOf(u"漢i字"), first + second + AdvanceOf(u"字"));

  Pixels pieces = DrawAt(0, u"漢");
  for (const auto& p : DrawAt(0, u"i", kX + first)) pieces.insert(p);
  for (const auto& p : DrawAt(0, u"字", kX + first + second)) pieces.insert(p);
  EXPECT_EQ(DrawAt(0, u"漢i字"), pieces);
}

TEST(TextOutput, SurrogatePairIsOneCharacterTakingBothAdvances) {
  // U+20B9F (𠮟) or any astral character: drawn or not, it must move the pen by 10 + 5.
  const std::u16string text = u"\U00020B9Fa";
  // The array has one entry per UTF-16 unit, not per character: the pair uses 10 and 5, so the a
  // starts at kX + 15, and 8 belongs to the a.
  const int advances[] = {10, 5, 8};
  Pixels expected = DrawAt(0, u"\U00020B9F");
  for (const auto& p : DrawAt(0, u"a", kX + 15)) expected.insert(p);
  EXPECT_EQ(DrawAt(0, text, kX, kY, advances), expected);
  EXPECT_EQ(AdvanceOf(text), AdvanceOf(u"\U00020B9F") + AdvanceOf(u"a"));
}

TEST(TextOutput, MeasuringGivesTheAdvanceSumAndTheCellHeightForEveryTurn) {
  FrameImage probe = WhiteImage(1, 1);
  WindowSurface dc(probe);
  dc.SelectObject(MakeFont(20));
  const CSize upright = dc.GetTextExtent(u"12 / 345");
  // The height is that of the font's cell, not of the ink, which is why the empty string below
  // still measures 20 high while its width is 0.
  EXPECT_EQ(upright.cy, 20);
  EXPECT_GT(upright.cx, 0);
  EXPECT_EQ(dc.GetTextExtent(u"").cx, 0);
  EXPECT_EQ(dc.GetTextExtent(u"").cy, 20);
  for (int t = 1; t < 4; ++t) {
    dc.SelectObject(MakeFont(20, 900 * t));
    // The extent is measured along the baseline, so width and height do not change places when the
    // font is turned.
    EXPECT_EQ(dc.GetTextExtent(u"12 / 345"), upright);
  }
}

TEST(TextOutput, TransparentPaintsGlyphsOnlyAndOpaqueFillsTheTurnedCells) {
  // Yellow differs from the white image, so counting pixels of exactly this colour measures the
  // background fill.
  const COLORREF back = RGB(255, 255, 0);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(testing::Message() << "turn " << t * 90);
    for (int mode : {TRANSPARENT, OPAQUE}) {
      FrameImage image = WhiteImage(220, 220);
      WindowSurface dc(image);
      dc.SelectObject(MakeFont(kHeight, 900 * t));
      dc.SetBkColor(back);
      dc.SetBkMode(mode);
      const int advances[] = {30, 30};
      dc.ExtTextOut(kX, kY, u"漢字", advances);
      // The filled length is the sum of the given advances, 30 + 30, whatever the glyphs' own
      // widths are.
      const CRect cell = CellOf(t, 60, kHeight);
      int filled = 0;
      for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 220; ++x) {
          const bool inside = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
          const COLORREF c = image.GetPixel(x, y);
          if (!inside) {
            ASSERT_NE(c, back);
          }
          if (c == back) ++filled;
        }
      }
      if (mode == OPAQUE) {
        // Glyph ink covers part of the fill, so only more than half is asked for: over 720 of the
        // 60 * 24 = 1440 pixels.
        EXPECT_GT(filled, cell.Width() * cell.Height() / 2);
      } else {
        EXPECT_EQ(filled, 0);
      }
    }
  }
}

TEST(TextOutput, TextFarOutsideTheSurfaceOrWithHugeAdvancesIsDroppedSafely) {
  FrameImage image = WhiteImage(50, 50);
  WindowSurface dc(image);
  dc.SetBkMode(OPAQUE);
  // Two of these advances add up to 4294967294, and even 45 plus the first exceeds a 32-bit int.
  // The negative third one turns the pen back again. Text that falls outside still counts as
  // success.
  const int huge[] = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF};
  for (int t = 0; t < 4; ++t) {
    dc.SelectObject(MakeFont(16, 900 * t));
    EXPECT_TRUE(dc.ExtTextOut(-0x7FFFFFFF, 0x7FFFFFFF, u"漢字a", huge));
    EXPECT_TRUE(dc.ExtTextOut(0x7FFFFFF0, -0x7FFFFFF0, u"漢字a", nullptr));
    EXPECT_TRUE(dc.ExtTextOut(45, 45, u"漢字a", huge));
  }
  // A null text fails with a positive count and a negative count fails even with a text, but null
  // with a count of 0 is a valid empty call.
  EXPECT_FALSE(dc.ExtTextOut(0, 0, nullptr, 3, nullptr));
  EXPECT_FALSE(dc.ExtTextOut(0, 0, u"a", -1, nullptr));
  EXPECT_TRUE(dc.ExtTextOut(0, 0, nullptr, 0, nullptr));
}

TEST(TextOutput, SelectReturnsThePreviousFontAndKeepsADeletedFontUsable) {
  FrameImage image = WhiteImage(60, 60);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);
  CFont first = MakeFont(16);
  CFont second = MakeFont(20);
  EXPECT_TRUE(dc.SelectObject(first).IsEmpty());
  EXPECT_EQ(dc.SelectObject(second), first);
  // The refused selection also returns an empty font, and the font selected before stays in place,
  // as the next check shows.
  EXPECT_TRUE(dc.SelectObject(CFont()).IsEmpty()) << "an empty font is not selectable";
  EXPECT_EQ(dc.GetCurrentFont(), second);

  second.DeleteObject();
  // A height of 20 belongs to the deleted font; the default font would give 16. The surface must
  // therefore keep what it needs of a selected font beyond DeleteObject.
  EXPECT_EQ(dc.GetTextExtent(u"漢").cy, 20);
  dc.TextOut(5, 5, u"漢");
  EXPECT_FALSE(InkOf(image).empty());
}

TEST(TextOutput, WithoutASelectedFontTheDefaultFontIsUsed) {
  FrameImage image = WhiteImage(60, 60);
  WindowSurface dc(image);
  EXPECT_EQ(dc.GetTextExtent(u"漢").cy, 16);
  dc.SetBkMode(TRANSPARENT);
  EXPECT_TRUE(dc.TextOut(5, 5, u"漢"));
  EXPECT_FALSE(InkOf(image).empty());
}
