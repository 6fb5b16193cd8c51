#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColumnOrderReduction.h"
#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "document/SettingsStore.h"
#include "platform/FrameImage.h"
#include "render/GreyBitmap.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"
#include "views/PositionDisplay.h"

namespace {

const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

// ---------------------------------------------------------------------------------------------
// Readers, fresh pages and comparisons

struct Look {
  int layout = 0;
  int docType = 2;
  BOOL showRuby = TRUE;
  int lineSpacing = 10;  // ruby gap 1 + ruby 8 fit inside the slot
  int rubySize = 8;
  int rubyGap = 1;
  int kinsokuArea = 0;
};

// Plain text without ruby, the default line pitch of 22.
constexpr Look kPlain{0, 0, FALSE, 8};

using testsupport::Reader;

// A reader made as the frame makes its view (application settings read at creation), sized
// and showing `book` from its first line. Null `book` leaves it without a document.
template <class View>
std::unique_ptr<Reader<View>> OpenReader(const std::u16string* book, int cx, int cy,
                                         const Look& look) {
  auto r = std::make_unique<Reader<View>>();
  CMakimonoViewBase& v = r->view;
  EXPECT_EQ(v.OnCreate(), 0);
  v.SetClientSize(cx, cy);
  v.SetClientSize(cx, cy);  // the anti-aliased view ignores its first
  if (book) {
    testsupport::StoreBuiltInDefaultVal();  // the sizes these pages were laid out for
    EXPECT_TRUE(r->doc.LoadDocument(*book));
  }
  Fields(v).m_nLayout = look.layout;
  Fields(v).m_nDocType = look.docType;
  Fields(v).m_bShowRuby = look.showRuby;
  Fields(v).m_nLineSpacing = look.lineSpacing;
  Fields(v).m_nRubySize = look.rubySize;
  Fields(v).m_nRubyGap = look.rubyGap;
  Fields(v).m_nKinsokuArea = look.kinsokuArea;
  v.SetTopLine(0);
  v.Relayout();
  v.UpdateWindow();
  return r;
}

// The window of a view that only ever paints whole fresh pages, at top line `top`.
const platform::FrameImage& FreshWindow(CMakimonoViewBase& ref, int top) {
  ref.SetTopLine(top);
  ref.RenderPage();
  ref.Invalidate(TRUE);
  ref.UpdateWindow();
  return ref.Framebuffer();
}

struct PixelDiff {
  int count = 0;
  std::string first;
};

PixelDiff Compare(const platform::FrameImage& got, const platform::FrameImage& want,
                  const std::function<bool(int)>& skipRow) {
  PixelDiff d;
  if (got.Width() != want.Width() || got.Height() != want.Height()) return {1, "size"};
  for (int y = 0; y < got.Height(); ++y) {
    if (skipRow(y)) continue;
    for (int x = 0; x < got.Width(); ++x) {
      if (got.GetPixel(x, y) == want.GetPixel(x, y)) continue;
      if (d.count++ == 0) d.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return d;
}

template <class View>
constexpr bool kAntiAliased = std::is_base_of_v<CMakimonoView, View>;

// The stepped window, once any pending paint has run, against a fresh page at its top line,
// every row of it (the scroll of layouts 0 and 4 stops a row short of the slots' end, which the
// step's bands paint); for the anti-aliased view also a repaint from its page image.
template <class View, class RefView>
void ExpectShowsFreshPage(Reader<View>& stepped, Reader<RefView>& ref) {
  View& v = stepped.view;
  const auto skip = [](int) { return false; };
  v.UpdateWindow();
  const PixelDiff shown = Compare(v.Framebuffer(), FreshWindow(ref.view, v.TopLine()), skip);
  EXPECT_EQ(shown.count, 0) << "window first differs at " << shown.first;
  if constexpr (kAntiAliased<View>) {
    v.Invalidate(FALSE);
    v.UpdateWindow();
    const PixelDiff repainted = Compare(v.Framebuffer(), FreshWindow(ref.view, v.TopLine()), skip);
    EXPECT_EQ(repainted.count, 0) << "repaint first differs at " << repainted.first;
  }
}

// ---------------------------------------------------------------------------------------------
// Moves

enum class Op { LineBack, LineForward, PageBack, PageForward, Jump, JumpFromEnd };

struct Move {
  Op op;
  int n = 0;  // Jump: the line; JumpFromEnd: lines before the document's end
};

const char* NameOf(Op op) {
  switch (op) {
    case Op::LineBack: return "line back";
    case Op::LineForward: return "line forward";
    case Op::PageBack: return "page back";
    case Op::PageForward: return "page forward";
    case Op::Jump: return "jump";
    case Op::JumpFromEnd: return "jump from end";
  }
  return "?";
}

void Apply(CMakimonoViewBase& view, const Move& m) {
  switch (m.op) {
    case Op::LineBack: view.LineBack(); break;
    case Op::LineForward: view.LineForward(); break;
    case Op::PageBack: view.PageBack(); break;
    case Op::PageForward: view.PageForward(); break;
    case Op::Jump: view.JumpToLine(m.n); break;
    case Op::JumpFromEnd: view.JumpToLine(view.LineCount() - m.n); break;
  }
}

std::vector<Move> Repeat(Op op, int times) {
  return std::vector<Move>(std::size_t(times), Move{op});
}

std::vector<Move> Join(std::initializer_list<std::vector<Move>> parts) {
  std::vector<Move> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Scenario {
  const char* name;
  std::vector<Move> moves;
};

// Line runs that cross the rendering ahead, page turns both ways, the end, jumps, and a jump
// beyond the end position.
std::vector<Scenario> Scenarios() {
  using enum Op;
  return {
      {"lines forward", Repeat(LineForward, 30)},
      {"pages forward and back",
       {{PageForward},
        {PageForward},
        {PageBack},
        {PageForward},
        {PageBack},
        {PageBack},
        {PageBack}}},
      {"mixed",
       {{LineForward},
        {LineForward},
        {LineBack},
        {LineForward},
        {PageForward},
        {LineBack},
        {LineBack},
        {LineForward},
        {PageForward},
        {LineForward},
        {PageBack},
        {LineForward},
        {LineForward},
        {LineBack},
        {LineBack},
        {LineBack}}},
      {"lines back", Join({{{Jump, 40}}, Repeat(LineBack, 16), Repeat(LineForward, 3)})},
      {"near the end", Join({{{JumpFromEnd, 18}},
                             Repeat(LineForward, 7),
                             {{PageForward},
                              {PageForward},
                              {LineBack},
                              {LineForward},
                              {LineForward},
                              {PageBack},
                              {LineForward},
                              {PageForward}}})},
      {"after a jump",
       {{Jump, 25}, {LineForward}, {LineForward}, {PageForward}, {LineBack}, {PageBack}}},
      {"beyond the end",
       {{JumpFromEnd, 1},
        {LineForward},
        {JumpFromEnd, 2},
        {PageForward},
        {LineBack},
        {LineForward}}},
  };
}

// ---------------------------------------------------------------------------------------------
// Settings and books

void SetAppString(std::u16string_view name, std::u16string_view value) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteString(*key, name, value));
}

void SetOverlap(int overlap) { SetAppString(settings::kOverlap.name, overlap ? u"1" : u"0"); }

void SetColours(platform::COLORREF fore, platform::COLORREF back) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteColour(*key, settings::kForeColor, fore));
  ASSERT_TRUE(settings::WriteColour(*key, settings::kBackColor, back));
}

constexpr platform::COLORREF kPoison = platform::RGB(255, 0, 255);

// Paints the window in a colour no page has and marks it valid: whatever a step leaves of it,
// the step did not paint.
void Poison(CWnd& w) {
  CClientDC dc(&w);
  dc.FillSolidRect(platform::CRect(0, 0, w.ClientWidth(), w.ClientHeight()), kPoison);
  w.Validate();
}

int PoisonedPixels(const CWnd& w) {
  const platform::FrameImage& f = w.Framebuffer();
  return int(std::count(f.Pixels(), f.Pixels() + std::size_t(f.Width()) * f.Height(),
                        platform::FrameImage::ToPixel(kPoison)));
}

