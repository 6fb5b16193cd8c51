/*
 * Keeps virtual time and real waiting in step for a run without a display. The blocking calls meet
 * in RunInRealTime, which sleeps in poll until input, a message or the next timer, then moves the
 * virtual clock by the real time that passed. AdvanceClock fires the timers on the way and idles
 * after each. A posted quit ends the waits, and RunMessageLoop resets it at the start, so a quit
 * posted before the loop does not count.
 */
#include "host/headless/HeadlessHost.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/FrameWnd.h"
#include "platform/WinApp.h"

namespace headless {

int HeadlessHost::MessageBox(std::u16string_view text, std::u16string_view caption, unsigned) {
  m_messages.push_back({std::u16string(caption), std::u16string(text)});
  return platform::IDOK;
}

std::vector<RecordedMessage> HeadlessHost::TakeMessages() { return std::exchange(m_messages, {}); }

void HeadlessHost::SetTimer(CWnd* wnd, UINT id, UINT elapseMs) {
  // Setting a timer again replaces it, so a window has one entry per id.
  KillTimer(wnd, id);
  // The period is at least 1: with 0 the due time would never move on and AdvanceClock would fire
  // the same timer for ever.
  m_timers.push_back({wnd, id, std::max<UINT>(elapseMs, 1), m_now + std::max<UINT>(elapseMs, 1)});
}

void HeadlessHost::KillTimer(CWnd* wnd, UINT id) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
}

void HeadlessHost::ForgetWindow(CWnd* wnd) {
  std::erase_if(m_timers, [&](const Timer& t) { return t.wnd == wnd; });
}

void HeadlessHost::AdvanceClock(std::uint64_t ms) {
  const std::uint64_t end = m_now + ms;
  for (;;) {
    auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next == m_timers.end() || next->due > end) break;
    // With a period of 100 set at time 0, advancing by 250 fires at 100 and 200, then leaves the
    // clock at 250 and the timer due at 300.
    m_now = next->due;
    next->due += next->period;
    // Copied out first, since OnTimer may change m_timers and leave `next` dangling.
    CWnd* wnd = next->wnd;
    const UINT id = next->id;
    wnd->OnTimer(id);  // may kill or set timers
    Idle();
  }
  m_now = end;
}

std::optional<std::uint64_t> HeadlessHost::NextTimerIn() const {
  auto next = std::min_element(m_timers.begin(), m_timers.end(),
                               [](const Timer& a, const Timer& b) { return a.due < b.due; });
  if (next == m_timers.end()) return std::nullopt;
  return next->due > m_now ? next->due - m_now : 0;
}

void HeadlessHost::RunFor(std::uint64_t ms) { RunInRealTime(-1, ms); }

bool HeadlessHost::RunUntilReadable(int fd) {
  if (m_bQuit) return false;
  // What is already there costs no time: a script fed ahead runs as it would from a file.
  const int ready = PollWatched(fd, 0);
  // Only 0, nothing there yet, goes on to block; a failed poll returns false here.
  if (ready != 0) return ready > 0 && !m_bQuit;
  return RunInRealTime(fd, std::nullopt);
}

bool HeadlessHost::RunInRealTime(int fd, std::optional<std::uint64_t> ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::uint64_t passed = 0;  // of virtual time, in step with the real time since `start`
  while (!m_bQuit && (!ms || passed < *ms)) {
    std::optional<std::uint64_t> timeout = NextTimerIn();
    // The sleep ends at whichever comes first: with a timer due in 300 ms and 500 ms left, it is
    // 300.
    if (ms) timeout = std::min(timeout.value_or(*ms), *ms - passed);
    const int ready = PollWatched(fd, timeout);
    if (ready < 0) return false;  // nothing left to wait on that can be trusted
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // Capped at the span asked for, so a late wake-up does not push the clock past it.
    const std::uint64_t now = ms ? std::min<std::uint64_t>(real.count(), *ms) : real.count();
    if (now > passed) {
      AdvanceClock(now - passed);
      passed = now;
    }
    if (ready > 0 && !m_bQuit) return true;
  }
  return false;
}

int HeadlessHost::PollWatched(int fd, std::optional<std::uint64_t> timeout) {
  pollfd fds[3];
  nfds_t count = 0;
  for (const int watched : {fd, m_nSignalFd, m_nActivationFd})
    if (watched >= 0) fds[count++] = {watched, POLLIN, 0};
  // A timeout beyond INT_MAX is cut, which only means the caller's loop polls once more.
  const int polled =
      ::poll(fds, count, timeout ? int(std::min<std::uint64_t>(*timeout, INT_MAX)) : -1);
  // An interrupted poll counts as nothing readable, and the caller works out a new timeout.
  if (polled < 0) return errno == EINTR ? 0 : -1;
  bool readable = false, message = false;
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].revents) (fds[i].fd == fd ? readable : message) = true;
  if (message) Idle();
  return readable ? 1 : 0;
}

std::optional<std::u16string> HeadlessHost::GetOpenFileName(
    const platform::FileOpenRequest& request) {
  m_lastFileDialog = request;
  // An answer serves one dialog; the next one without a new answer is cancelled.
  return std::exchange(m_fileAnswer, std::nullopt);
}

void HeadlessHost::ShowMainWindow(CWnd& frame) {
  if (auto* f = dynamic_cast<CFrameWnd*>(&frame)) f->LayOut(m_nViewWidth, m_nViewHeight);
}

void HeadlessHost::WatchActivation(int fd, std::function<void()> onReadable) {
  m_nActivationFd = fd;
  m_onActivation = std::move(onReadable);
}

void HeadlessHost::WatchCloseSignals(int fd, std::function<void()> onSignal) {
  m_nSignalFd = fd;
  m_onSignal = std::move(onSignal);
}

// There is no window to raise; saying so lets scripts and tests see the hand-over.
void HeadlessHost::ActivateMainWindow(bool normalOnly) {
  std::fprintf(stderr, "tanzaku: another copy asked for the window (%s)\n",
               normalOnly ? "shown normally" : "brought forward");
}

void HeadlessHost::Idle() {
  if (m_nActivationFd >= 0) {
    pollfd p{m_nActivationFd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && m_onActivation) m_onActivation();
  }
  if (m_nSignalFd >= 0) {
    pollfd p{m_nSignalFd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && m_onSignal) m_onSignal();
  }
  CWinApp* app = AfxGetApp();
  CFrameWnd::Idle(app ? app->m_pMainWnd : nullptr);
}

int HeadlessHost::RunMessageLoop() {
  m_bQuit = false;
  m_nQuitCode = 0;
  Idle();
  if (m_loop && !m_bQuit) m_loop();
  // A loop that ends without a quit message closes the main window, as a user would.
  if (!m_bQuit)
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
  // The watches last for one run of the loop; their callbacks are released here.
  m_nActivationFd = -1;
  m_onActivation = nullptr;
  m_nSignalFd = -1;
  m_onSignal = nullptr;
  return m_nQuitCode;
}

void HeadlessHost::PostQuit(int exitCode) {
  if (m_bQuit) return;
  m_bQuit = true;
  m_nQuitCode = exitCode;
}

}  // namespace headless
