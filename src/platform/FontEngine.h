#pragma once
// Font matching (fontconfig), rasterising (FreeType) and the glyph cache behind CFont and the
// drawing surfaces. The reader uses CFont and CDC; this header is for the surfaces and for tests.
//
// A font is realised once, when it is made: the request is matched to a face, the em size is
// chosen so that the face's Windows ascent + descent (OS/2 usWinAscent + usWinDescent, else hhea
// ascender - descender) fills the requested cell height, and the baseline lies at the scaled
// Windows ascent below the cell's top. Glyphs are hinted and drawn solid (FreeType monochrome),
// or for a request of ANTIALIASED_QUALITY kept with FreeType's 256 coverage levels.
//
// Everything here runs on the user-interface thread only; nothing is locked.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

// One row segment of a glyph's ink in device pixels, relative to the pen point on the baseline;
// x1 is exclusive.
struct GlyphRun {
  std::int32_t y = 0;
  std::int32_t x0 = 0;
  std::int32_t x1 = 0;
};

// A glyph as it lands on the device for one quarter turn. A turned glyph is the exact rotation
// of the upright one about the pen point.
struct Glyph {
  std::vector<GlyphRun> runs;  // ordered by y, then x0
  CRect box;                   // bounds of the ink relative to the pen point; empty without ink
  int advance = 0;             // distance to the next pen point along the baseline, pixels
  // A smooth glyph's coverage, 1 to 255 on the runs (0 off them), one byte a pixel of the box,
  // row by row; empty for a solid glyph.
  std::vector<std::uint8_t> coverage;
};

struct FaceSize;      // a face at one em size; the engine owns it
struct FallbackList;  // fontconfig's sorted fonts for a request; shared between fonts

// A realised font. Shared by every CFont copy and by the surfaces it is selected into, so that a
// font deleted while selected stays valid until it is deselected.
class FontInstance {
 public:
  // Only the engine makes fonts.
  class Token {
    friend class FontEngine;
    Token() = default;
  };
  explicit FontInstance(Token) {}
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;
  ~FontInstance();

  const LOGFONT& Request() const { return m_request; }
  // Unique for the run; copies of one CFont share it.
  std::uint64_t Id() const { return m_nId; }
  int CellHeight() const { return m_nCellHeight; }
  // Baseline distance from the cell's top edge, in the font's own frame.
  int Ascent() const { return m_nAscent; }
  // Turn of the baseline in quarter turns counter-clockwise on the device, 0 to 3.
  int QuarterTurns() const { return m_nQuarterTurns; }
  bool IsBold() const { return m_bBold; }
  // Glyphs keep their coverage levels (ANTIALIASED_QUALITY).
  bool IsSmooth() const { return m_bSmooth; }
  // Bold asked for but the matched face is not bold: its outlines are emboldened.
  bool IsSyntheticBold() const { return m_bSyntheticBold; }
  // The matched face (UTF-8 family name and font file).
  const std::string& FamilyName() const { return m_strFamily; }
  const std::string& FilePath() const { return m_strFile; }

  // The glyph of one code point, from the matched face or else from the first fallback face that
  // has it. A surrogate code point and a character no face has give an empty glyph with the
  // advance of the face's .notdef glyph. The reference is valid until the next call.
  const Glyph& GetGlyph(char32_t ch);
  // Which face draws `ch`: 0 the matched face, 1 and more a fallback face, -1 none.
  int GlyphSource(char32_t ch);

 private:
  friend class FontEngine;
  struct Entry {
    const Glyph* glyph = nullptr;
    int source = -1;
  };
  const Entry& Lookup(char32_t ch);

  LOGFONT m_request{};
  std::uint64_t m_nId = 0;
  int m_nCellHeight = 0;
  int m_nAscent = 0;
  int m_nQuarterTurns = 0;
  bool m_bBold = false;
  bool m_bSyntheticBold = false;
  bool m_bSlant = false;  // italic asked for: outlines are slanted
  bool m_bSmooth = false;
  std::string m_strFamily;
  std::string m_strFile;
  FaceSize* m_pPrimary = nullptr;  // owned by the engine
  std::shared_ptr<FallbackList> m_pFallbacks;
  std::vector<FaceSize*> m_aFallbackSizes;  // per fallback font, resolved on first use
  std::vector<bool> m_aFallbackTried;
  std::uint64_t m_nGeneration = 0;  // of the engine's glyph cache the entries point into
  std::unordered_map<char32_t, Entry> m_mapEntries;
  Glyph m_missing;
};

class FontEngine {
 public:
  static FontEngine& Instance();
  // Starts reading fontconfig's configuration on a thread of its own, so that it overlaps the
  // program's start until the first font is made, which waits for it.
  static void StartInitialising();

  // Matches and sizes a font for the request; null when it cannot be made (height outside 1 to
  // kMaxCellHeight, an escapement that is not a quarter turn, no usable face).
  std::shared_ptr<FontInstance> CreateFont(const LOGFONT& request);