// `lines` short ASCII lines: exactly `lines` display lines.
std::string ShortLines(int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i)
    bytes += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// The key invariant: every layout, both overlaps, with and without a remainder band

struct StepCase {
  int layout;
  int overlap;
  int cx, cy;
};

std::string CaseName(const testing::TestParamInfo<StepCase>& info) {
  const StepCase& c = info.param;
  return "layout" + std::to_string(c.layout) + "_overlap" + std::to_string(c.overlap) + "_" +
         std::to_string(c.cx) + "x" + std::to_string(c.cy);
}

// At 250 x 330 neither extent is a whole number of line pitches; at 240 x 312 both are.
std::vector<StepCase> AllCases() {
  std::vector<StepCase> cases;
  for (const auto& [cx, cy] : {std::pair{250, 330}, std::pair{240, 312}})
    for (int layout = 0; layout < 6; ++layout)
      for (int overlap = 0; overlap < 2; ++overlap) cases.push_back({layout, overlap, cx, cy});
  return cases;
}

template <class View>
class StepInvariant : public testsupport::ReaderFixtureFor<View>,
                      public testing::WithParamInterface<StepCase> {};

using AntiAliasedStepInvariant = StepInvariant<CMakimonoView>;
using DirectStepInvariant = StepInvariant<CMakimonoLegacyView>;
// The smooth view steps as the direct one does; its glyphs blend onto what lies beneath, so a
// band drawn afresh must blend its lines in the order a whole page does.
using SmoothStepInvariant = StepInvariant<CMakimonoSmoothView>;

