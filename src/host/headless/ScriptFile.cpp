#include "host/headless/ScriptFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace headless {

std::unique_ptr<ScriptFile> ScriptFile::Open(const std::string& path, std::string* error) {
  if (path == "-") {
    const int fd = ::dup(STDIN_FILENO);
    if (fd < 0) {
      *error = std::strerror(errno);
      return nullptr;
    }
    return std::unique_ptr<ScriptFile>(new ScriptFile(fd));
  }
  // Non-blocking so that a FIFO without a writer yet cannot hold the check up; the type is
  // taken from what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    *error = "not a regular file or a FIFO";
    ::close(fd);
    return nullptr;
  }
  if (S_ISREG(st.st_mode)) return std::unique_ptr<ScriptFile>(new ScriptFile(fd));
  // A FIFO read before its writer comes would end at once: wait until it holds text or its
  // writer has come and gone, then read it blocking. Opening it again instead would wait for
  // ever on a writer that finished in between.
  pollfd ready{fd, POLLIN, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ScriptFile>(new ScriptFile(fd));
}

ScriptFile::ScriptFile(int fd) : m_buffer(fd), m_stream(&m_buffer) {}

ScriptFile::~ScriptFile() { ::close(m_buffer.Fd()); }

ScriptFile::Buffer::int_type ScriptFile::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (m_waitReadable && !m_waitReadable(m_fd)) return traits_type::eof();
  ssize_t n;
  do {
    n = ::read(m_fd, m_data, sizeof m_data);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return traits_type::eof();
  setg(m_data, m_data, m_data + n);
  return traits_type::to_int_type(*gptr());
}

}  // namespace headless
