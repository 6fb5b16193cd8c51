#include "layout/PageGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Body 18 on a pitch of 26 (gap 8), kinsoku area 1: the first-run look.
constexpr int kFont = 18;
constexpr int kGap = 8;
constexpr int kPitch = kFont + kGap;
constexpr int kKinsoku = 1;

layout::PageGeometry Make(int layout, int cx, int cy, const layout::PageShape& shape) {
  return layout::ComputeGeometry(layout, cx, cy, kFont, kFont, kGap, kKinsoku, shape);
}

// Where slot i's line stands across the stack, and its first character's cell along the run.
int Across(const layout::PageGeometry& g, int i) {
  const platform::CPoint p = g.SlotOrigin(i);
  return g.Row().stack.AlongX() ? p.x : p.y;
}
int Along(const layout::PageGeometry& g, int i) {
  const platform::CPoint p = g.SlotOrigin(i);
  return g.Row().run.AlongX() ? p.x : p.y;
}

struct MeasureCase {
  std::string name;
  int layout, cx, cy, margin, maxChars;
  int charsPerLine;  // what the line then holds
};

// The measure caps the characters a line holds and centres the block along the run; a page
// narrower than the measure, or no measure, keeps the lines the page gives.
TEST(PageGeometry, AMeasureCapsTheLineAndCentresItsBlock) {
  const std::vector<MeasureCase> cases = {
      {"wide horizontal page, capped", 0, 1600, 1000, 0, 40, 40},
      {"no measure", 0, 1600, 1000, 0, 0, (1600 - 5) / kFont - kKinsoku},
      {"narrow page under the measure", 0, 400, 1000, 0, 40, (400 - 5) / kFont - kKinsoku},
      {"measure exactly the page", 0, 5 + 41 * kFont, 600, 0, 40, 40},
      {"tall vertical page, capped", 3, 600, 1200, 0, 40, 40},
      {"with page margins", 0, 1600, 1000, 27, 40, 40},
      {"backwards run", 5, 1600, 800, 0, 30, 30},
      {"turned left", 1, 600, 1400, 10, 20, 20},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const layout::PageGeometry g = Make(c.layout, c.cx, c.cy, {c.margin, c.maxChars});
    EXPECT_EQ(g.charsPerLine, c.charsPerLine);
    const int runClient = g.Row().run.AlongX() ? c.cx : c.cy;
    // Inside the margins, with the room a capped line leaves split evenly either side.
    EXPECT_GE(g.runLow, c.margin);
    EXPECT_LE(g.runHigh, runClient - c.margin);
    EXPECT_LE(std::abs((g.runLow - c.margin) - (runClient - c.margin - g.runHigh)), 1);
    // The line's cells and its hanging room fit the block.
    EXPECT_GE(g.LineExtent(), g.margin + (g.charsPerLine + kKinsoku) * kFont);
    EXPECT_LT(g.LineExtent(), g.margin + (g.charsPerLine + kKinsoku + 1) * kFont);
    const int first = Along(g, 0);
    EXPECT_GE(first, g.runLow);
    EXPECT_LE(first, g.runHigh);
  }
}

struct SpreadCase {
  std::string name;
  int layout, cx, cy, margin;
  bool allowed;
  int pageLines;  // 0: one page
};

// A spread takes vertical writing on a page wider than tall (as the reader holds it) whose
// halves hold ten lines each; the setting, horizontal writing, a tall page or too few lines
// leave one page.
TEST(PageGeometry, ASpreadComesOnlyWhereItsPagesHoldTenLines) {
  // Two pages of ten lines need 20 pitches and a gutter of two body sizes.
  const int fits = 20 * kPitch + 2 * kFont;
  const std::vector<SpreadCase> cases = {
      {"wide vertical page", 3, 1600, 1000, 0, true, (1600 - 2 * kFont) / (2 * kPitch)},
      {"setting off", 3, 1600, 1000, 0, false, 0},
      {"horizontal writing", 0, 1600, 1000, 0, true, 0},
      {"taller than wide", 3, 1000, 1600, 0, true, 0},
      {"just ten lines a page", 3, fits, fits - 1, 0, true, 10},
      {"one pixel short of ten", 3, fits - 1, fits - 2, 0, true, 0},
      {"margins widen the gutter", 3, 1600, 1000, 40, true, (1600 - 80 - 80) / (2 * kPitch)},
      {"columns turned left, tall screen", 4, 1000, 1600, 0, true, (1600 - 2 * kFont) / (2 * kPitch)},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const layout::PageGeometry g = Make(c.layout, c.cx, c.cy, {c.margin, 0, c.allowed});
    EXPECT_EQ(g.spreadPageLines, c.pageLines);
    EXPECT_EQ(g.IsSpread(), c.pageLines > 0);
    if (c.pageLines > 0) {
      EXPECT_EQ(g.linesPerPage, 2 * c.pageLines);
      EXPECT_FALSE(g.StepsScroll());
    }
  }
}

