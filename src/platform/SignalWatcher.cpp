/*
 * Turns three signals into bytes on a non-blocking pipe, whose write end sits in a file-wide
 * variable because a handler is given no object. The constructor makes the pipe before it installs
 * the handlers, and the destructor restores the old handlers before it closes the pipe. Drain
 * empties the read end, so several signals may count as one.
 */
#include "platform/SignalWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_writeFd = -1;

extern "C" void OnSignal(int) {
  // write may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const char byte = 1;
  if (g_writeFd >= 0) [[maybe_unused]]
    const auto n = ::write(g_writeFd, &byte, 1);
  errno = saved;
}

}  // namespace

SignalWatcher::SignalWatcher() {
  // Non-blocking serves both ends: a full pipe cannot hang the handler, and Drain's loop ends once
  // nothing is left to read.
  if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    m_fds[0] = m_fds[1] = -1;
    return;
  }
  g_writeFd = m_fds[1];
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &m_old[i]);
}

SignalWatcher::~SignalWatcher() {
  if (m_fds[0] < 0) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &m_old[i], nullptr);
  g_writeFd = -1;
  ::close(m_fds[0]);
  ::close(m_fds[1]);
}

bool SignalWatcher::Drain() {
  if (m_fds[0] < 0) return false;
  bool any = false;
  char buffer[64];
  while (::read(m_fds[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace platform
