#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/SettingsStore.h"
#include "platform/FrameImage.h"
#include "render/PositionDisplay.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"

namespace {

const char* kSample = TANZAKU_SOURCE_DIR "/samples/tsuki-no-michi.txt";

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
    case Op::JumpFromEnd: view.JumpToLine(view.m_nLineCount - m.n); break;
  }
}

std::vector<Move> Repeat(Op op, int times) { return std::vector<Move>(std::size_t(times), Move{op}); }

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
       {{PageForward}, {PageForward}, {PageBack}, {PageForward}, {PageBack}, {PageBack}, {PageBack}}},
      {"mixed",
       {{LineForward}, {LineForward}, {LineBack}, {LineForward}, {PageForward}, {LineBack},
        {LineBack}, {LineForward}, {PageForward}, {LineForward}, {PageBack}, {LineForward},
        {LineForward}, {LineBack}, {LineBack}, {LineBack}}},
      {"lines back", Join({{{Jump, 40}}, Repeat(LineBack, 16), Repeat(LineForward, 3)})},
      {"near the end",
       Join({{{JumpFromEnd, 18}}, Repeat(LineForward, 7), {{PageForward}, {PageForward}, {LineBack},
             {LineForward}, {LineForward}, {PageBack}, {LineForward}, {PageForward}}})},
      {"after a jump", {{Jump, 25}, {LineForward}, {LineForward}, {PageForward}, {LineBack}, {PageBack}}},
      {"beyond the end",
       {{JumpFromEnd, 1}, {LineForward}, {JumpFromEnd, 2}, {PageForward}, {LineBack}, {LineForward}}},
  };
}

struct PixelDiff {
  int count = 0;
  std::string first;
};

// Pixels that differ, leaving out the rows `mayDiffer` allows.
PixelDiff Compare(const platform::FrameImage& got, const platform::FrameImage& want,
                  const std::function<bool(int)>& mayDiffer = nullptr) {
  PixelDiff d;
  if (got.Width() != want.Width() || got.Height() != want.Height()) return {1, "size"};
  for (int y = 0; y < got.Height(); ++y) {
    if (mayDiffer && mayDiffer(y)) continue;
    for (int x = 0; x < got.Width(); ++x) {
      if (got.GetPixel(x, y) == want.GetPixel(x, y)) continue;
      if (d.count++ == 0) d.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return d;
}

void SetAppValue(std::u16string_view name, std::u16string_view value) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteString(*key, name, value));
}

