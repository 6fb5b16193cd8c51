#pragma once
// A host without a display: message boxes are recorded and answered OK, the file dialog takes
// the answer it is given, timers run on a virtual clock, modal dialogs take the scripted
// answers waiting, and the message loop is a function (a script, or an export) that drives the
// windows. The clock moves only when the loop says so: by a span it names (a tap held, a wait),
// or by the real time the loop spends blocked, so that a run fed ahead is the same every time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/DialogAnswers.h"
#include "platform/Host.h"

namespace headless {

struct RecordedMessage {
  std::u16string caption;
  std::u16string text;
};

class HeadlessHost final : public platform::Host {
 public:
  int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned type) override;
  void SetCommandBarText(std::u16string_view text) override { m_barText = text; }
  void SetWindowTitle(std::u16string_view title) override { m_title = title; }
  void SetLinePosition(std::u16string_view position) override { m_linePosition = position; }
  int DoModal(CDialog& dialog) override { return m_dialogAnswers.RunModal(dialog); }

  int ScreenWidth() const override { return m_nScreenWidth; }
  double DevicePixelRatio() const override { return m_dDevicePixelRatio; }
  bool IsShiftDown() const override { return m_bShift; }
  void SetTimer(CWnd* wnd, UINT id, UINT elapseMs) override;
  void KillTimer(CWnd* wnd, UINT id) override;
  void ForgetWindow(CWnd* wnd) override;
  std::optional<std::u16string> GetOpenFileName(const platform::FileOpenRequest& request) override;
  int InitialViewWidth() const override { return m_nViewWidth; }
  int InitialViewHeight() const override { return m_nViewHeight; }
  void ShowMainWindow(CWnd& frame) override;
  void WatchActivation(int fd, std::function<void()> onReadable) override;
  void WatchCloseSignals(int fd, std::function<void()> onSignal) override;
  void ActivateMainWindow(bool normalOnly) override;
  int RunMessageLoop() override;
  void PostQuit(int exitCode) override;

  // Set-up before the run.
  void SetScreenWidth(int width) { m_nScreenWidth = width; }
  // The ratio a page is laid out at from its next size on.
  void SetDevicePixelRatio(double ratio) { m_dDevicePixelRatio = ratio; }
  void SetViewSize(int cx, int cy) {
    m_nViewWidth = cx;
    m_nViewHeight = cy;
  }
  // What the message loop does; it returns when done or when QuitPosted() turns true.
  void SetMessageLoop(std::function<void()> loop) { m_loop = std::move(loop); }

  // Driving the run.
  void SetShiftDown(bool down) { m_bShift = down; }
  // The next file dialog's answer: a path, or nothing to cancel.
  void AnswerFileDialog(std::optional<std::u16string> path) { m_fileAnswer = std::move(path); }
  const std::optional<platform::FileOpenRequest>& LastFileDialog() const {
    return m_lastFileDialog;
  }
  // Runs timers due within the next `ms` milliseconds of virtual time, in order.
  void AdvanceClock(std::uint64_t ms);
  // Lets `ms` milliseconds of real time pass as idle time: the clock keeps pace and ends exactly
  // `ms` on, and activation requests and close signals are taken as they come. Returns early
  // once a quit is posted.
  void RunFor(std::uint64_t ms);
  // Idle time until `fd` is readable (or at its end): true then, false once a quit is posted.
  // Input already there returns at once and costs no time; while it blocks, the clock moves
  // with real time.
  bool RunUntilReadable(int fd);
  // What a message loop does between two messages: posted messages, then painting.
  void Idle();
  bool QuitPosted() const { return m_bQuit; }

  // The messages shown since the last call, oldest first.
  std::vector<RecordedMessage> TakeMessages();
  const std::u16string& CommandBarText() const { return m_barText; }
  const std::u16string& WindowTitle() const { return m_title; }
  // What a script's `bar` reads: the position in display lines.
  const std::u16string& LinePosition() const { return m_linePosition; }
  // The scripted answers for modal dialogs.
  DialogAnswers& Dialogs() { return m_dialogAnswers; }

 private:
  struct Timer {
    CWnd* wnd;
    UINT id;
    UINT period;
    std::uint64_t due;
  };

  // The idle time of RunFor and RunUntilReadable: until `fd` (unless -1) is readable, true, or
  // until `ms` (unless nullopt) have passed or a quit is posted, false.
  bool RunInRealTime(int fd, std::optional<std::uint64_t> ms);
  // Polls `fd` (unless -1) with the signal and activation descriptors, `timeout` ms at most
  // (nullopt: no limit), and takes a close signal or an activation request that came as a
  // message between two others. 1 when `fd` is readable, -1 when poll failed, else 0.
  int PollWatched(int fd, std::optional<std::uint64_t> timeout);
  // Milliseconds of virtual time to the next timer; nullopt when none is set.
  std::optional<std::uint64_t> NextTimerIn() const;

  std::vector<RecordedMessage> m_messages;
  std::u16string m_barText;
  std::u16string m_title;
  std::u16string m_linePosition;
  int m_nScreenWidth = 480;
  double m_dDevicePixelRatio = 1.0;
  int m_nViewWidth = 240;
  int m_nViewHeight = 320;
  bool m_bShift = false;
  std::vector<Timer> m_timers;
  std::uint64_t m_now = 0;
  std::optional<std::u16string> m_fileAnswer;
  std::optional<platform::FileOpenRequest> m_lastFileDialog;
  std::function<void()> m_loop;
  int m_nActivationFd = -1;
  std::function<void()> m_onActivation;
  int m_nSignalFd = -1;
  std::function<void()> m_onSignal;
  bool m_bQuit = false;
  int m_nQuitCode = 0;
  DialogAnswers m_dialogAnswers;
};

}  // namespace headless
