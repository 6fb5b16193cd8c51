#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "platform/SignalWatcher.h"

namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Each of the closing signals only marks the descriptor; the handlers go when the watcher does.
TEST(SignalWatcher, ClosingSignalsMakeTheDescriptorReadable) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    struct sigaction before = {};
    ::sigaction(signal, nullptr, &before);
    {
      platform::SignalWatcher watcher;
      ASSERT_GE(watcher.Fd(), 0);
      EXPECT_FALSE(Readable(watcher.Fd()));
      EXPECT_FALSE(watcher.Drain());
      ASSERT_EQ(std::raise(signal), 0);  // the process goes on
      ASSERT_EQ(std::raise(signal), 0);
      EXPECT_TRUE(Readable(watcher.Fd()));
      EXPECT_TRUE(watcher.Drain());
      EXPECT_FALSE(Readable(watcher.Fd()));
      EXPECT_FALSE(watcher.Drain());
    }
    struct sigaction after = {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
}

}  // namespace
