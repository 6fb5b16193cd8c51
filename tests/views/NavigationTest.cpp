#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ViewAccess.h"
#include "platform/Wnd.h"

namespace {

// Records the steps the input handlers ask for.
class StepView : public testsupport::CountingView {
 public:
  void LineBack() override { steps += "LB "; }
  void LineForward() override { steps += "LF "; }
  void PageBack() override { steps += "PB "; }
  void PageForward() override { steps += "PF "; }
  std::string steps;
};

class NavigationTest : public testsupport::ReaderFixtureFor<StepView> {
 protected:
  std::string Steps() { return std::exchange(view.steps, ""); }
  // A book of `count` short lines: one display line each.
  std::u16string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line" + std::to_string(i) + "\n";
    return WriteBook("lines.txt", text);
  }
};

// Direction keys and tap quarters, per layout: what each means.
struct LayoutMap {
  int layout;
  const char* up;
  const char* down;
  const char* left;
  const char* right;
  const char* quarters;  // taps in the four quarters along the measured side, from its start
};

const LayoutMap kMaps[] = {
    {0, "LB ", "LF ", "PB ", "PF ", "PB LB LF PF "},
    {4, "LB ", "LF ", "PB ", "PF ", "PB LB LF PF "},
    {1, "PF ", "PB ", "LB ", "LF ", "PB LB LF PF "},
    {2, "PB ", "PF ", "LF ", "LB ", "PF LF LB PB "},
    {3, "PB ", "PF ", "LF ", "LB ", "PF LF LB PB "},
    {5, "LF ", "LB ", "PF ", "PB ", "PF LF LB PB "},
};

TEST_F(NavigationTest, KeysAndTapsFollowTheLayout) {
  CreateView(200, 400);
  for (const LayoutMap& m : kMaps) {
    SCOPED_TRACE(m.layout);
    Fields(view).m_nLayout = m.layout;
    const std::pair<std::vector<UINT>, const char*> keys[] = {
        {{VK_UP, 'E', VK_OEM_PLUS}, m.up},
        {{VK_DOWN, 'X', VK_OEM_7}, m.down},
        {{VK_LEFT, 'S', VK_OEM_4}, m.left},
        {{VK_RIGHT, 'D', VK_OEM_6}, m.right},
    };
    for (const auto& [codes, step] : keys) {
      for (UINT code : codes) {
        view.OnKeyDown(code, 1, 0);
        EXPECT_EQ(Steps(), step) << "key " << code;
      }
    }
    // Layouts 0, 4 and 5 measure the height, the others the width; quarters truncate.
    const bool byHeight = m.layout == 0 || m.layout == 4 || m.layout == 5;
    const int extent = byHeight ? 400 : 200;
    std::string taps;
    for (int position : {0, extent / 4, extent / 2, 3 * (extent / 4)}) {
      const platform::CPoint point =
          byHeight ? platform::CPoint{10, position} : platform::CPoint{position, 10};
      view.OnLButtonDown(0, point);
      view.OnLButtonUp(0, point);
    }
    EXPECT_EQ(Steps(), m.quarters);
    // Just before each boundary the earlier zone still holds.
    const int last = 3 * (extent / 4) - 1;
    const platform::CPoint point =
        byHeight ? platform::CPoint{10, last} : platform::CPoint{last, 10};
    view.OnLButtonDown(0, point);
    view.OnLButtonUp(0, point);
    EXPECT_EQ(Steps(), std::string(m.quarters).substr(6, 3));
  }
}

TEST_F(NavigationTest, PagingKeysAndShift) {
  CreateView();
  const std::pair<UINT, const char*> plain[] = {{VK_RETURN, "PF "}, {VK_SPACE, "PF "},
                                                {VK_PRIOR, "PB "},  {VK_NEXT, "PF "},
                                                {'A', ""},          {0xBA, ""}};
  for (const auto& [code, step] : plain) {
    view.OnKeyDown(code, 1, 0);
    EXPECT_EQ(Steps(), step) << code;
  }
  host.SetShiftDown(true);
  view.OnKeyDown(VK_SPACE, 1, 0);
  view.OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(Steps(), "PB PB ");
  host.SetShiftDown(false);
}