  // FreeType rasterisations so far. Each distinct (face, size, weight, smoothness, glyph) is
  // rasterised once;
  // its turned forms are rotated from the cached upright bitmap.
  std::uint64_t RasterisedGlyphCount() const { return m_nRasterised; }
  std::size_t CachedGlyphCount() const;
  // Drops every cached glyph (fonts stay valid and fill the cache again).
  void ClearGlyphCache();

  // fontconfig's families, each family's first name, sorted and without repeats.
  std::vector<std::u16string> FamilyList() const;
  // The first name of the family fontconfig matches for Japanese text in `family`, or in
  // `generic` (serif, sans-serif) when no installed family has that name; empty when none
  // matches.
  std::u16string MatchedFamily(std::u16string_view family, std::string_view generic);

  static constexpr int kMaxCellHeight = 1024;

  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;
  ~FontEngine();

 private:
  friend class FontInstance;
  struct Impl;
  FontEngine();
  std::shared_ptr<FontInstance> MakeFont(const LOGFONT& request);
  const Glyph* GetGlyph(FaceSize& size, unsigned glyphIndex, int quarterTurns, bool embolden,
                        bool smooth, bool slant = false);
  FaceSize* SizeFor(const std::string& file, int index, int cellHeight);
  void EnsureFallbacks(FontInstance& font);

  std::unique_ptr<Impl> m_pImpl;
  std::uint64_t m_nRasterised = 0;
  std::uint64_t m_nGeneration = 1;
};

// The installed families for the font page: fontconfig's list, each family's first name, sorted.
std::vector<std::u16string> EnumFontFamilies();
// FontEngine::MatchedFamily of the one engine.
std::u16string MatchedFamily(std::u16string_view family, std::string_view generic);

// Lays out `count` UTF-16 units from the reference point (x, y), the top-left corner of the first
// cell in the font's turned frame, and calls draw(glyph, penX, penY) for each character with the
// device position of its pen point on the baseline. A surrogate pair is one character; it takes
// the sum of its two units' advances. Without `advances` each character takes its glyph's
// advance. Returns the distance covered along the baseline.
template <class DrawGlyph>
std::int64_t LayOutText(FontInstance& font, int x, int y, const char16_t* text, int count,
                        const int* advances, DrawGlyph&& draw) {
  // Device steps of one pixel along the baseline (u) and down the cell (v), per quarter turn.
  static constexpr int kU[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  static constexpr int kV[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  const int t = font.QuarterTurns();
  const std::int64_t baseX = std::int64_t(x) + std::int64_t(kV[t][0]) * font.Ascent();
  const std::int64_t baseY = std::int64_t(y) + std::int64_t(kV[t][1]) * font.Ascent();
  std::int64_t pen = 0;
  for (int i = 0; i < count;) {
    char32_t ch = text[i];
    int units = 1;
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      units = 2;
    }
    const Glyph& glyph = font.GetGlyph(ch);
    draw(glyph, baseX + kU[t][0] * pen, baseY + kU[t][1] * pen);
    if (advances != nullptr) {
      for (int k = 0; k < units; ++k) pen += advances[i + k];
    } else {
      pen += glyph.advance;
    }
    i += units;
  }
  return pen;
}

// Calls fill(y, x0, x1, levels) for each ink span of `glyph` at pen point (penX, penY), clipped
// to a width x height surface; x1 is exclusive. `levels` points at the coverage of pixel x0 (one
// byte a pixel) for a smooth glyph and is null for a solid one.
template <class FillSpan>
void ForEachCoverageSpan(const Glyph& glyph, std::int64_t penX, std::int64_t penY, int width,
                         int height, FillSpan&& fill) {
  const CRect& b = glyph.box;
  if (b.IsRectEmpty() || penX + b.right <= 0 || penY + b.bottom <= 0 || penX + b.left >= width ||
      penY + b.top >= height) {
    return;
  }
  const int px = int(penX);
  const int py = int(penY);
  const bool smooth = !glyph.coverage.empty();
  const auto levels = [&](const GlyphRun& r, int x) -> const std::uint8_t* {
    if (!smooth) return nullptr;
    return glyph.coverage.data() + std::size_t(r.y - b.top) * std::size_t(b.Width()) +
           std::size_t(x - px - b.left);
  };
  if (penX + b.left >= 0 && penY + b.top >= 0 && penX + b.right <= width &&
      penY + b.bottom <= height) {
    for (const GlyphRun& r : glyph.runs) fill(py + r.y, px + r.x0, px + r.x1, levels(r, px + r.x0));
    return;
  }
  for (const GlyphRun& r : glyph.runs) {
    const int y = py + r.y;
    if (y < 0 || y >= height) continue;
    const int x0 = std::max(px + r.x0, 0);
    const int x1 = std::min(px + r.x1, width);
    if (x0 < x1) fill(y, x0, x1, levels(r, x0));
  }
}

// The same without the levels, for surfaces that draw every inked pixel solid.
template <class FillSpan>
void ForEachInkSpan(const Glyph& glyph, std::int64_t penX, std::int64_t penY, int width, int height,
                    FillSpan&& fill) {
  ForEachCoverageSpan(glyph, penX, penY, width, height,
                      [&](int y, int x0, int x1, const std::uint8_t*) { fill(y, x0, x1); });
}

}  // namespace platform
