// Font requests: matching, the cell height rule, bold, odd requests, the glyph cache, missing
// characters and the family list.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DrawingTestSupport.h"
#include "platform/FontEngine.h"
#include "platform/WindowSurface.h"

using namespace platform;
using drawingtest::InkOf;
using drawingtest::MakeFont;
using drawingtest::WhiteImage;

namespace {

// Vertical metrics in font design units. An ascent plus descent of zero means the file could not
// be read or has no OS/2 table; the caller asserts against that before it divides.
struct WinMetrics {
  int ascent = 0;
  int descent = 0;
  int unitsPerEm = 0;
};

// Read straight from the font file, apart from the engine.
WinMetrics ReadWinMetrics(const std::string& file) {
  // Failures are not reported apart: the function returns whatever was filled in so far, which is
  // zeros when the library or the face cannot be opened.
  WinMetrics m;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return m;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    m.unitsPerEm = face->units_per_EM;
    // The lookup gives null for a face without this table. The table belongs to the face, so its
    // two fields are copied out before the face is released.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      m.ascent = os2->usWinAscent;
      m.descent = os2->usWinDescent;
    }
    // FT_Done_FreeType also destroys the faces still open, so the face has to be released first,
    // while its handle is valid.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return m;
}

// Draws the text on a white 200 x 60 image of its own and returns how many pixels InkOf reports. A
// new image for each call keeps earlier ink out of the count, so two results can be compared as
// weights, or one checked against zero.
std::size_t InkCount(const CFont& font, std::u16string_view text) {
  FrameImage image = WhiteImage(200, 60);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(font);
  dc.TextOut(2, 2, text);
  return InkOf(image).size();
}

}  // namespace

// The empty name and the full-width name must end at the same family as asking for IPAGothic
// outright. A GlyphSource of 0 means the matched face itself has the character; the tests below
// use a positive value for a fallback face and -1 for no face.
TEST(Font, EmptyFaceAndTheHandheldGothicNameMatchAJapaneseFace) {
  for (std::u16string_view face : {u"", u"ＭＳ ゴシック", u"IPAGothic"}) {
    const CFont font = MakeFont(16, 0, FW_NORMAL, face);
    ASSERT_FALSE(font.IsEmpty());
    EXPECT_EQ(font.Instance()->FamilyName(), "IPAGothic");
    EXPECT_EQ(font.Instance()->GlyphSource(U'漢'), 0);
  }
  // A different family must still be matched by its own name, so the result above is not one fixed
  // answer.
  EXPECT_EQ(MakeFont(16, 0, FW_NORMAL, u"IPAMincho").Instance()->FamilyName(), "IPAMincho");
}

TEST(Font, CellHeightIsTheRequestedHeightWithTheBaselineAtTheScaledWinAscent) {
  for (std::u16string_view face : {u"IPAGothic", u"IPAMincho", u"DejaVu Sans"}) {
    for (int height : {5, 12, 15, 16, 24, 30, 48, 96}) {
      SCOPED_TRACE(testing::Message() << "height " << height);
      const CFont font = MakeFont(height, 0, FW_NORMAL, face);
      ASSERT_FALSE(font.IsEmpty());
      const WinMetrics m = ReadWinMetrics(font.Instance()->FilePath());
      // Guards the divisions below, which would otherwise run on zero metrics from an unreadable
      // file.
      ASSERT_GT(m.ascent + m.descent, 0);
      EXPECT_EQ(font.CellHeight(), height);
      // The share of the cell above the baseline follows the ratio of the two metrics and is
      // rounded to the nearest pixel. With an ascent of 880, a descent of 120 and a height of 16,
      // 16 * 880 / 1000 is 14.08, so the baseline lies 14 pixels down.
      EXPECT_EQ(font.Ascent(),
                int(std::lround(double(height) * m.ascent / (m.ascent + m.descent))));

      // Measuring needs a surface to select the font into but draws nothing, so one pixel is
      // enough.
      FrameImage probe = WhiteImage(1, 1);
      WindowSurface dc(probe);
      dc.SelectObject(font);
      EXPECT_EQ(dc.GetTextExtent(u"漢").cy, height);
      // DejaVu Sans has no kanji of its own, so the width of this character says nothing about its
      // em. The cell height above must hold for it all the same.
      if (face != u"DejaVu Sans") {
        // A full-width glyph advances one em, and the em is the height scaled by upem / (a + d).
        const double em = double(height) * m.unitsPerEm / (m.ascent + m.descent);
        // The advance is a whole number of pixels and the em is not, hence the tolerance. With
        // 2048 units per em, a + d of 2252 and a height of 15, the em is 13.64, so both 13 and 14
        // pass.
        EXPECT_NEAR(dc.GetTextExtent(u"漢").cx, em, 1.0);
      }
    }
  }
}