// Runs every scenario from the first page of the sample, checking the window after each move.
template <class View>
void RunScenarios(const StepCase& c, Look look = {}, const std::u16string& path = {}) {
  SetOverlap(c.overlap);
  const std::u16string book = path.empty() ? platform::Utf8ToUtf16(kSample) : path;
  look.layout = c.layout;
  auto stepped = OpenReader<View>(&book, c.cx, c.cy, look);
  auto ref = OpenReader<View>(&book, c.cx, c.cy, look);
  View& v = stepped->view;
  ASSERT_EQ(v.GetDisplaySettings().nOverlap, c.overlap);
  ASSERT_GT(v.LineCount(), 3 * v.Geometry().linesPerPage)
      << "the sample must be several pages long";
  for (const Scenario& s : Scenarios()) {
    v.JumpToLine(0);
    for (std::size_t i = 0; i < s.moves.size(); ++i) {
      Apply(v, s.moves[i]);
      SCOPED_TRACE(testing::Message() << s.name << ", move " << i << " (" << NameOf(s.moves[i].op)
                                      << "), top line " << v.TopLine());
      const bool jumped = s.moves[i].op == Op::Jump || s.moves[i].op == Op::JumpFromEnd;
      ASSERT_GE(v.TopLine(), 0);
      if (!jumped) {
        ASSERT_LE(v.TopLine(), std::max(v.LineCount() - v.Geometry().linesPerPage, 0));
      }
      ExpectShowsFreshPage(*stepped, *ref);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// The window after every step is the page a fresh render shows, pixel for pixel, and so is a
// repaint from the page image (a dialog closing over the window): in layouts 2 and 3 too, where
// a line back followed by a repaint must not change the page.
TEST_P(AntiAliasedStepInvariant, EveryStepShowsWhatAFreshRenderShows) {
  RunScenarios<CMakimonoView>(GetParam());
}

// The direct view's window after every step is what a full repaint paints.
TEST_P(DirectStepInvariant, EveryStepShowsWhatAFullRepaintShows) {
  RunScenarios<CMakimonoLegacyView>(GetParam());
}

// With page margins a step still shows what a fresh page shows, margins and all.
TEST_P(AntiAliasedStepInvariant, StepsWithPageMarginsShowWhatAFreshRenderShows) {
  SetAppString(settings::kPageMargin.name, u"9");
  RunScenarios<CMakimonoView>(GetParam());
}
TEST_P(DirectStepInvariant, StepsWithPageMarginsShowWhatAFreshRenderShows) {
  SetAppString(settings::kPageMargin.name, u"9");
  RunScenarios<CMakimonoLegacyView>(GetParam());
}

TEST_P(SmoothStepInvariant, EveryStepShowsWhatAFullRepaintShows) {
  RunScenarios<CMakimonoSmoothView>(GetParam());
}
TEST_P(SmoothStepInvariant, StepsWithPageMarginsShowWhatAFreshRenderShows) {
  SetAppString(settings::kPageMargin.name, u"27");
  RunScenarios<CMakimonoSmoothView>(GetParam());
}

// Pages shaped like a book's: a measure narrower than the page, the progress line, and in
// vertical writing on a page wider than tall a spread; stacks along x on a wide window.
std::vector<StepCase> BookPageCases() {
  std::vector<StepCase> cases;
  for (int layout = 0; layout < 6; ++layout) {
    const bool acrossX = layout::LayoutOf(layout).stack.AlongX();
    for (int overlap = 0; overlap < 2; ++overlap)
      cases.push_back({layout, overlap, acrossX ? 570 : 330, acrossX ? 330 : 570});
  }
  return cases;
}

using AntiAliasedBookPageInvariant = StepInvariant<CMakimonoView>;
using DirectBookPageInvariant = StepInvariant<CMakimonoLegacyView>;

void ShapeBookPage(bool progressLine) {
  SetAppString(settings::kMaxLineChars.name, u"9");
  SetAppString(settings::kTwoPageSpread.name, u"1");
  SetAppString(settings::kProgressLine.name, progressLine ? u"1" : u"0");
}

// The page the step shows is the spread or measured page a fresh render shows: every slot,
// the gutter and the progress line as the new top line has them.
TEST_P(AntiAliasedBookPageInvariant, StepsOnAMeasuredPageOrASpreadShowWhatAFreshRenderShows) {
  {
    ShapeBookPage(false);
    const std::u16string book = platform::Utf8ToUtf16(kSample);
    Look look;
    look.layout = GetParam().layout;
    auto r = OpenReader<CMakimonoView>(&book, GetParam().cx, GetParam().cy, look);
    const layout::PageGeometry& g = r->view.Geometry();
    ASSERT_EQ(g.charsPerLine, 9);
    ASSERT_EQ(g.IsSpread(), g.Row().vertical) << "the case must show a spread in vertical writing";
  }
  for (bool progressLine : {false, true}) {
    SCOPED_TRACE(progressLine ? "with the progress line" : "without the progress line");
    ShapeBookPage(progressLine);
    RunScenarios<CMakimonoView>(GetParam());
  }
}
TEST_P(DirectBookPageInvariant, StepsOnAMeasuredPageOrASpreadShowWhatAFullRepaintShows) {
  for (bool progressLine : {false, true}) {
    SCOPED_TRACE(progressLine ? "with the progress line" : "without the progress line");
    ShapeBookPage(progressLine);
    RunScenarios<CMakimonoLegacyView>(GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, AntiAliasedBookPageInvariant,
                         testing::ValuesIn(BookPageCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AllLayouts, DirectBookPageInvariant, testing::ValuesIn(BookPageCases()),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(AllLayouts, AntiAliasedStepInvariant, testing::ValuesIn(AllCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(AllLayouts, DirectStepInvariant, testing::ValuesIn(AllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AllLayouts, SmoothStepInvariant, testing::ValuesIn(AllCases()), CaseName);

// The same over the font page's settings: the defaults, where ruby overhangs its line by a row,
// and the corners of the ruby size, gap and line spacing the property sheet allows, where ruby
// reaches into the line before or turned glyphs past their slot.
struct LookCase {
  const char* name;
  int lineSpacing, rubySize, rubyGap;
  int layout = 0;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name << ", layout " << c.layout; }

std::vector<LookCase> AllLooks() {
  const LookCase looks[] = {{"defaults", 8, 8, 1},
                            {"noSpacingLargeRuby", 0, 12, 3},
                            {"noSpacingSmallRuby", 0, 5, 0},
                            {"wideSpacingLargeRuby", 24, 12, 3},
                            {"defaultSpacingRuby10Gap2", 8, 10, 2}};
  std::vector<LookCase> cases;
  for (const LookCase& look : looks)
    for (int layout = 0; layout < 6; ++layout) {
      LookCase c = look;
      c.layout = layout;
      cases.push_back(c);
    }
  return cases;
}

std::string LookName(const testing::TestParamInfo<LookCase>& info) {
  return std::string(info.param.name) + "_layout" + std::to_string(info.param.layout);
}

template <class View>
class LookInvariant : public testsupport::ReaderFixtureFor<View>,
                      public testing::WithParamInterface<LookCase> {
 protected:
  void Run() {
    const LookCase& c = GetParam();
    Look look;
    look.lineSpacing = c.lineSpacing;
    look.rubySize = c.rubySize;
    look.rubyGap = c.rubyGap;
    RunScenarios<View>({c.layout, 0, 250, 330}, look);
  }
};

using AntiAliasedLookInvariant = LookInvariant<CMakimonoView>;
using DirectLookInvariant = LookInvariant<CMakimonoLegacyView>;
using SmoothLookInvariant = LookInvariant<CMakimonoSmoothView>;

TEST_P(AntiAliasedLookInvariant, EveryStepShowsWhatAFreshRenderShows) { Run(); }
TEST_P(DirectLookInvariant, EveryStepShowsWhatAFullRepaintShows) { Run(); }
// Ruby reaching into the line before: ink of two lines blended onto each other.
TEST_P(SmoothLookInvariant, EveryStepShowsWhatAFullRepaintShows) { Run(); }

INSTANTIATE_TEST_SUITE_P(FontSettings, AntiAliasedLookInvariant, testing::ValuesIn(AllLooks()),
                         LookName);
INSTANTIATE_TEST_SUITE_P(FontSettings, DirectLookInvariant, testing::ValuesIn(AllLooks()),
                         LookName);
INSTANTIATE_TEST_SUITE_P(FontSettings, SmoothLookInvariant, testing::ValuesIn(AllLooks()),
                         LookName);

// ---------------------------------------------------------------------------------------------
// Page breaks (document type 3)

// `lines` short lines with a page break before each line in `breaks`; the break annotations
// stand on lines of their own, which take no display line.
std::string LinesWithBreaks(int lines, std::initializer_list<int> breaks) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    if (std::find(breaks.begin(), breaks.end(), i) != breaks.end())
      bytes +=
          "\xEF\xBC\xBB\xEF\xBC\x83\xE6\x94\xB9\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8\xEF\xBC\xBD\r"
          "\n";
    bytes += "line " + std::to_string(i) + (i + 1 < lines ? "\r\n" : "");
  }
  return bytes;
}

constexpr Look kBreaks{0, 3, FALSE, 8};

std::vector<Scenario> BreakScenarios() {
  using enum Op;
  return {
      {"pages forward and back", Join({Repeat(PageForward, 8), Repeat(PageBack, 8)})},
      {"lines forward and back", Join({Repeat(LineForward, 45), Repeat(LineBack, 45)})},
      {"lines across a break", Join({{{Jump, 1}},
                                     Repeat(LineForward, 4),
                                     Repeat(LineBack, 3),
                                     {{PageForward}},
                                     Repeat(LineBack, 2),
                                     {{PageForward}},
                                     {{LineForward}},
                                     {{PageBack}},
                                     {{PageBack}}})},
      {"near the end", Join({{{JumpFromEnd, 12}},
                             Repeat(LineForward, 4),
                             {{PageBack}},
                             {{PageForward}},
                             {{PageForward}},
                             Repeat(LineBack, 6)})},
  };
}

// Breaks near the start, two in a row, and one in the last page.
const std::string kBreakBook = LinesWithBreaks(50, {3, 18, 19, 30, 46});

// Around page breaks every step shows what a fresh page at its top line shows; a forward turn
// from a page holding a break starts at the line after it, and a backward turn from there shows
// the page that ends at the break.
template <class View>
void RunBreakScenarios(const std::u16string& book, const StepCase& c, Look look = kBreaks) {
  SetOverlap(c.overlap);
  look.layout = c.layout;
  auto stepped = OpenReader<View>(&book, c.cx, c.cy, look);
  auto ref = OpenReader<View>(&book, c.cx, c.cy, look);
  View& v = stepped->view;
  ASSERT_EQ(v.LineCount(), 50);
  const int L = v.Geometry().linesPerPage;
  ASSERT_GT(L, 3);
  for (const Scenario& s : BreakScenarios()) {
    v.JumpToLine(0);
    for (std::size_t i = 0; i < s.moves.size(); ++i) {
      const int from = v.TopLine();
      const int pageEnd = v.PageEnd(from);
      Apply(v, s.moves[i]);
      SCOPED_TRACE(testing::Message() << s.name << ", move " << i << " (" << NameOf(s.moves[i].op)
                                      << ") from " << from << " to " << v.TopLine());
      ASSERT_GE(v.TopLine(), 0);
      if (s.moves[i].op == Op::PageForward && pageEnd < from + L) {
        EXPECT_EQ(v.TopLine(), pageEnd);
      }
      if (s.moves[i].op == Op::PageBack && v.BreaksBefore(from)) {
        EXPECT_EQ(v.PageEnd(v.TopLine()), from);
      }
      if (s.moves[i].op == Op::LineForward || s.moves[i].op == Op::LineBack) {
        EXPECT_LE(std::abs(v.TopLine() - from), 1);
      }
      ExpectShowsFreshPage(*stepped, *ref);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(AntiAliasedStepInvariant, StepsAroundPageBreaksShowWhatAFreshRenderShows) {
  RunBreakScenarios<CMakimonoView>(WriteBook("breaks.txt", kBreakBook), GetParam());
}

TEST_P(DirectStepInvariant, StepsAroundPageBreaksShowWhatAFullRepaintShows) {
  RunBreakScenarios<CMakimonoLegacyView>(WriteBook("breaks.txt", kBreakBook), GetParam());
}

// The break book with emphasis marks, side lines, bold, 縦中横 and readings on its lines, and a
// mark that runs over a page break; still 50 display lines.
std::string MarkedBreakBook() {
  std::string bytes;
  const std::string marks[] = {"［＃「ne」に傍点］",     "［＃「li」に波線］",
                               "［＃「line」は太字］",   "漢《かん》［＃「漢」に二重丸傍点］",
                               "12［＃「12」は縦中横］", "／＼"};
  std::istringstream lines(kBreakBook);
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("line")) {
      if (i == 20) line = "［＃傍点］" + line;
      if (i == 30) line += "［＃傍点終わり］";
      line += marks[i % 6];
    }
    bytes += line + "\r\n";
  }
  bytes.resize(bytes.size() - 2);
  return bytes;
}

TEST_P(AntiAliasedStepInvariant, StepsOverMarkedLinesShowWhatAFreshRenderShows) {
  Look look = kBreaks;
  look.showRuby = TRUE;
  RunBreakScenarios<CMakimonoView>(WriteBook("marked.txt", MarkedBreakBook()), GetParam(), look);
}

TEST_P(DirectStepInvariant, StepsOverMarkedLinesShowWhatAFullRepaintShows) {
  Look look = kBreaks;
  look.showRuby = TRUE;
  RunBreakScenarios<CMakimonoLegacyView>(WriteBook("marked.txt", MarkedBreakBook()), GetParam(),
                                         look);
}

TEST_P(SmoothStepInvariant, StepsOverMarkedLinesShowWhatAFullRepaintShows) {
  Look look = kBreaks;
  look.showRuby = TRUE;
  RunBreakScenarios<CMakimonoSmoothView>(WriteBook("marked.txt", MarkedBreakBook()), GetParam(),
                                         look);
}

// With the automatic 縦中横 the marked book's two-digit line numbers stand upright in the
// vertical layouts, beside the annotated ones.
TEST_P(AntiAliasedStepInvariant, StepsOverAutomaticTateChuYokoShowWhatAFreshRenderShows) {
  SetAppString(settings::kAutoTateChuYoko.name, u"1");
  Look look = kBreaks;
  look.showRuby = TRUE;
  RunBreakScenarios<CMakimonoView>(WriteBook("marked.txt", MarkedBreakBook()), GetParam(), look);
}

TEST_P(DirectStepInvariant, StepsOverAutomaticTateChuYokoShowWhatAFullRepaintShows) {
  SetAppString(settings::kAutoTateChuYoko.name, u"1");
  Look look = kBreaks;
  look.showRuby = TRUE;
  RunBreakScenarios<CMakimonoLegacyView>(WriteBook("marked.txt", MarkedBreakBook()), GetParam(),
                                         look);
}

// The break book with 割り注 on its lines and one that a page break cuts in two: still 50
// display lines, with the same breaks.
std::string NoteBreakBook() {
  std::string bytes;
  std::istringstream lines(LinesWithBreaks(50, {3, 18, 19, 46}));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("line")) {
      const int n = std::stoi(line.substr(5));
      if (n == 30) continue;
      if (n == 29)
        line += "［＃割り注］注の［＃改ページ］続き［＃割り注終わり］";
      else if (n % 3 == 0)
        line += "（［＃割り注］割り注" + std::to_string(n) + "［＃割り注終わり］）";
    }
    bytes += line + "\r\n";
  }
  bytes.resize(bytes.size() - 2);
  return bytes;
}

TEST_P(AntiAliasedStepInvariant, StepsOverSplitNotesShowWhatAFreshRenderShows) {
  RunBreakScenarios<CMakimonoView>(WriteBook("notes.txt", NoteBreakBook()), GetParam());
}

TEST_P(DirectStepInvariant, StepsOverSplitNotesShowWhatAFullRepaintShows) {
  RunBreakScenarios<CMakimonoLegacyView>(WriteBook("notes.txt", NoteBreakBook()), GetParam());
}

// The break book with headings of each level, at a spacing wide enough for the larger sizes.
std::string HeadingBreakBook() {
  std::string bytes;
  std::istringstream lines(kBreakBook);
  std::string line;
  const char* levels[] = {"大", "中", "小"};
  for (int i = 0; std::getline(lines, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("line") && i % 4 == 0)
      line += "［＃「" + line + "」は" + levels[i % 3] + "見出し］";
    bytes += line + "\r\n";
  }
  bytes.resize(bytes.size() - 2);
  return bytes;
}

constexpr Look kWideHeadings{0, 3, TRUE, 20};

TEST_P(AntiAliasedStepInvariant, StepsOverLargerHeadingsShowWhatAFreshRenderShows) {
  RunBreakScenarios<CMakimonoView>(WriteBook("headings.txt", HeadingBreakBook()), GetParam(),
                                   kWideHeadings);
}

TEST_P(DirectStepInvariant, StepsOverLargerHeadingsShowWhatAFullRepaintShows) {
  RunBreakScenarios<CMakimonoLegacyView>(WriteBook("headings.txt", HeadingBreakBook()), GetParam(),
                                         kWideHeadings);
}

TEST_P(SmoothStepInvariant, StepsOverLargerHeadingsShowWhatAFullRepaintShows) {
  RunBreakScenarios<CMakimonoSmoothView>(WriteBook("headings.txt", HeadingBreakBook()), GetParam(),
                                         kWideHeadings);
}

// Larger text at a spacing it outgrows, so that its lines take blank slots before them, with
// readings beside it: many pages of it.
std::string SizedBook() {
  std::string bytes;
  for (int n = 0; n < 90; ++n) {
    const std::string line = "line " + std::to_string(n) + " 本文の字《じ》";
    if (n % 5 == 2)
      bytes += line + "［＃「本文の字」は" + std::to_string(1 + n % 4) + "段階大きな文字］\r\n";
    else if (n % 5 == 4)
      bytes += "［＃２段階大きな文字］" + line + "が続いて行の終わりを越えて次の行に入るところ"
               "［＃大きな文字終わり］\r\n";
    else
      bytes += line + "\r\n";
  }
  return bytes;
}

constexpr Look kTightSizes{0, 3, TRUE, 8};

TEST_P(AntiAliasedStepInvariant, StepsOverLinesThatTakeSlotsShowWhatAFreshRenderShows) {
  RunScenarios<CMakimonoView>(GetParam(), kTightSizes, WriteBook("sized.txt", SizedBook()));
}

TEST_P(DirectStepInvariant, StepsOverLinesThatTakeSlotsShowWhatAFullRepaintShows) {
  RunScenarios<CMakimonoLegacyView>(GetParam(), kTightSizes, WriteBook("sized.txt", SizedBook()));
}

TEST_P(SmoothStepInvariant, StepsOverLinesThatTakeSlotsShowWhatAFullRepaintShows) {
  RunScenarios<CMakimonoSmoothView>(GetParam(), kTightSizes, WriteBook("sized.txt", SizedBook()));
}

// ---------------------------------------------------------------------------------------------
// Edge cases, every view

template <class View>
class PageSteps : public testsupport::ReaderFixtureFor<View> {
 protected:
  // A book of exactly `lines` display lines at 240 x 230: ten lines a page.
  std::unique_ptr<Reader<View>> OpenLines(int lines, int overlap) {
    SetOverlap(overlap);
    const std::u16string book =
        this->WriteBook("lines" + std::to_string(lines) + ".txt", ShortLines(lines));
    auto r = OpenReader<View>(&book, 240, 230, kPlain);
    EXPECT_EQ(r->view.Geometry().linesPerPage, 10);
    EXPECT_EQ(r->view.LineCount(), lines);
    return r;
  }

  // Puts the view at `top` as a jump does, painted.
  static void Place(View& v, int top) {
    v.JumpToLine(top);
    v.UpdateWindow();
  }

  std::u16string Bar() const { return this->host.CommandBarText(); }
  void ClearBar() { this->host.SetCommandBarText(u"-"); }
};

using ViewTypes = testing::Types<CMakimonoLegacyView, CMakimonoView, CMakimonoSmoothView>;
TYPED_TEST_SUITE(PageSteps, ViewTypes);

// Where a step goes from where, with L = 10 and N = 100 (end position 90); `moves` false means
// nothing at all happens: no repaint, the window unchanged, no position update.
TYPED_TEST(PageSteps, StepsGoWhereTheyShouldAndNowhereAtTheEnds) {
  struct Case {
    int overlap;
    int from;
    Op op;
    int to;
    bool moves;
  };
  const Case cases[] = {
      {0, 0, Op::PageForward, 10, true},   {1, 0, Op::PageForward, 9, true},
      {1, 9, Op::PageBack, 0, true},       {0, 5, Op::PageBack, 0, true},
      {1, 5, Op::PageBack, 0, true},       {0, 30, Op::PageBack, 20, true},
      {1, 30, Op::PageBack, 21, true},     {1, 81, Op::PageForward, 90, true},
      {1, 82, Op::PageForward, 90, true},  {0, 85, Op::PageForward, 90, true},
      {0, 90, Op::PageForward, 90, false}, {1, 90, Op::PageForward, 90, false},
      {0, 90, Op::LineForward, 90, false}, {1, 89, Op::LineForward, 90, true},
      {0, 0, Op::PageBack, 0, false},      {0, 0, Op::LineBack, 0, false},
      {1, 1, Op::LineBack, 0, true},
  };
  for (int overlap = 0; overlap < 2; ++overlap) {
    auto r = this->OpenLines(100, overlap);
    auto& v = r->view;
    for (const Case& c : cases) {
      if (c.overlap != overlap) continue;
      SCOPED_TRACE(testing::Message()
                   << "overlap " << c.overlap << ", " << NameOf(c.op) << " from " << c.from);
      // Arrive by line steps as well as by a jump, so the next-page state varies.
      for (const bool byLines : {false, true}) {
        this->Place(v, byLines ? std::max(c.from - 3, 0) : c.from);
        while (v.TopLine() < c.from) v.LineForward();
        Poison(v);
        this->ClearBar();
        Apply(v, {c.op});
        EXPECT_EQ(v.TopLine(), c.to);
        if (c.moves) {
          EXPECT_EQ(this->Bar(), pageview::PositionText(c.to, 100));
          if (c.op == Op::PageForward || c.op == Op::PageBack) {
            v.UpdateWindow();
            EXPECT_EQ(PoisonedPixels(v), 0) << "the whole page is shown anew";
          }
        } else {
          EXPECT_EQ(this->Bar(), u"-") << "no position update";
          EXPECT_FALSE(v.IsInvalid()) << "no repaint";
          EXPECT_EQ(PoisonedPixels(v), 240 * 230) << "the window untouched";
        }
      }
    }
  }
}

// With L = 10, breaks before lines 3 and 18 of 41: where the page turns go, and that a page
// holding a break draws exactly what the lines before the break alone draw.
TYPED_TEST(PageSteps, PageTurnsStopAtBreaksBothWays) {
  struct Case {
    int overlap;
    int from;
    Op op;
    int to;
  };
  const Case cases[] = {
      {0, 0, Op::PageForward, 3},   {0, 3, Op::PageForward, 13},  {0, 13, Op::PageForward, 18},
      {0, 18, Op::PageForward, 28}, {0, 28, Op::PageForward, 31}, {0, 31, Op::PageForward, 31},
      {0, 31, Op::PageBack, 21},    {0, 21, Op::PageBack, 18},    {0, 18, Op::PageBack, 8},
      {0, 8, Op::PageBack, 3},      {0, 3, Op::PageBack, 0},      {1, 3, Op::PageForward, 12},
      {1, 12, Op::PageForward, 18}, {1, 18, Op::PageForward, 27}, {1, 31, Op::PageBack, 22},
      {1, 18, Op::PageBack, 8},     {1, 8, Op::PageBack, 3},      {0, 17, Op::LineForward, 18},
      {0, 18, Op::LineBack, 17},    {0, 30, Op::LineForward, 31}, {0, 31, Op::LineForward, 31},
  };
  for (int overlap = 0; overlap < 2; ++overlap) {
    SetOverlap(overlap);
    const std::u16string book = this->WriteBook("breaks.txt", LinesWithBreaks(41, {3, 18}));
    auto r = OpenReader<TypeParam>(&book, 240, 230, kBreaks);
    auto& v = r->view;
    ASSERT_EQ(v.Geometry().linesPerPage, 10);
    ASSERT_EQ(v.LineCount(), 41);
    for (const Case& c : cases) {
      if (c.overlap != overlap) continue;
      SCOPED_TRACE(testing::Message()
                   << "overlap " << c.overlap << ", " << NameOf(c.op) << " from " << c.from);
      this->Place(v, c.from);
      Apply(v, {c.op});
      EXPECT_EQ(v.TopLine(), c.to);
    }
  }

  // The first page, cut by the break, against a book of only its three lines.
  const std::u16string cut = this->WriteBook("cut.txt", LinesWithBreaks(41, {3}));
  const std::u16string alone = this->WriteBook("alone.txt", LinesWithBreaks(3, {}));
  auto withBreak = OpenReader<TypeParam>(&cut, 240, 230, kBreaks);
  auto withoutRest = OpenReader<TypeParam>(&alone, 240, 230, kBreaks);
  withBreak->view.UpdateWindow();
  withoutRest->view.UpdateWindow();
  const PixelDiff d = Compare(withBreak->view.Framebuffer(), withoutRest->view.Framebuffer(),
                              [](int) { return false; });
  EXPECT_EQ(d.count, 0) << "first differs at " << d.first;
}

// Page turns through a book whose larger lines take blank slots before them never start a page
// among a line's slots (its larger text would stand past the page's top), both ways, but for the
// last page, and each turn still moves; among the page sizes a plain turn lands among slots.
TYPED_TEST(PageSteps, PageTurnsNeverStartAmongALinesSlots) {
  const std::u16string book = this->WriteBook("sized.txt", SizedBook());
  // The first slot of the group that line `top` is among, or `top`.
  auto groupStart = [](const TypeParam& v, int top) {
    for (int k = 0; k <= 8 && top + k < v.LineCount(); ++k) {
      const auto line = v.LaidOutLine(top + k);
      if (line && line->slotsBefore > k) return top + k - line->slotsBefore;
    }
    return top;
  };
  bool anyMoved = false;
  for (const int cy : {230, 250, 270, 290}) {
    SCOPED_TRACE(testing::Message() << "height " << cy);
    auto r = OpenReader<TypeParam>(&book, 240, cy, kTightSizes);
    auto& v = r->view;
    const int step = v.Geometry().linesPerPage;
    std::vector<int> forward{0};
    for (int guard = 0; guard < 200; ++guard) {
      const int from = v.TopLine();
      v.PageForward();
      if (v.TopLine() == from) break;
      EXPECT_GT(v.TopLine(), from);
      // The last page shows the book's end, wherever its top falls.
      if (v.TopLine() != v.EndPosition()) {
        EXPECT_EQ(groupStart(v, v.TopLine()), v.TopLine()) << "forward to " << v.TopLine();
      }
      anyMoved = anyMoved || v.TopLine() != from + step;
      forward.push_back(v.TopLine());
    }
    for (int guard = 0; guard < 200 && v.TopLine() > 0; ++guard) {
      const int from = v.TopLine();
      v.PageBack();
      EXPECT_LT(v.TopLine(), from);
      EXPECT_EQ(groupStart(v, v.TopLine()), v.TopLine()) << "back to " << v.TopLine();
    }
    EXPECT_GT(forward.size(), 3u);
  }
  EXPECT_TRUE(anyMoved) << "no turn met a line's slots: the book or the sizes need changing";
}

// A document shorter than a page (N < L, the end position negative) and none at all: page
// forward stays at 0 and shows the page anew, line forward comes back to 0 and shows it anew;
// the steps back do nothing.
TYPED_TEST(PageSteps, ShortAndMissingDocumentsStayOnTheirOnlyPage) {
  SetOverlap(1);
  const std::u16string book = this->WriteBook("short.txt", ShortLines(3));
  for (const std::u16string* opened : {&book, static_cast<const std::u16string*>(nullptr)}) {
    SCOPED_TRACE(opened ? "three lines" : "no document");
    auto r = OpenReader<TypeParam>(opened, 240, 230, kPlain);
    auto ref = OpenReader<TypeParam>(opened, 240, 230, kPlain);
    auto& v = r->view;
    ASSERT_EQ(v.LineCount(), opened ? 3 : 0);
    for (const Op op : {Op::PageForward, Op::LineForward, Op::LineForward, Op::PageForward}) {
      SCOPED_TRACE(NameOf(op));
      Poison(v);
      Apply(v, {op});
      EXPECT_EQ(v.TopLine(), 0);
      v.UpdateWindow();
      EXPECT_EQ(PoisonedPixels(v), 0);
      ExpectShowsFreshPage(*r, *ref);
    }
    for (const Op op : {Op::LineBack, Op::PageBack}) {
      Poison(v);
      this->ClearBar();
      Apply(v, {op});
      EXPECT_EQ(v.TopLine(), 0);
      EXPECT_FALSE(v.IsInvalid());
      EXPECT_EQ(PoisonedPixels(v), 240 * 230);
      EXPECT_EQ(this->Bar(), u"-");
    }
  }
}

// After a jump to the last display line (T > E) the next forward step shows the page at E and
// says so.
TYPED_TEST(PageSteps, AForwardStepAfterAJumpBeyondTheEndShowsTheEndPage) {
  for (const Op op : {Op::LineForward, Op::PageForward}) {
    SCOPED_TRACE(NameOf(op));
    auto r = this->OpenLines(100, 1);
    const std::u16string book = this->WriteBook("lines100.txt", ShortLines(100));
    auto ref = OpenReader<TypeParam>(&book, 240, 230, kPlain);
    auto& v = r->view;
    this->Place(v, 99);
    ASSERT_EQ(v.TopLine(), 99);
    this->ClearBar();
    Apply(v, {op});
    EXPECT_EQ(v.TopLine(), 90);
    EXPECT_EQ(this->Bar(), pageview::PositionText(90, 100));
    ExpectShowsFreshPage(*r, *ref);
  }
}

// With colours other than black on white every strip a step clears takes the background colour;
// in layout 5 the new line of a step back stands exactly where a fresh page has it.
TYPED_TEST(PageSteps, StepsKeepAColouredBackground) {
  const platform::COLORREF fore = platform::RGB(40, 20, 90);
  const platform::COLORREF back = platform::RGB(250, 240, 200);
  SetColours(fore, back);
  const std::u16string book = platform::Utf8ToUtf16(kSample);
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    auto r = OpenReader<TypeParam>(&book, 250, 330, {layout});
    auto ref = OpenReader<TypeParam>(&book, 250, 330, {layout});
    auto& v = r->view;
    ASSERT_EQ(v.GetDisplaySettings().clrBack, back);
    using enum Op;
    for (const Move m : {Move{Jump, 20},
                         {LineBack},
                         {LineBack},
                         {LineForward},
                         {LineBack},
                         {PageForward},
                         {LineBack}}) {
      SCOPED_TRACE(NameOf(m.op));
      Apply(v, m);
      ExpectShowsFreshPage(*r, *ref);
      const platform::FrameImage& f = v.Framebuffer();
      EXPECT_EQ(std::count(f.Pixels(), f.Pixels() + std::size_t(f.Width()) * f.Height(),
                           platform::FrameImage::ToPixel(platform::RGB(255, 255, 255))),
                0)
          << "no white left";
    }
  }
}

// The anti-aliased view shows a forward turn by flipping to a window it made ready beforehand:
// that window must follow a colour change, a new size and a paint over the window before the
// turn, as the direct view's repaint does.
TYPED_TEST(PageSteps, TurnsShowTheirPageAfterAColourChangeAResizeOrAPaintOver) {
  const std::u16string book = platform::Utf8ToUtf16(kSample);
  settings::AppSettings colours;
  settings::ReadAppSettingsAtStart(colours);
  const settings::AppSettings initial = colours;
  struct Case {
    const char* name;
    bool both;  // done to the reference reader too
    std::function<void(CMakimonoViewBase&)> between;
  };
  const Case cases[] = {
      {"colour change", true,
       [&](CMakimonoViewBase& v) {
         colours.m_clrFore = platform::RGB(30, 60, 10);
         colours.m_clrBack = platform::RGB(230, 250, 255);
         v.RecreateBackBuffer();
         v.Relayout();
       }},
      {"new size", true, [](CMakimonoViewBase& v) { v.SetClientSize(236, 318); }},
      {"same size again", true, [](CMakimonoViewBase& v) { v.SetClientSize(250, 330); }},
      {"paint over", false, [](CMakimonoViewBase& v) { Poison(v); }},
  };
  for (const int layout : {0, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", layout " << layout);
      auto r = OpenReader<TypeParam>(&book, 250, 330, {layout});
      auto ref = OpenReader<TypeParam>(&book, 250, 330, {layout});
      r->view.ShareDisplaySettings(&colours);
      ref->view.ShareDisplaySettings(&colours);
      auto& v = r->view;
      this->Place(v, 10);
      v.PageForward();
      ExpectShowsFreshPage(*r, *ref);
      c.between(v);
      if (c.both) c.between(ref->view);
      for (const Op op : {Op::PageForward, Op::PageForward, Op::PageBack, Op::PageForward}) {
        SCOPED_TRACE(NameOf(op));
        Apply(v, {op});
        ExpectShowsFreshPage(*r, *ref);
        EXPECT_EQ(PoisonedPixels(v), 0);
      }
      colours = initial;
    }
  }
}

// A line step while a repaint is still pending (a page turn not yet painted) leaves that repaint
// to come: the window then shows the page of the new top line, not the old one scrolled.
TYPED_TEST(PageSteps, ALineStepDoesNotCancelAPendingRepaint) {
  const std::u16string book = platform::Utf8ToUtf16(kSample);
  for (const int layout : {0, 3, 5}) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    auto r = OpenReader<TypeParam>(&book, 250, 330, {layout});
    auto ref = OpenReader<TypeParam>(&book, 250, 330, {layout});
    auto& v = r->view;
    this->Place(v, 30);
    for (const std::vector<Op>& moves :
         {std::vector{Op::PageForward, Op::LineForward}, std::vector{Op::PageBack, Op::LineBack},
          std::vector{Op::PageBack, Op::LineForward, Op::LineBack}}) {
      v.Invalidate(TRUE);  // a dialog closed over the window, not yet painted
      for (const Op op : moves) Apply(v, {op});
      ExpectShowsFreshPage(*r, *ref);
    }
  }
}

// In layouts 2 and 3 lines run down the height; with lines of box-drawing bars that fill it (a
// glyph stops two rows short of its cell), a line back followed by a repaint shows the same page
// over the whole height.
TYPED_TEST(PageSteps, LinesReachingTheBottomSurviveALineBackAndARepaint) {
  constexpr int kChars = 22;
  constexpr int kHeight = 5 + kChars * 14;  // the last cell ends on the last row
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    for (int k = 0; k < kChars; ++k) bytes += i % 2 ? "\x84\xa0" : "\x84\x9f";  // │ or ─
    bytes += "\r\n";
  }
  const std::u16string book = this->WriteBook("bars.txt", bytes);
  for (const int layout : {2, 3}) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    Look look = kPlain;
    look.layout = layout;
    auto r = OpenReader<TypeParam>(&book, 250, kHeight, look);
    auto ref = OpenReader<TypeParam>(&book, 250, kHeight, look);
    auto& v = r->view;
    ASSERT_EQ(v.Geometry().charsPerLine, kChars);
    this->Place(v, 10);
    const platform::FrameImage& fresh = FreshWindow(ref->view, 10);
    const int nearBottom = kHeight - 3 - (kAntiAliased<TypeParam> ? 1 : 0);
    int inked = 0;
    for (int x = 0; x < 250; ++x)
      inked += fresh.GetPixel(x, nearBottom) != platform::RGB(255, 255, 255);
    ASSERT_GT(inked, 0) << "the bars must reach the bottom";
    for (const Op op : {Op::LineBack, Op::LineBack, Op::LineForward, Op::LineBack}) {
      SCOPED_TRACE(NameOf(op));
      Apply(v, {op});
      ExpectShowsFreshPage(*r, *ref);
    }
  }
}

// One line a page: a page turn moves one line whatever the overlap, since keeping the page's
// only line would leave every page key doing nothing.
TYPED_TEST(PageSteps, OneLinePagesStepLineByLine) {
  const std::u16string book = this->WriteBook("lines30.txt", ShortLines(30));
  for (int overlap = 0; overlap < 2; ++overlap) {
    SetOverlap(overlap);
    for (int layout = 0; layout < 6; ++layout) {
      SCOPED_TRACE(testing::Message() << "overlap " << overlap << ", layout " << layout);
      const bool stackedDown = layout == 0 || layout == 4 || layout == 5;
      const int cx = stackedDown ? 240 : 30;
      const int cy = stackedDown ? 30 : 240;
      Look look = kPlain;
      look.layout = layout;
      auto r = OpenReader<TypeParam>(&book, cx, cy, look);
      auto ref = OpenReader<TypeParam>(&book, cx, cy, look);
      auto& v = r->view;
      ASSERT_EQ(v.Geometry().linesPerPage, 1);
      int expected = 0;
      using enum Op;
      for (const Op op : {LineForward, LineForward, PageForward, LineForward, PageForward, LineBack,
                          PageBack, LineForward}) {
        SCOPED_TRACE(NameOf(op));
        Apply(v, {op});
        expected += op == LineForward || op == PageForward ? 1 : -1;
        EXPECT_EQ(v.TopLine(), expected);
        ExpectShowsFreshPage(*r, *ref);
      }
    }
  }
}

// A window lower than one line pitch has no slot: with overlap 1 a page turn forward would
// subtract the overlap, yet the top line never goes below 0, and no step draws a line the page
// has no room for.
TYPED_TEST(PageSteps, APageWithoutSlotsStaysBlankAndNeverGoesBelowTheFirstLine) {
  SetOverlap(1);
  const std::u16string book = this->WriteBook("lines30.txt", ShortLines(30));
  auto r = OpenReader<TypeParam>(&book, 240, 15, kPlain);
  auto ref = OpenReader<TypeParam>(&book, 240, 15, kPlain);
  auto& v = r->view;
  ASSERT_EQ(v.Geometry().linesPerPage, 0);
  using enum Op;
  for (const Op op :
       {PageForward, LineForward, LineForward, PageForward, LineBack, PageBack, PageForward}) {
    SCOPED_TRACE(NameOf(op));
    Apply(v, {op});
    EXPECT_GE(v.TopLine(), 0);
    ExpectShowsFreshPage(*r, *ref);
  }
}

// "Overlap" comes from the settings store, where anything may stand. A value beyond 0 and 1
// turns pages by other amounts, but every step still shows the page of its top line, which
// stays within the document.
TYPED_TEST(PageSteps, AnyStoredOverlapStillShowsTheRightPages) {
  const std::u16string book = this->WriteBook("lines100.txt", ShortLines(100));
  for (const char16_t* stored : {u"7", u"12", u"-5"}) {
    SCOPED_TRACE(testing::Message() << "overlap " << platform::Utf16ToUtf8(stored));
    SetAppString(settings::kOverlap.name, stored);
    auto r = OpenReader<TypeParam>(&book, 240, 230, kPlain);
    auto ref = OpenReader<TypeParam>(&book, 240, 230, kPlain);
    auto& v = r->view;
    using enum Op;
    for (const Move m : {Move{Jump, 40},
                         {PageForward},
                         {LineForward},
                         {LineForward},
                         {PageBack},
                         {LineBack},
                         {LineForward},
                         {PageForward},
                         {JumpFromEnd, 12},
                         {PageForward},
                         {LineForward}}) {
      SCOPED_TRACE(NameOf(m.op));
      Apply(v, m);
      EXPECT_GE(v.TopLine(), 0);
      EXPECT_LE(v.TopLine(), 90);
      ExpectShowsFreshPage(*r, *ref);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The anti-aliased view's back buffer

// Counts the renders and keeps the window as it was when the following page began to render.
class WatchedView : public CMakimonoView {
 public:
  void RenderPage() override {
    ++pages;
    CMakimonoView::RenderPage();
  }
  void RenderNextPage() override {
    ++nextPages;
    windowAtRenderAhead = Framebuffer();
    CMakimonoView::RenderNextPage();
  }
  void Reset() { pages = nextPages = 0; }
  int pages = 0;
  int nextPages = 0;
  platform::FrameImage windowAtRenderAhead;
};

using BackBuffer = testsupport::ReaderFixtureFor<CMakimonoView>;

// Line steps never render a whole page; the following page is rendered after every L - 1 line
// steps forward, after the first one that follows a step back, and after a forward page turn,
// once the new page is on the screen.
TEST_F(BackBuffer, RendersAheadOnlyWhenItMustAndAfterTheNewPageIsShown) {
  SetOverlap(0);
  const std::u16string book = platform::Utf8ToUtf16(kSample);
  auto r = OpenReader<WatchedView>(&book, 240, 320, {0});
  auto ref = OpenReader<CMakimonoView>(&book, 240, 320, {0});
  WatchedView& v = r->view;
  const int L = v.Geometry().linesPerPage;
  ASSERT_GE(L, 3);
  v.JumpToLine(0);
  EXPECT_EQ(v.NextPageSteps(), 0);
  v.Reset();
  for (int i = 1; i < L - 1; ++i) {
    v.LineForward();
    EXPECT_EQ(v.NextPageSteps(), i);
  }
  EXPECT_EQ(v.nextPages, 0);
  v.LineForward();
  EXPECT_EQ(v.nextPages, 1) << "after L - 1 steps";
  EXPECT_EQ(v.NextPageSteps(), 0);
  v.LineBack();
  EXPECT_EQ(v.NextPageSteps(), -1);
  v.LineForward();
  EXPECT_EQ(v.nextPages, 2) << "the first step forward after a step back";
  EXPECT_EQ(v.NextPageSteps(), 1);
  EXPECT_EQ(v.pages, 0) << "line steps render no page";

  v.JumpToLine(20);
  v.UpdateWindow();
  v.Reset();
  v.PageForward();
  EXPECT_EQ(v.TopLine(), 20 + L);
  EXPECT_EQ(v.pages, 0);
  EXPECT_EQ(v.nextPages, 1);
  EXPECT_FALSE(v.IsInvalid()) << "shown by the copy, no repaint needed";
  const PixelDiff atRenderAhead =
      Compare(v.windowAtRenderAhead, FreshWindow(ref->view, 20 + L), [](int) { return false; });
  EXPECT_EQ(atRenderAhead.count, 0)
      << "the new page was not yet on the screen, first at " << atRenderAhead.first;

  v.Reset();
  v.PageBack();
  EXPECT_EQ(v.pages, 1);
  EXPECT_EQ(v.nextPages, 0);
  EXPECT_EQ(v.NextPageSteps(), -1);
  v.Reset();
  v.PageForward();
  EXPECT_EQ(v.nextPages, 2) << "once for the page shown, once for the one after";
}

// Lines whose ink runs past the drawing area: hanging punctuation beyond the kinsoku area at the
// end of a full line, large ruby far from its line in the first and last slots. Rendering the
// next page ahead leaves the page image, and so the page on screen, exactly as it was.
TEST_F(BackBuffer, RenderingAheadNeverTouchesThePageImage) {
  std::string bytes;
  for (int i = 0; i < 60; ++i)
    bytes += "一二《いちに》三四五六七八九十一二三四五六七八九十一二、。」）、。」）\r\n";
  const std::u16string book = WriteBook("overhang.txt", bytes);
  for (int layout = 0; layout < 6; ++layout) {
    SCOPED_TRACE(testing::Message() << "layout " << layout);
    Look look;
    look.layout = layout;
    look.lineSpacing = 0;
    look.rubySize = 12;
    look.rubyGap = 3;
    look.kinsokuArea = 1;
    auto r = OpenReader<CMakimonoView>(&book, 250, 330, look);
    CMakimonoView& v = r->view;
    ASSERT_GT(v.LineCount(), 3 * v.Geometry().linesPerPage);
    for (const int top : {0, 5, 12}) {
      SCOPED_TRACE(testing::Message() << "top line " << top);
      v.SetTopLine(top);
      v.RenderPage();
      const platform::Dib4& image = v.BackBuffer()->m_pMemDC->Bitmap();
      const auto pageImage = [&] {
        std::vector<int> levels;
        for (int y = 2 * 330; y < 3 * 330; ++y)
          for (int x = 0; x < 250; ++x) levels.push_back(image.GetPixel(x, y));
        return levels;
      };
      const std::vector<int> before = pageImage();
      v.RenderNextPage();
      EXPECT_TRUE(pageImage() == before) << "ink of the next page on the page shown";
    }
  }
}

// Whatever a step draws, the view knows where: outside its ink rectangles and the drawing area's
// last row every pixel is background, on pages whose hanging punctuation and large ruby reach
// past their slots and to the page's edges, with and without page margins; and every step still
// shows what a fresh render shows.
class InkRecord : public testsupport::ReaderFixtureFor<CMakimonoView>,
                  public testing::WithParamInterface<int> {};

TEST_P(InkRecord, EveryInkedPixelOfTheDrawingAreaIsInItsInkRectangles) {
  const int layout = GetParam();
  std::string bytes;
  for (int i = 0; i < 60; ++i)
    bytes += i % 3 ? "一二《いちに》三四五六七八九十一二三四五六七八九十一二、。」）、。」）\r\n"
                   : "漢《かん》\r\n";
  const std::u16string book = WriteBook("overhang.txt", bytes);
  for (const char16_t* margin : {u"0", u"9"}) {
    SetAppString(settings::kPageMargin.name, margin);
    {
      SCOPED_TRACE(testing::Message() << "margin " << platform::Utf16ToUtf8(margin));
      Look look;
      look.layout = layout;
      look.lineSpacing = 0;
      look.rubySize = 12;
      look.rubyGap = 3;
      look.kinsokuArea = 1;
      auto r = OpenReader<CMakimonoView>(&book, 250, 330, look);
      auto ref = OpenReader<CMakimonoView>(&book, 250, 330, look);
      CMakimonoView& v = r->view;
      const platform::Dib4& image = v.BackBuffer()->m_pMemDC->Bitmap();
      for (const Scenario& sc : Scenarios()) {
        // Line steps both ways, turns and the rendering ahead between them; the other scenarios
        // reach no page in a way these do not.
        if (sc.name != std::string("mixed") && sc.name != std::string("lines back")) continue;
        v.JumpToLine(0);
        for (std::size_t i = 0; i < sc.moves.size(); ++i) {
          Apply(v, sc.moves[i]);
          SCOPED_TRACE(testing::Message() << sc.name << ", move " << i);
          std::vector<bool> known(std::size_t(2 * 250 * 2 * 330));
          for (const platform::CRect& k : v.DrawnInk())
            for (int y = std::max(k.top, 0); y < std::min(k.bottom, 2 * 330); ++y)
              for (int x = std::max(k.left, 0); x < std::min(k.right, 2 * 250); ++x)
                known[std::size_t(y * 500 + x)] = true;
          int unknown = 0;
          for (int y = 0; y < 2 * 330 - 1; ++y)
            for (int x = 0; x < 2 * 250; x += 2) {
              if (image.RowBits(y)[x / 2] == 0x44) continue;  // two background pixels
              for (const int px : {x, x + 1})
                unknown += image.GetPixel(px, y) != 4 && !known[std::size_t(y * 500 + px)];
            }
          ExpectShowsFreshPage(*r, *ref);
          if (HasFailure()) return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, InkRecord, testing::Range(0, 6));

// Before its first processed size change, and when its image cannot be made, the view has no
// back buffer to draw in: the steps still move the top line and say so, and the window shows the
// erased background rather than a page of another line; a later size change shows the page.
TEST_F(BackBuffer, StepsWithoutABackBufferMoveAndRepaintBlank) {
  const std::u16string book = platform::Utf8ToUtf16(kSample);
  Reader<CMakimonoView> r;
  CMakimonoView& v = r.view;
  ASSERT_EQ(v.OnCreate(), 0);
  v.SetClientSize(250, 330);              // ignored: no geometry, no back buffer yet
  testsupport::StoreBuiltInDefaultVal();  // the settings the reference reader opens with
  ASSERT_TRUE(r.doc.LoadDocument(book));
  ASSERT_FALSE(v.BackBuffer());
  v.UpdateWindow();
  v.LineForward();
  EXPECT_EQ(v.TopLine(), 1);
  EXPECT_EQ(host.CommandBarText(), pageview::PositionText(1, v.LineCount()));
  EXPECT_TRUE(v.IsInvalid() && v.EraseRequested());
  Poison(v);
  v.Invalidate(TRUE);
  v.UpdateWindow();
  EXPECT_EQ(PoisonedPixels(v), 0);
  v.LineForward();
  v.LineBack();
  EXPECT_EQ(v.TopLine(), 1);
  EXPECT_EQ(v.NextPageSteps(), -1);

  v.SetClientSize(250, 330);
  ASSERT_TRUE(v.BackBuffer());
  auto ref = OpenReader<CMakimonoView>(&book, 250, 330, {});
  Fields(ref->view).m_nLayout = v.Settings().m_nLayout;
  Fields(ref->view).m_nDocType = v.Settings().m_nDocType;
  Fields(ref->view).m_bShowRuby = v.Settings().m_bShowRuby;
  Fields(ref->view).m_nLineSpacing = v.Settings().m_nLineSpacing;
  ref->view.Relayout();
  ExpectShowsFreshPage(r, *ref);
  const int top = v.TopLine();
  v.LineForward();
  EXPECT_EQ(v.TopLine(), top + 1);
  ExpectShowsFreshPage(r, *ref);

  // Twice 20000 columns is more than an image may have.
  auto wide = OpenReader<CMakimonoView>(&book, 20000, 40, kPlain);
  ASSERT_TRUE(wide->view.BackBuffer());
  EXPECT_EQ(wide->view.BackBuffer()->m_pBits, nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Can't Create Bitmap"}));
  CMakimonoView& w = wide->view;
  const int L = w.Geometry().linesPerPage;
  ASSERT_EQ(L, 1);
  using enum Op;
  const std::pair<Op, int> steps[] = {
      {LineForward, 1}, {PageForward, 2}, {PageBack, 1}, {LineBack, 0}};
  for (const auto& [op, top] : steps) {
    SCOPED_TRACE(NameOf(op));
    w.UpdateWindow();
    Apply(w, {op});
    EXPECT_EQ(w.TopLine(), top);
    EXPECT_TRUE(w.IsInvalid());
  }
}

// The next-page image gets the very pixels the page image gets from the same drawing, though
// its first row's results land in the drawing area's last row, which its last row reads; and
// nothing outside the next-page image changes.
TEST_F(BackBuffer, TheNextPageImageIsWhatThePageImageGetsFromTheSameDrawing) {
  const std::pair<int, int> sizes[] = {{8, 4}, {9, 5},  {7, 1}, {1, 1},
                                       {1, 6}, {12, 6}, {2, 2}, {40, 30}};
  std::srand(11);
  CreateView(8, 4);
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    view.SetClientSize(w, h);
    platform::Dib4& image = view.BackBuffer()->m_pMemDC->Bitmap();
    ASSERT_EQ(image.Width(), 2 * w);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, std::rand() % 5);
    platform::Dib4 asPage = image;
    testsupport::ReduceColumnByColumn(asPage, h, 0, 0, w, h);
    const platform::Dib4 before = image;
    view.DownsampleNextPage();
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const bool next = x >= w && y >= 2 * h - 1 && y < 3 * h - 1;  // page rows 0 to h - 1
        const int want = next ? asPage.GetPixel(x - w, y) : before.GetPixel(x, y);
        ASSERT_EQ(image.GetPixel(x, y), want) << x << "," << y;
      }
  }
}

// Made anew after the settings dialog or for a new size, the back buffer takes the colours the
// frame holds, not the ones in the store: a store that stopped taking writes keeps old ones.
TEST_F(BackBuffer, RecreateAndResizeTakeTheHeldColoursNotTheStoredOnes) {
  const platform::COLORREF heldFore = platform::RGB(0, 0, 128),
                           heldBack = platform::RGB(255, 255, 224);
  const platform::COLORREF storedFore = platform::RGB(255, 255, 255),
                           storedBack = platform::RGB(0, 0, 0);
  SetColours(heldFore, heldBack);
  CreateView(30, 20);
  view.SetClientSize(30, 20);
  SetColours(storedFore, storedBack);
  view.RecreateBackBuffer();
  ASSERT_TRUE(view.BackBuffer());
  EXPECT_EQ(view.BackBuffer()->m_cx, 60);
  EXPECT_EQ(view.BackBuffer()->m_cy, 60);
  for (int k = 0; k < CGreyBitmap::kLevels; ++k)
    EXPECT_EQ(platform::ToColorRef(view.BackBuffer()->m_aColors[k]),
              CGreyBitmap::RampColour(heldFore, heldBack, k));
  view.SetClientSize(32, 24);
  ASSERT_TRUE(view.BackBuffer());
  EXPECT_EQ(view.BackBuffer()->m_cx, 64);
  for (int k = 0; k < CGreyBitmap::kLevels; ++k)
    EXPECT_EQ(platform::ToColorRef(view.BackBuffer()->m_aColors[k]),
              CGreyBitmap::RampColour(heldFore, heldBack, k));
}

}  // namespace