TEST_F(NavigationTest, AHeldTapRepeatsLineStepsEvery300Ms) {
  CreateView(240, 400);              // layout 0: quarters of 100 rows
  view.OnLButtonDown(0, {10, 150});  // second quarter: line back
  EXPECT_EQ(view.HeldTapStep(), layout::kLineBack);
  EXPECT_EQ(CWnd::GetCapture(), &view);
  host.AdvanceClock(299);
  EXPECT_EQ(Steps(), "LB ");
  host.AdvanceClock(1);
  host.AdvanceClock(650);
  EXPECT_EQ(Steps(), "LB LB LB ");  // at 300, 600 and 900 ms
  view.OnLButtonUp(0, {10, 150});
  EXPECT_EQ(view.HeldTapStep(), layout::kNoMove);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  host.AdvanceClock(1000);
  EXPECT_EQ(Steps(), "");

  view.OnLButtonDown(0, {10, 10});  // first quarter: exactly one page however long
  host.AdvanceClock(2000);
  view.OnLButtonUp(0, {10, 10});
  EXPECT_EQ(Steps(), "PB ");
}

TEST_F(NavigationTest, JumpClampsEveryInteger) {
  CreateView(240, 320);
  ASSERT_TRUE(doc.LoadDocument(Lines(100)));
  const int n = view.LineCount();
  const int l = view.Geometry().linesPerPage;
  ASSERT_GT(n, l);
  const std::pair<int, int> jumps[] = {{-5, 0},        {INT32_MIN, 0},    {0, 0}, {7, 7}, {n, n},
                                       {n + 1, n - l}, {INT32_MAX, n - l}};
  for (const auto& [to, top] : jumps) {
    view.Validate();
    EXPECT_EQ(view.JumpToLine(to), 0);
    EXPECT_EQ(view.TopLine(), top) << to;
    EXPECT_TRUE(view.IsInvalid() && view.EraseRequested());
  }
  ASSERT_TRUE(doc.LoadDocument(Lines(3)));  // fewer lines than a page
  view.JumpToLine(1000);
  EXPECT_EQ(view.TopLine(), 0);
}

TEST_F(NavigationTest, FindMovesToTheLineBeforeAMatchAtALineStart) {
  CreateView(240, 320);
  ASSERT_TRUE(doc.LoadDocument(WriteBook("f.txt", "alpha\nbeta\ngamma beta\nend\n")));
  // Display lines: "alpha\n" 0, "beta\n" 6, "gamma beta\n" 11, "end\n" 22.
  view.SetTopLine(3);
  EXPECT_EQ(view.Find(u"alpha", 0), 5);  // only at the very start: line 0 at the top
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.Find(u"beta", 5), 10);  // at the start of line 1: the line before it
  EXPECT_EQ(view.TopLine(), 0);
  EXPECT_EQ(view.Find(u"beta", 10), 21);  // inside line 2: that line
  EXPECT_EQ(view.TopLine(), 2);
  EXPECT_EQ(view.Find(u"nd", 0), 25);  // inside the last display line: it comes to the top
  EXPECT_EQ(view.TopLine(), 3);
  EXPECT_EQ(view.Find(u"", 13), 13);  // an empty text matches where it starts
  EXPECT_EQ(view.TopLine(), 2);
  EXPECT_TRUE(Messages().empty());

  view.SetTopLine(1);
  const std::pair<std::u16string, int> misses[] = {
      {u"Beta", 0}, {u"beta", 22}, {u"end\n\n\n\n", 0}, {std::u16string(40, u'あ'), 0},
      {u"", 1000},  {u"a", 26}};
  for (const auto& [text, start] : misses) {
    EXPECT_EQ(view.Find(text, start), start);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"検索対象が見つかりません"});
    EXPECT_EQ(view.TopLine(), 1);
  }
}

