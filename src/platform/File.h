#pragma once
// Read-only access to document files. Only regular files open; a folder, FIFO, device or
// socket is refused without ever blocking on it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class File {
 public:
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens for reading (other writers are not locked out on this system).
  static std::optional<File> OpenForReading(std::u16string_view path);

  std::uint64_t Size() const;
  // Reads up to `size` bytes, retrying short reads; nullopt on a read error.
  std::optional<std::size_t> Read(void* buffer, std::size_t size);
  void Close();

 private:
  explicit File(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

// Whether anything (a file or a folder) exists at the path.
bool PathExists(std::u16string_view path);

}  // namespace platform
