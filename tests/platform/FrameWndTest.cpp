/*
 * Checks how a frame window routes input, using windows that append what reaches them to one
 * shared string. A key goes to a matching accelerator or else to the view, and a button release
 * goes to the window holding the capture. Comparing the whole string checks the order of events as
 * well as their presence. Posted messages and painting wait until Idle is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/FrameWnd.h"

namespace {

// A view that logs the input reaching it.
class LoggingView : public CView {
 public:
  explicit LoggingView(std::string* log) : m_log(log) {}
  void OnKeyDown(UINT nChar, UINT, UINT) override {
    *m_log += "key " + std::to_string(nChar) + ";";
  }
  void OnLButtonDown(UINT, platform::CPoint) override { *m_log += "view down;"; }
  void OnLButtonUp(UINT, platform::CPoint) override { *m_log += "view up;"; }
  void OnPaint() override { *m_log += "paint;"; }

 private:
  std::string* m_log;
};

class OtherWnd : public CWnd {
 public:
  explicit OtherWnd(std::string* log) : m_log(log) {}
  void OnLButtonUp(UINT, platform::CPoint) override { *m_log += "other up;"; }

 private:
  std::string* m_log;
};

class CommandFrame : public CFrameWnd {
 public:
  explicit CommandFrame(std::string* log) : m_log(log) {}
  BOOL OnCmdMsg(UINT nID) override {
    *m_log += "command " + std::to_string(nID) + ";";
    // TRUE marks the command as handled.
    return TRUE;
  }

 private:
  std::string* m_log;
};

class FrameWndTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.Create(nullptr));
    ASSERT_TRUE(frame.CreateView(std::make_unique<LoggingView>(&log), nullptr));
    // The first two flags of an entry stand in the opposite order to KeyModifiers: entry 7 matches
    // {false, true, false} and entry 8 {true, false, false}.
    frame.LoadAccelTable({{'F', true, false, false, 7}, {'F', false, true, false, 8}});
    // Works off the painting that creating the windows asked for, so every test starts with an
    // empty log.
    CFrameWnd::Idle(&frame);
    log.clear();
  }

  std::string log;
  // Declared after the log it points to, so it is destroyed first.
  CommandFrame frame{&log};
};

TEST_F(FrameWndTest, KeysRunTheirAcceleratorElseReachTheView) {
  struct Case {
    UINT key;
    platform::KeyModifiers modifiers;
    const char* log;
  };
  const Case cases[] = {
      {'F', {false, true, false}, "command 7;"},
      {'F', {true, false, false}, "command 8;"},
      // Every modifier must match: Ctrl+Shift+F is no accelerator.
      {'F', {true, true, false}, "key 70;"},
      {'F', {false, true, true}, "key 70;"},
      {'F', {}, "key 70;"},
      {'G', {false, true, false}, "key 71;"},
  };
  for (const Case& c : cases) {
    log.clear();
    // True for a key that reached the view as well as for an accelerator; the log tells the two
    // apart.
    EXPECT_TRUE(frame.DeliverKeyDown(c.key, c.modifiers));
    EXPECT_EQ(log, c.log) << c.key << " " << c.modifiers.bShift << c.modifiers.bCtrl
                          << c.modifiers.bAlt;
  }
}

TEST_F(FrameWndTest, TheReleaseGoesToTheCapture) {
  OtherWnd other(&log);
  ASSERT_TRUE(other.Create(nullptr));
  frame.DeliverLButtonDown({1, 2});
  other.SetCapture();
  frame.DeliverLButtonUp({1, 2});
  CWnd::ReleaseCapture();
  frame.DeliverLButtonUp({1, 2});
  EXPECT_EQ(log, "view down;other up;view up;");
}

TEST_F(FrameWndTest, IdleRunsPostedMessagesThenPaintsAndStopsAtAClose) {
  frame.GetActiveView()->Invalidate(FALSE);
  CFrameWnd::Idle(&frame);
  CFrameWnd::Idle(&frame);  // valid now: nothing to paint
  EXPECT_EQ(log, "paint;");
  log.clear();
  // Leaves a paint waiting beside the close. The close runs first and destroys the frame, so the
  // paint must not happen.
  frame.GetActiveView()->Invalidate(FALSE);
  frame.PostMessage(WM_CLOSE);
  CFrameWnd::Idle(&frame);
  EXPECT_EQ(log, "");
  EXPECT_FALSE(frame.IsCreated());
  // Keys after the close reach no view.
  EXPECT_FALSE(frame.DeliverKeyDown('G', {}));
  EXPECT_EQ(log, "");
}

}  // namespace
