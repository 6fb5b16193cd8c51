#pragma once
// SIGTERM, SIGINT and SIGHUP as a descriptor the message loop watches: the handler only writes
// a byte to a pipe, and the loop does the work when it reads it.
#include <csignal>

namespace platform {

class SignalWatcher {
 public:
  // Installs the handlers; one watcher at a time.
  SignalWatcher();
  ~SignalWatcher();
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Readable once a signal came; -1 when the pipe could not be made.
  int Fd() const { return m_fds[0]; }
  // Reads what is pending; true when any signal came since the last call.
  bool Drain();

 private:
  int m_fds[2] = {-1, -1};
  struct sigaction m_old[3] = {};
};

}  // namespace platform
