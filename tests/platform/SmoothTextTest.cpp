// Smooth text on the window surface: FreeType's coverage levels, turned exactly like solid
// glyphs, blended in linear light onto whatever the surface holds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "DrawingTestSupport.h"
#include "platform/CoverageBlend.h"
#include "platform/FontEngine.h"
#include "platform/MemorySurface.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::WhiteImage;

namespace {

constexpr int kX = 100;
constexpr int kY = 100;
constexpr int kHeight = 24;

CFont SmoothFont(int height, int escapement = 0, std::u16string_view face = u"") {
  LOGFONT request;
  request.lfHeight = height;
  request.lfEscapement = escapement;
  request.lfWeight = FW_NORMAL;
  request.lfQuality = ANTIALIASED_QUALITY;
  SetFaceName(request, face);
  CFont font;
  EXPECT_TRUE(font.CreateFontIndirect(request));
  return font;
}

using Levels = std::map<std::pair<int, int>, COLORREF>;  // (x, y): colour, background left out

Levels DrawSmooth(int escapement, std::u16string_view text, COLORREF fore = RGB(0, 0, 0),
                  COLORREF back = RGB(255, 255, 255)) {
  FrameImage image;
  image.Create(220, 220, back);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(fore);
  dc.SelectObject(SmoothFont(kHeight, escapement));
  EXPECT_TRUE(dc.TextOut(kX, kY, text));
  Levels levels;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetPixel(x, y) != back) levels[{x, y}] = image.GetPixel(x, y);
  return levels;
}

std::pair<int, int> Turned(int quarterTurns, int u, int v) {
  switch (quarterTurns) {
    case 0: return {kX + u, kY + v};
    case 1: return {kX + v, kY - u - 1};
    case 2: return {kX - u - 1, kY - v - 1};
    default: return {kX - v - 1, kY + u};
  }
}

}  // namespace

TEST(SmoothText, EachQuarterTurnIsTheExactRotationOfTheUprightLevels) {
  for (std::u16string_view ch : {u"永", u"g", u"あ"}) {
    const Levels upright = DrawSmooth(0, ch);
    std::set<COLORREF> shades;
    for (const auto& [at, colour] : upright) shades.insert(colour);
    // Far more than the five levels of the reduced view: FreeType's own grey edges.
    EXPECT_GT(shades.size(), 16u);
    for (int t = 1; t < 4; ++t) {
      SCOPED_TRACE(testing::Message() << "turn " << t * 90 << " U+" << std::hex << int(ch[0]));
      Levels expected;
      for (const auto& [at, colour] : upright)
        expected[Turned(t, at.first - kX, at.second - kY)] = colour;
      EXPECT_EQ(DrawSmooth(900 * t, ch), expected);
    }
  }
}

TEST(SmoothText, CoverageBlendsInLinearLight) {
  CoverageBlend black(RGB(0, 0, 0));
  const std::uint32_t white = FrameImage::ToPixel(RGB(255, 255, 255));
  // Half covered (128 of 255): just under half the light, which sRGB writes as 187, not 127.
  EXPECT_EQ(FrameImage::ToColor(black.Blend(white, 128)), RGB(187, 187, 187));
  EXPECT_EQ(black.Blend(white, 0), white);
  EXPECT_EQ(black.Blend(white, 255), FrameImage::ToPixel(RGB(0, 0, 0)));
  // Each channel on its own: red ink at 128 over blue keeps 127 of the blue.
  CoverageBlend red(RGB(255, 0, 0));
  EXPECT_EQ(FrameImage::ToColor(red.Blend(FrameImage::ToPixel(RGB(0, 0, 255)), 128)),
            RGB(188, 0, 187));
  // More coverage never lightens; the tables go there and back unchanged.
  std::uint32_t last = white;
  for (int level = 1; level <= 255; ++level) {
    const std::uint32_t p = black.Blend(white, level);
    EXPECT_LE(p & 0xFF, last & 0xFF) << level;
    last = p;
  }
  // The kept results are the blend itself, whatever mix of colours beneath takes turns.
  for (int round = 0; round < 3; ++round)
    for (std::uint32_t under : {0xFFFFFFFFu, 0xFF000000u, 0xFF102030u, 0xFFFFFFFEu, 0xFF808080u,
                                0xFF0000FFu, 0xFFFFFFFFu})
      for (int level : {1, 17, 128, 254})
        ASSERT_EQ(red.Blend(under, level), red.Mix(under, level)) << under << " " << level;
  for (int s = 0; s < 256; ++s)
    EXPECT_EQ(CoverageBlend::ToSrgb()[CoverageBlend::ToLinear()[std::size_t(s)]], s) << s;
}