TEST(Font, BoldIsHeavierThanRegularWithSyntheticOrRealBold) {
  for (std::u16string_view face : {u"IPAGothic", u"IPAMincho", u"DejaVu Sans"}) {
    // The trace gives the length of the name because a UTF-16 view cannot be written to an
    // ordinary stream.
    SCOPED_TRACE(testing::Message() << "face of " << face.size() << " units");
    const CFont regular = MakeFont(24, 0, FW_NORMAL, face);
    const CFont bold = MakeFont(24, 0, FW_BOLD, face);
    ASSERT_FALSE(regular.IsEmpty());
    ASSERT_FALSE(bold.IsEmpty());
    EXPECT_FALSE(regular.Instance()->IsSyntheticBold());
    EXPECT_TRUE(bold.Instance()->IsBold());
    // The IPA families have no bold face; DejaVu Sans has one.
    EXPECT_EQ(bold.Instance()->IsSyntheticBold(), bold.Instance()->FamilyName() != "DejaVu Sans");
    // Bold has to add more than a tenth: if the regular text has 1000 pixels of ink, 1100 still
    // fails and 1101 passes. A bold flag without heavier pixels would not get through.
    EXPECT_GT(InkCount(bold, u"漢字AB"), InkCount(regular, u"漢字AB") * 11 / 10);
  }
  EXPECT_FALSE(MakeFont(24, 0, FW_DONTCARE).Instance()->IsBold());
}

// Italic slants the outlines: a vertical stem leans right, its top ink further right than its
// foot; the upright font's stem stands straight, and each is cached apart.
TEST(Font, ItalicLeansTheGlyphsRight) {
  // Starting from the request behind an ordinary font leaves the italic flag as the one difference
  // between the two fonts. The request is copied within the statement, before the temporary font
  // is destroyed.
  platform::LOGFONT request = *MakeFont(64, 0, FW_NORMAL).GetLogFont();
  request.lfItalic = 1;
  CFont italic;
  ASSERT_TRUE(italic.CreateFontIndirect(request));
  const CFont upright = MakeFont(64, 0, FW_NORMAL);
  // Reads the slant from the stem of the bar character, whose runs go from top to bottom. A top
  // run starting at x = 14 over a bottom run starting at x = 4 gives 10; an upright stem gives
  // about 0.
  const auto lean = [](const CFont& font) {
    const platform::Glyph glyph = font.Instance()->GetGlyph(U'|');
    EXPECT_FALSE(glyph.runs.empty());
    // The expectation above records a failure but does not stop the lambda, so this return keeps
    // front() and back() off an empty list.
    if (glyph.runs.empty()) return 0;
    return glyph.runs.front().x0 - glyph.runs.back().x0;  // top row's start less the bottom's
  };
  EXPECT_LE(std::abs(lean(upright)), 1);
  EXPECT_GE(lean(italic), 5);
}

