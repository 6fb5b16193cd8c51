#pragma once
// The script file named on the command line. Only standard input ("-"), a regular file or a
// FIFO is read: a folder would run as an empty script, and a device such as /dev/zero never ends.
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace headless {

class ScriptFile {
 public:
  // nullptr with `*error` set when the path cannot be read as a script.
  static std::unique_ptr<ScriptFile> Open(const std::string& path, std::string* error);
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  ~ScriptFile();

  std::istream& Stream() { return m_stream; }
  // Each read first waits with `waitReadable(fd)`, so that a pipe kept open waits as idle
  // time; false from it ends the script there.
  void WaitWith(std::function<bool(int fd)> waitReadable) {
    m_buffer.WaitWith(std::move(waitReadable));
  }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : m_fd(fd) {}
    int Fd() const { return m_fd; }
    void WaitWith(std::function<bool(int fd)> waitReadable) {
      m_waitReadable = std::move(waitReadable);
    }

   protected:
    int_type underflow() override;

   private:
    int m_fd;
    std::function<bool(int fd)> m_waitReadable;
    char m_data[4096];
  };

  explicit ScriptFile(int fd);

  Buffer m_buffer;
  std::istream m_stream;
};

}  // namespace headless