// Light text on a dark page: every inked pixel lies between the two colours, channel by
// channel, and the fully covered ones are the text colour itself.
TEST(SmoothText, GlyphsBlendOntoTheColoursInForce) {
  const COLORREF fore = RGB(230, 220, 200);
  const COLORREF back = RGB(20, 30, 60);
  const Levels ink = DrawSmooth(0, u"永", fore, back);
  ASSERT_FALSE(ink.empty());
  int full = 0;
  for (const auto& [at, c] : ink) {
    EXPECT_TRUE(GetRValue(c) >= 20 && GetRValue(c) <= 230 && GetGValue(c) >= 30 &&
                GetGValue(c) <= 220 && GetBValue(c) >= 60 && GetBValue(c) <= 200)
        << at.first << "," << at.second;
    full += c == fore;
  }
  EXPECT_GT(full, 0);
}

TEST(SmoothText, SmoothAndSolidGlyphsAreCachedApartAndAdvanceAlike) {
  FontEngine& engine = FontEngine::Instance();
  engine.ClearGlyphCache();
  const std::uint64_t before = engine.RasterisedGlyphCount();
  CFont solid = drawingtest::MakeFont(31);
  CFont smooth = SmoothFont(31);
  const Glyph& a = solid.Instance()->GetGlyph(U'漢');
  EXPECT_TRUE(a.coverage.empty());
  const Glyph& b = smooth.Instance()->GetGlyph(U'漢');
  ASSERT_FALSE(b.coverage.empty());
  EXPECT_EQ(b.coverage.size(), std::size_t(b.box.Width()) * std::size_t(b.box.Height()));
  EXPECT_EQ(engine.RasterisedGlyphCount() - before, 2u);
  // The page's advances come from the line table, and a full-width glyph takes one cell in both.
  EXPECT_EQ(solid.Instance()->GetGlyph(U'漢').advance, smooth.Instance()->GetGlyph(U'漢').advance);
  smooth.Instance()->GetGlyph(U'漢');
  EXPECT_EQ(engine.RasterisedGlyphCount() - before, 2u);
}

// A 4-bit image cannot blend: it takes every pixel the glyph touches, solid, those whose blend
// rounds to the background too.
TEST(SmoothText, ASurfaceWithoutBlendingDrawsEveryTouchedPixelSolid) {
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  MemorySurface memory;
  ASSERT_TRUE(memory.Create(220, 220, colours));
  memory.Bitmap().Fill(1);
  memory.SetBkMode(TRANSPARENT);
  memory.SelectObject(SmoothFont(kHeight));
  ASSERT_TRUE(memory.TextOut(kX, kY, u"永"));
  const Levels smooth = DrawSmooth(0, u"永");
  const auto blended = [&](int x, int y) { return smooth.count({x, y}) == 1; };
  int inked = 0;
  for (int y = 1; y < 219; ++y)
    for (int x = 1; x < 219; ++x) {
      const bool solid = memory.Bitmap().GetPixel(x, y) == 0;
      inked += solid;
      if (blended(x, y)) {
        EXPECT_TRUE(solid) << x << "," << y;
      } else if (solid) {
        EXPECT_TRUE(blended(x - 1, y) || blended(x + 1, y) || blended(x, y - 1) ||
                    blended(x, y + 1))
            << x << "," << y;
      }
    }
  EXPECT_GE(inked, int(smooth.size()));
}

TEST(SmoothText, TheBookFaceIsFoundOrFontconfigsJapaneseSerif) {
  EXPECT_EQ(MatchedFamily(u"IPA明朝", "serif"), u"IPAMincho");
  const std::u16string serif = MatchedFamily(u"\xD800no such face", "serif");
  ASSERT_FALSE(serif.empty());
  CFont font = drawingtest::MakeFont(16, 0, FW_NORMAL, serif);
  ASSERT_FALSE(font.IsEmpty());
  EXPECT_NE(font.Instance()->FilePath().find("mincho"), std::string::npos)
      << font.Instance()->FilePath();
}