// Heights from 1 to kMaxCellHeight inclusive make a font. Zero and negative heights are refused,
// as is one pixel above the maximum, and a refused request must leave the font object empty.
TEST(Font, HeightsOutsideTheRangeLeaveTheFontEmpty) {
  struct Case {
    int height;
    bool made;
  };
  const Case cases[] = {{INT_MIN, false},
                        {-16, false},
                        {0, false},
                        {1, true},
                        {2, true},
                        {5, true},
                        {48, true},
                        {FontEngine::kMaxCellHeight, true},
                        {FontEngine::kMaxCellHeight + 1, false},
                        {INT_MAX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height);
    LOGFONT request;
    request.lfHeight = c.height;
    CFont font;
    EXPECT_EQ(font.CreateFontIndirect(request), c.made);
    EXPECT_EQ(font.IsEmpty(), !c.made);
    if (c.made) {
      EXPECT_EQ(font.CellHeight(), c.height);
      FrameImage image = WhiteImage(40, 40);
      WindowSurface dc(image);
      dc.SelectObject(font);
      // A kanji, a Latin letter and a surrogate pair have to be drawn without failure at both ends
      // of the range, from a cell one pixel high to one far larger than this 40 x 40 image.
      EXPECT_TRUE(dc.TextOut(0, 0, u"漢a\U0001F600"));
    }
  }
}

// Escapement is in tenths of a degree, so 900 is one quarter turn. Whole circles are taken off
// first: 4500 becomes 900 and gives 1, and -900 becomes 2700 and gives 3. What is not a multiple
// of 900 leaves the font empty.
TEST(Font, OnlyQuarterTurnsCanBeMade) {
  struct Case {
    int escapement;
    int quarterTurns;  // -1: cannot be made
  };
  const Case cases[] = {{0, 0},    {900, 1},  {1800, 2}, {2700, 3}, {3600, 0},
                        {-900, 3}, {4500, 1}, {450, -1}, {1, -1},   {INT_MAX, -1}};
  for (const Case& c : cases) {
    const CFont font = MakeFont(16, c.escapement);
    EXPECT_EQ(font.IsEmpty(), c.quarterTurns < 0) << "escapement " << c.escapement;
    if (!font.IsEmpty()) {
      EXPECT_EQ(font.Instance()->QuarterTurns(), c.quarterTurns);
    }
  }
}

TEST(Font, OddFaceNamesAreCutOrFallBackButAlwaysDraw) {
  const std::u16string longName(40, u'Ａ');
  // Names that are empty, too long, unknown, or made of control characters, noncharacters, lone
  // surrogates or pattern punctuation. A bad name is no reason to refuse a font, so all of these
  // must give one that draws.
  const std::u16string cases[] = {
      u"",
      longName,
      u"IPAMincho" + std::u16string(30, u'x'),
      std::u16string(u"\x01\x7F\xFFFF\xFFFE", 4),
      std::u16string(u"\xD800", 1),
      std::u16string(u"ab\xDC00", 3),
      u"*?[]:=\\,-",
      u"IPAGothic:weight=200",
      u"存在しない書体",
  };
  for (const std::u16string& face : cases) {
    SCOPED_TRACE(testing::Message() << "face of " << face.size() << " units");
    const CFont font = MakeFont(16, 0, FW_NORMAL, face);
    ASSERT_FALSE(font.IsEmpty());
    const std::u16string stored = GetFaceName(*font.GetLogFont());
    // The request keeps the name as given, odd units included, and cuts by length alone: the
    // 40-unit name comes back as its first 31 units.
    EXPECT_EQ(stored, face.substr(0, LF_FACESIZE - 1));
    EXPECT_GT(InkCount(font, u"漢"), 0u);
  }

  // A request whose face field has no terminator reads 31 units.
  LOGFONT request;
  request.lfHeight = 16;
  // No zero is left to end the scan, so GetFaceName has to stop at the size of the field instead
  // of running on into the memory behind it.
  std::fill(std::begin(request.lfFaceName), std::end(request.lfFaceName), u'z');
  EXPECT_EQ(GetFaceName(request).size(), std::size_t(LF_FACESIZE - 1));
  CFont font;
  EXPECT_TRUE(font.CreateFontIndirect(request));
}