// Type 3 finds the text as it is drawn: across markup, readings and annotations, a 外字 by its
// character, never inside an annotation or the legend; each search goes on after the last one.
TEST_F(NavigationTest, TypeThreeFindsTheTextAsDrawn) {
  CreateView(240, 320);
  const std::u16string text =
      u"題\n------------\n【テキスト中に現れる記号について】\n《》：ルビ\n------------\n"
      u"あれ［＃「あれ」に傍点］が｜山《やま》だ\n"
      u"※［＃「口＋愛」、第3水準1-15-23］の字\n傍点の注記\n〔E'tude〕と自［＃二］女\n閉じない《よみの行\n";
  const std::string bytes = platform::Utf16ToUtf8(text);
  ASSERT_TRUE(doc.LoadDocument(WriteBook("a.txt", bytes)));
  Fields(view).m_nDocType = 3;
  view.Relayout();
  const auto at = [&](std::u16string_view what) { return static_cast<int>(text.find(what)); };
  struct Case {
    std::u16string find;
    int from;
    int found;  // the match's first character, or -1
    int next;
  };
  const Case cases[] = {
      {u"あれが", 0, at(u"あれ"), at(u"が") + 1},
      {u"が山だ", 0, at(u"が"), at(u"だ") + 1},
      {u"\u566F", 0, at(u"※"), at(u"※") + 1},
      {u"\u566Fの", 0, at(u"※"), at(u"の字") + 1},
      {u"傍点", 0, at(u"傍点の"), at(u"傍点の") + 2},
      {u"傍点", at(u"傍点の") + 1, -1, 0},
      {u"やま", 0, -1, 0},
      {u"ルビ", 0, -1, 0},
      {u"口＋愛", 0, -1, 0},
      {u"あれが", at(u"あれ") + 1, -1, 0},
      {u"Étudeと", 0, at(u"E'"), at(u"と自") + 1},
      {u"E'tude", 0, -1, 0},
      {u"自女", 0, at(u"自"), at(u"女") + 1},
      {u"《よみの", 0, at(u"《よみ"), at(u"の行") + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.find));
    const int result = view.Find(c.find, c.from);
    if (c.found < 0) {
      EXPECT_EQ(result, c.from);
      EXPECT_EQ(Messages(), std::vector<std::u16string>{u"検索対象が見つかりません"});
    } else {
      EXPECT_EQ(result, c.next);
      EXPECT_TRUE(Messages().empty());
    }
  }
}

// With readings searched, a reading that holds the text matches as its base's line, the nearer
// of it and the body's next match; the search after it goes on from the next line.
TEST_F(NavigationTest, FindWithReadingsShowsTheBaseOfAReadingThatHoldsTheText) {
  CreateView(240, 320);
  std::u16string text = u"題\n";
  for (int i = 0; i < 40; ++i) text += u"ただの行です。\n";
  text += u"ここに｜漢字《かんじ》がある。\n";  // display line 41
  for (int i = 0; i < 40; ++i) text += u"ただの行です。\n";
  text += u"ひらがなで、かんじと書く。\n";  // display line 82: the body's own match
  text += u"\n底本：「見本」\n入力：誰か\n";
  ASSERT_TRUE(doc.LoadDocument(WriteBook("r.txt", platform::Utf16ToUtf8(text))));
  ASSERT_EQ(view.Settings().m_nDocType, 3);
  const int reading = view.LineStart(41), body = static_cast<int>(text.find(u"かんじと"));

  // The reading first, its line second from the top as a match at a line's start shows.
  EXPECT_EQ(view.Find(u"かんじ", 0, true), view.LineStart(42));
  EXPECT_EQ(view.TopLine(), 40);
  EXPECT_EQ(view.PlaceIndex(), view.LineStart(40));
  // From there the body's match, then nothing more.
  EXPECT_EQ(view.Find(u"かんじ", view.LineStart(42), true), body + 3);
  EXPECT_EQ(view.TopLine(), 82);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(view.Find(u"かんじ", body + 3, true), body + 3);
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"検索対象が見つかりません"});
  // Without readings the body's match is the first; a line inside the search's start is passed.
  EXPECT_EQ(view.Find(u"かんじ", 0, false), body + 3);
  EXPECT_EQ(view.Find(u"かんじ", reading + 1, true), body + 3);
}

}  // namespace
