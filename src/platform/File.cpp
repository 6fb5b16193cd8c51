/*
 * Wraps one file descriptor that its File object owns, with -1 for a closed or moved-from object.
 * OpenForReading turns the UTF-16 path into UTF-8 and hands out a File only for a regular file;
 * after Close, Size gives 0 and Read gives nullopt.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <utility>

#include "platform/Utf.h"

namespace platform {

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

File::~File() { Close(); }

std::optional<File> File::OpenForReading(std::u16string_view path) {
  const std::string bytes = Utf16ToUtf8(path);
  // The system call would stop at an embedded zero and open a different, shorter path.
  if (bytes.empty() || bytes.find('\0') != std::string::npos) return std::nullopt;
  // O_NONBLOCK: opening a FIFO without a writer must not hang; it is refused just below.
  const int fd = ::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return File(fd);
}

std::uint64_t File::Size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::size_t> File::Read(void* buffer, std::size_t size) {
  if (m_fd < 0) return std::nullopt;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(m_fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // Zero bytes means end of file, so a result below `size` is a success, not an error.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::Close() {
  // Setting -1 makes a second Close, or the destructor after it, do nothing.
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

bool PathExists(std::u16string_view path) {
  const std::string bytes = Utf16ToUtf8(path);
  if (bytes.empty() || bytes.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(bytes.c_str(), &st) == 0;
}

}  // namespace platform