TEST(Font, SetFaceNameCutsAt31UnitsAndTerminates) {
  LOGFONT request;
  SetFaceName(request, std::u16string(40, u'a'));
  // Index 30 is the last one a name can use, and index 31 is kept for the terminator.
  EXPECT_EQ(request.lfFaceName[LF_FACESIZE - 2], u'a');
  EXPECT_EQ(request.lfFaceName[LF_FACESIZE - 1], 0);
  SetFaceName(request, u"ab");
  EXPECT_EQ(GetFaceName(request), u"ab");
  // The longer name written first left u'a' at this index. Finding 0 shows that a shorter name
  // clears the rest of the field and does not merely end itself.
  EXPECT_EQ(request.lfFaceName[5], 0);
}

TEST(GlyphCache, EachDistinctGlyphIsRasterisedOnceOverRepeatedDrawingAndTurns) {
  // A size no other test uses, so that none of these glyphs is cached yet.
  constexpr int kHeight = 37;
  const std::u16string line = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。";
  // Characters that occur more than once in the line, such as は, で and 。, count once here, which
  // is how the cache should count them.
  std::set<char16_t> distinct(line.begin(), line.end());
  FontEngine& engine = FontEngine::Instance();
  FrameImage image = WhiteImage(1080, 1920);
  WindowSurface dc(image);
  dc.SetBkMode(TRANSPARENT);

  dc.SelectObject(MakeFont(kHeight));
  // The engine and its counter are shared by the whole process, so other tests may have raised the
  // count already and only differences mean anything.
  const auto before = engine.RasterisedGlyphCount();
  for (int row = 0; row < 40; ++row) dc.TextOut(0, row * kHeight, line);
  // Forty rows draw the same line, yet the count may rise by no more than the number of different
  // characters.
  EXPECT_EQ(engine.RasterisedGlyphCount() - before, distinct.size());

  const auto afterFirstPage = engine.RasterisedGlyphCount();
  for (int page = 0; page < 3; ++page) {
    for (int row = 0; row < 40; ++row) dc.TextOut(0, row * kHeight, line);
  }
  // The same request made again, and every quarter turn, reuse the cached upright glyphs.
  for (int t = 0; t < 4; ++t) {
    dc.SelectObject(MakeFont(kHeight, 900 * t));
    // Drawing starts in the middle of the image, so the text has room whichever way it is turned.
    dc.TextOut(540, 960, line);
    dc.GetTextExtent(line);
  }
  EXPECT_EQ(engine.RasterisedGlyphCount(), afterFirstPage);

  // Bold changes the pixels, so it has glyphs of its own.
  dc.SelectObject(MakeFont(kHeight, 0, FW_BOLD));
  dc.TextOut(0, 0, line);
  // The regular glyphs cannot serve for bold, so the count rises once more by the number of
  // different characters.
  EXPECT_EQ(engine.RasterisedGlyphCount() - afterFirstPage, distinct.size());
}

// A page's few glyphs of a CJK font must not bring megabytes of its file into the process: the
// engine reads the parts it needs rather than mapping the file.
TEST(GlyphCache, DrawingLeavesTheFontFileUnmapped) {
  const CFont font = MakeFont(23);
  // Glyphs must really have been loaded before the map is read; a font that had not been used yet
  // would pass without proving anything.
  ASSERT_GT(InkCount(font, u"吾輩は猫である。"), 0u);
  // The map names the file a link leads to.
  const std::string file = std::filesystem::canonical(font.Instance()->FilePath()).string();
  ASSERT_FALSE(file.empty());
  // On Linux this lists the memory mappings of the process one per line, with the path of a mapped
  // file at the end, so a plain search of each line finds the font.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    EXPECT_EQ(line.find(file), std::string::npos) << "mapped: " << line;
}

TEST(GlyphCache, ClearingTheCacheKeepsFontsUsable) {
  const CFont font = MakeFont(19);
  // The ink from before the clearing is the reference: glyphs rasterised again must give the same
  // number of pixels.
  const std::size_t ink = InkCount(font, u"漢字");
  FontEngine::Instance().ClearGlyphCache();
  EXPECT_EQ(FontEngine::Instance().CachedGlyphCount(), 0u);
  EXPECT_EQ(InkCount(font, u"漢字"), ink);
}