// The spread's slots run on one pitch apart within each page, the first page at the stack's
// start (on the right in vertical writing), then skip the gutter; the pages are mirror images
// about the middle, the gutter at least two body sizes, and the last slot ends at the block.
TEST(PageGeometry, TheSpreadsSlotsSkipTheGutterAndMirrorEachOther) {
  for (int layout : {3, 4, 5}) {
    SCOPED_TRACE(layout);
    const bool alongX = layout::LayoutOf(layout).stack.AlongX();
    const int cx = alongX ? 1601 : 1000;
    const int cy = alongX ? 1000 : 1601;
    const layout::PageGeometry g = Make(layout, cx, cy, {12, 0, true});
    ASSERT_TRUE(g.IsSpread());
    const int n = g.spreadPageLines;
    const int way = g.Row().stack.Backwards() ? -1 : 1;
    for (int i = 1; i < g.linesPerPage; ++i) {
      const int step = way * (Across(g, i) - Across(g, i - 1));
      EXPECT_EQ(step, i == n ? kPitch + g.gutterSkip : kPitch) << "slot " << i;
    }
    EXPECT_GE(g.gutterSkip, 2 * std::max(12, kFont));
    EXPECT_EQ(g.Uncovered(), 0);
    // Slot j of the first page and slot j of the second stand a page and a gutter apart.
    EXPECT_EQ(way * (Across(g, n) - Across(g, 0)), n * kPitch + g.gutterSkip);
    // The first page starts one gap in from its edge; the second ends at the far edge.
    const int start = g.Row().stack.Backwards() ? g.stackHigh : g.stackLow;
    EXPECT_EQ(way * (Across(g, 0) - start), kGap);
    const int end = g.Row().stack.Backwards() ? g.stackLow : g.stackHigh;
    EXPECT_EQ(way * (end - Across(g, g.linesPerPage - 1)), kPitch - kGap);
  }
}

// The progress line lies in the foot band: below the columns in vertical writing, below the
// last line across; it grows the way reading goes, and the text block leaves room for it.
TEST(PageGeometry, TheProgressLineGrowsAlongTheFootTheWayReadingGoes) {
  struct Case {
    std::string name;
    int layout, margin;
    platform::CRect half;  // the line half way through, on a 400 x 300 page
  };
  const std::vector<Case> cases = {
      // Across: the bottom band, left to right, the text's width.
      {"horizontal", 0, 0, {0, 300 - 4, 200, 300 - 2}},
      // Vertical: the bottom band, right to left.
      {"vertical", 3, 0, {200, 300 - 4, 400, 300 - 2}},
      // A margin wider than the line's room holds it in its middle.
      {"vertical with margin", 3, 20, {200, 300 - 11, 380, 300 - 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const layout::PageGeometry g = Make(c.layout, 400, 300, {c.margin, 0, false, 2});
    EXPECT_EQ(g.ProgressRect(0.5), c.half);
    EXPECT_EQ(g.ProgressRect(0.0).Width() * g.ProgressRect(0.0).Height(), 0);
    const platform::CRect whole = g.ProgressRect(1.0);
    // The block's foot edge stays clear of the line.
    if (g.Row().vertical) {
      EXPECT_LE(g.runHigh, whole.top - 2);
    } else {
      EXPECT_LE(g.stackHigh, whole.top - 2);
    }
    EXPECT_FALSE(g.StepsScroll());
    const layout::PageGeometry without = Make(c.layout, 400, 300, {c.margin});
    EXPECT_TRUE(without.ProgressRect(1.0).IsRectEmpty());
  }
}

// Without margins, measure, spread or progress line the page is the plain one.
TEST(PageGeometry, APlainPageIsTheClientWithLinesFromItsEdges) {
  const layout::PageGeometry g = Make(0, 250, 330, {});
  EXPECT_EQ(g.runLow, 0);
  EXPECT_EQ(g.runHigh, 250);
  EXPECT_EQ(g.stackLow, 0);
  EXPECT_EQ(g.stackHigh, 330);
  EXPECT_EQ(g.charsPerLine, (250 - 5) / kFont - kKinsoku);
  EXPECT_EQ(g.linesPerPage, 330 / kPitch);
  EXPECT_EQ(g.Uncovered(), 330 % kPitch);
  EXPECT_TRUE(g.StepsScroll());
}

}  // namespace
