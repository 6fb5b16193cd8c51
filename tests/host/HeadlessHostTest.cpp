#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