TEST(MissingCharacters, LoneSurrogatesAndUnknownCharactersAreEmptyCellsWithTheNotdefAdvance) {
  const CFont font = MakeFont(16);
  FrameImage probe = WhiteImage(1, 1);
  WindowSurface dc(probe);
  dc.SelectObject(font);
  // U+10FFFD is a private-use code point that fonts are not expected to have, so its width serves
  // as the width of a missing character. The next line confirms that no face supplied it.
  const int notdef = dc.GetTextExtent(u"\U0010FFFD").cx;
  EXPECT_EQ(font.Instance()->GlyphSource(0x10FFFD), -1);
  EXPECT_GT(notdef, 0);
  const int a = dc.GetTextExtent(u"a").cx;
  const int b = dc.GetTextExtent(u"b").cx;

  struct Case {
    std::u16string text;
    int advance;
  };
  // A lone surrogate takes one notdef cell, so two in the wrong order take two. A proper pair is
  // one character: the last text has four units but is two notdef cells wide.
  const Case cases[] = {
      {std::u16string(u"\xD800", 1), notdef},
      {std::u16string(u"\xDFFF", 1), notdef},
      {std::u16string(u"a\xD800"
                      u"b",
                      3),
       a + notdef + b},
      {std::u16string(u"\xDC00\xD800", 2), 2 * notdef},
      {std::u16string(u"\xDBFF\xDBFF", 2), 2 * notdef},
      {std::u16string(u"a\xDBFF", 2), a + notdef},
      {u"\U0010FFFD\U0010FFFD", 2 * notdef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case of " << c.text.size() << " units");
    EXPECT_EQ(dc.GetTextExtent(c.text).cx, c.advance);
    FrameImage image = WhiteImage(100, 40);
    WindowSurface out(image);
    out.SetBkMode(TRANSPARENT);
    out.SelectObject(font);
    EXPECT_TRUE(out.TextOut(2, 2, c.text));
    std::size_t expectedInk = 0;
    // Missing characters add no ink, so the expected sum comes from the letters a and b alone.
    // Where both occur an empty cell lies between them, so their pixels can be added without
    // overlap.
    for (char16_t ch : c.text) {
      if (ch == u'a' || ch == u'b') expectedInk += InkCount(font, std::u16string(1, ch));
    }
    EXPECT_EQ(InkOf(image).size(), expectedInk);
  }
}

TEST(MissingCharacters, ACharacterTheFaceLacksComesFromAFallbackFace) {
  const CFont font = MakeFont(24);
  char32_t found = 0;
  // Which of these a fallback face can supply depends on the fonts installed. The first one found
  // is used, and the test is skipped, not failed, when there is none.
  for (char32_t ch : {U'\u2603', U'\u263A', U'\U0001F600', U'\u0E01', U'\u05D0', U'\u0416'}) {
    if (font.Instance()->GlyphSource(ch) > 0) {
      found = ch;
      break;
    }
  }
  if (found == 0) GTEST_SKIP() << "no installed font has a character the matched face lacks";
  std::u16string text;
  if (found > 0xFFFF) {
    // Splits a character above U+FFFF into its surrogate pair. For U+1F600, 0x1F600 - 0x10000 is
    // 0xF600; its upper bits give 0x3D and the lead 0xD83D, its low ten bits give 0x200 and the
    // trail 0xDE00.
    text += char16_t(0xD800 + ((found - 0x10000) >> 10));
    text += char16_t(0xDC00 + ((found - 0x10000) & 0x3FF));
  } else {
    text += char16_t(found);
  }
  EXPECT_GT(InkCount(font, text), 0u);
}

TEST(FamilyList, IsSortedWithoutRepeatsAndHasTheIpaFamilies) {
  const std::vector<std::u16string> families = EnumFontFamilies();
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // Comparing neighbours is enough to find a repeat because the list was just shown to be sorted.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), u"IPAGothic"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), u"IPAMincho"), families.end());
  for (const std::u16string& f : families) EXPECT_FALSE(f.empty());
}