void SetColours(platform::COLORREF fore, platform::COLORREF back) {
  auto key = platform::RegKey::CreateOrOpen(settings::kAppKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(settings::WriteColour(*key, settings::kForeColor, fore));
  ASSERT_TRUE(settings::WriteColour(*key, settings::kBackColor, back));
}

// A book of `lines` short ASCII lines, each one display line.
std::string ShortLines(int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// A view that steps and a second one on the same book that only ever paints a fresh page: what
// the window must show for the first one's top line.
template <class View>
class StepsTest : public testsupport::ReaderFixtureFor<View> {
 protected:
  static constexpr bool kAntiAliased = std::is_same_v<View, CMakimonoView>;

  void SetUp() override {
    testsupport::ReaderFixtureFor<View>::SetUp();
    refDoc.AddView(&ref);
  }

  struct Look {
    int layout = 0;
    int docType = 2;
    BOOL showRuby = TRUE;
    int lineSpacing = 10;  // ruby gap 1 + ruby 8 fit inside the slot
  };

  // Both views made as the frame makes them (settings read at creation), sized, on `book`.
  void Open(const std::u16string& book, int cx, int cy, const Look& look) {
    for (CMakimonoViewBase* v : {static_cast<CMakimonoViewBase*>(&this->view), static_cast<CMakimonoViewBase*>(&ref)}) {
      ASSERT_EQ(v->OnCreate(), 0);
      v->SetClientSize(cx, cy);
      v->SetClientSize(cx, cy);  // the anti-aliased view ignores its first
      CMakimonoDoc* d = v == &ref ? &refDoc : &this->doc;
      ASSERT_TRUE(d->LoadDocument(book));
      v->m_nLayout = look.layout;
      v->m_nDocType = look.docType;
      v->m_bShowRuby = look.showRuby;
      v->m_nLineSpacing = look.lineSpacing;
      v->m_nTopLine = 0;
      v->Relayout();
      v->UpdateWindow();
    }
  }

  void OpenSample(int cx, int cy, int layout) { Open(platform::Utf8ToUtf16(kSample), cx, cy, {layout}); }

  // The window of a fresh view at top line `top`.
  const platform::FrameImage& Fresh(int top) {
    ref.m_nTopLine = top;
    ref.RenderPage();
    ref.Invalidate(TRUE);
    ref.UpdateWindow();
    return ref.Framebuffer();
  }

  // The window as the steps left it, once any pending paint has run.
  const platform::FrameImage& Shown() {
    this->view.UpdateWindow();
    return this->view.Framebuffer();
  }

  const platform::FrameImage& Repainted() {
    this->view.Invalidate(FALSE);
    return Shown();
  }

  std::u16string Bar() const { return this->host.CommandBarText(); }
  void ClearBar() { this->host.SetCommandBarText(u"-"); }

  CMakimonoDoc refDoc;
  View ref;
};

using DirectSteps = StepsTest<CMakimonoLegacyView>;
using DoubleSteps = StepsTest<CMakimonoView>;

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

// Every layout with both overlaps; at 250 x 330 no extent is a whole number of line pitches,
// at 240 x 312 both are (no remainder band).
std::vector<StepCase> AllCases() {
  std::vector<StepCase> cases;
  for (const auto& [cx, cy] : {std::pair{250, 330}, std::pair{240, 312}})
    for (int layout = 0; layout < 6; ++layout)
      for (int overlap = 0; overlap < 2; ++overlap) cases.push_back({layout, overlap, cx, cy});
  return cases;
}

template <class View>
class StepInvariant : public StepsTest<View>, public testing::WithParamInterface<StepCase> {
 protected:
  void SetUp() override {
    StepsTest<View>::SetUp();
    SetAppValue(settings::kOverlap.name, GetParam().overlap ? u"1" : u"0");
  }

  // Runs every scenario from the first page, checking the window after each move.
  void RunScenarios(const std::function<void(int)>& check) {
    const StepCase& c = GetParam();
    this->OpenSample(c.cx, c.cy, c.layout);
    auto& v = this->view;
    ASSERT_EQ(v.GetDisplaySettings().nOverlap, c.overlap);
    ASSERT_GT(v.m_nLineCount, 3 * v.m_nLinesPerPage) << "the sample must be several pages long";
    for (const Scenario& s : Scenarios()) {
      v.JumpToLine(0);
      for (std::size_t i = 0; i < s.moves.size(); ++i) {
        Apply(v, s.moves[i]);
        SCOPED_TRACE(testing::Message() << s.name << ", move " << i << " (" << NameOf(s.moves[i].op)
                                        << "), top line " << v.m_nTopLine);
        ASSERT_GE(v.m_nTopLine, 0);
        ASSERT_LE(v.m_nTopLine, std::max(v.m_nLineCount - v.m_nLinesPerPage, 0) +
                                    (s.moves[i].op == Op::Jump || s.moves[i].op == Op::JumpFromEnd ? v.m_nLinesPerPage : 0));
        check(v.m_nTopLine);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
};

using DoubleStepInvariant = StepInvariant<CMakimonoView>;
using DirectStepInvariant = StepInvariant<CMakimonoLegacyView>;

// The window after every step is the page a fresh render shows, pixel for pixel, and so is a
// repaint from the page image (a dialog closing over the window). One exception: in layout 5 with
// a height of whole line pitches, the last slot's top row is page row 0, which the window never
// shows and the page image does not keep; a line forward brings it into view as the top row of
// the slot before, so the slots' top rows, window rows j * s - 1, may differ there.
TEST_P(DoubleStepInvariant, EveryStepShowsWhatAFreshRenderShows) {
  const int layout = GetParam().layout;
  RunScenarios([&](int top) {
    const auto& v = this->view;
    const int s = v.m_nLineSpacing + v.m_nPitchFontSize;
    const int L = v.m_nLinesPerPage;
    const bool lostRow = layout == 5 && v.m_cyClient % s == 0;
    const auto slotsTopRow = [&](int y) {
      return lostRow && (y + 1) % s == 0 && (y + 1) / s >= 1 && (y + 1) / s <= L - 1;
    };
    const PixelDiff shown = Compare(Shown(), Fresh(top), slotsTopRow);
    EXPECT_EQ(shown.count, 0) << "window first differs at " << shown.first;
    const PixelDiff repainted = Compare(Repainted(), Fresh(top), slotsTopRow);
    EXPECT_EQ(repainted.count, 0) << "repaint first differs at " << repainted.first;
    if (shown.count || repainted.count) FAIL();
  });
}

// The direct view scrolls its own pixels: in layouts 0 and 4 the scroll stops one row above the
// slots' end and the forward strip starts one row above its slot, so each slot's last row, j * s
// - 1, may keep what it had or come out blank. Nothing else may differ from a full repaint.
TEST_P(DirectStepInvariant, EveryStepShowsWhatAFullRepaintShows) {
  const int layout = GetParam().layout;
  RunScenarios([&](int top) {
    const auto& v = this->view;
    const int s = v.m_nLineSpacing + v.m_nPitchFontSize;
    const int L = v.m_nLinesPerPage;
    const auto slotsLastRow = [&](int y) {
      return (layout == 0 || layout == 4) && (y + 1) % s == 0 && (y + 1) / s >= 1 && (y + 1) / s <= L;
    };
    const PixelDiff shown = Compare(Shown(), Fresh(top), slotsLastRow);
    EXPECT_EQ(shown.count, 0) << "window first differs at " << shown.first;
    if (shown.count) FAIL();
  });
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, DoubleStepInvariant, testing::ValuesIn(AllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AllLayouts, DirectStepInvariant, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
