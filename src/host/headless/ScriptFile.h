#pragma once
// The script file named on the command line. Only standard input ("-"), a regular file or a
// FIFO is read: a folder would run as an empty script, and a device such as /dev/zero never ends.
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

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : m_fd(fd) {}
    int Fd() const { return m_fd; }

   protected:
    int_type underflow() override;

   private:
    int m_fd;
    char m_data[4096];
  };

  explicit ScriptFile(int fd);

  Buffer m_buffer;
  std::istream m_stream;
};

}  // namespace headless
