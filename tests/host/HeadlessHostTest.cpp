#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "host/headless/HeadlessHost.h"
#include "platform/Wnd.h"

namespace {

class TickingWnd : public CWnd {
 public:
  explicit TickingWnd(std::string* log) : m_log(log) {}
  void OnTimer(UINT id) override { *m_log += std::to_string(id) + " "; }

 private:
  std::string* m_log;
};

TEST(HeadlessHostTest, TimersTickInVirtualTimeAndGoWithTheirWindow) {
  headless::HeadlessHost host;
  platform::SetHost(&host);
  std::string log;
  auto wnd = std::make_unique<TickingWnd>(&log);
  wnd->SetTimer(1, 300);
  wnd->SetTimer(2, 200);
  host.AdvanceClock(650);
  EXPECT_EQ(log, "2 1 2 1 2 ");  // at 200, 300, 400 and 600 (the older timer first)
  wnd->SetTimer(1, 300);         // restarted from now
  host.AdvanceClock(299);
  EXPECT_EQ(log, "2 1 2 1 2 2 ");  // 2 at 800
  wnd.reset();                     // a window that goes never ticks again
  log.clear();
  host.AdvanceClock(1000);
  EXPECT_EQ(log, "");
  platform::SetHost(nullptr);
}

// A pipe whose ends close with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    for (const int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void Write(const char* text) { ASSERT_GT(::write(fds[1], text, std::strlen(text)), 0); }
  void CloseWriter() { ::close(std::exchange(fds[1], -1)); }
  // Writes `text` after `ms` of real time, from another thread.
  std::thread WriteLater(int ms, const char* text) {
    return std::thread([this, ms, text] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Write(text);
    });
  }
  int fds[2] = {-1, -1};
};

class HeadlessHostWaitTest : public testing::Test {
 protected:
  void SetUp() override { platform::SetHost(&host); }
  void TearDown() override { platform::SetHost(nullptr); }
  int Ticks() const { return int(log.size() / 2); }  // timer 1 only: "1 " a tick

  headless::HeadlessHost host;
  std::string log;
  std::unique_ptr<TickingWnd> wnd = std::make_unique<TickingWnd>(&log);
};

TEST_F(HeadlessHostWaitTest, AWaitOfSomeMillisecondsMovesTheClockByExactlyThat) {
  wnd->SetTimer(1, 30);
  host.RunFor(70);
  EXPECT_EQ(Ticks(), 2);  // at 30 and 60
  host.AdvanceClock(19);  // to 89, if the wait ended at 70 however long it really took
  EXPECT_EQ(Ticks(), 2);
  host.AdvanceClock(1);
  EXPECT_EQ(Ticks(), 3);
}

TEST_F(HeadlessHostWaitTest, InputAlreadyThereCostsNoTime) {
  Pipe input;
  input.Write("bar\n");
  wnd->SetTimer(1, 1);
  EXPECT_TRUE(host.RunUntilReadable(input.fds[0]));
  EXPECT_EQ(log, "");
  input.CloseWriter();  // the end of the input is there at once too
  char buffer[8];
  ASSERT_EQ(::read(input.fds[0], buffer, sizeof buffer), 4);
  EXPECT_TRUE(host.RunUntilReadable(input.fds[0]));
  EXPECT_EQ(log, "");
}

TEST_F(HeadlessHostWaitTest, TimersRunWithRealTimeWhileInputIsAwaited) {
  Pipe input;
  wnd->SetTimer(1, 10);
  std::thread writer = input.WriteLater(80, "bar\n");
  EXPECT_TRUE(host.RunUntilReadable(input.fds[0]));
  writer.join();
  EXPECT_GE(Ticks(), 5);  // some 80 ms passed, however late the thread began
}

TEST(HeadlessHostWait, ACloseSignalEndsEitherWait) {
  const std::function<void(headless::HeadlessHost&, int input)> waits[] = {
      [](headless::HeadlessHost& host, int input) { EXPECT_FALSE(host.RunUntilReadable(input)); },
      [](headless::HeadlessHost& host, int) { host.RunFor(60000); }};
  for (const auto& wait : waits) {
    headless::HeadlessHost host;
    platform::SetHost(&host);
    Pipe input, signals;
    host.WatchCloseSignals(signals.fds[0], [&] { host.PostQuit(0); });
    std::string log;
    TickingWnd wnd(&log);
    wnd.SetTimer(1, 50000);
    std::thread signal = signals.WriteLater(30, "x");
    wait(host, input.fds[0]);
    signal.join();
    EXPECT_TRUE(host.QuitPosted());
    EXPECT_EQ(log, "");  // ended long before the timer's 50 s
    input.Write("bar\n");
    EXPECT_FALSE(host.RunUntilReadable(input.fds[0]));  // after a quit nothing is awaited
    platform::SetHost(nullptr);
  }
}

}  // namespace
