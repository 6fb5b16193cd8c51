// The `tanzaku` command: decides between the window and the program without one before either
// is loaded, and runs the one it chose in its place with the same arguments. It links nothing
// but the display probe, so a start with a display loads the window's libraries only.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/CommandLine.h"
#include "platform/DisplayProbe.h"

namespace {

// Replaces this process with `name` beside this program; returns only on failure, with what
// went wrong.
std::string ExecBeside(const char* name, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "/proc/self/exe: " + error.message();
  const std::string program = (self.parent_path() / name).string();
  ::execv(program.c_str(), argv);
  return program + ": " + std::strerror(errno);
}

}  // namespace

int main(int argc, char** argv) {
  if (host::ArgumentsSuitTheWindow(argc, argv)) {
    const auto environment = platform::DisplayEnvironment::FromProcess();
    if (platform::DisplayReachable(environment)) {
      // Told the server the probe found, so that Qt goes straight to it.
      const std::string qpa = platform::PlatformToStart(environment);
      if (!qpa.empty()) ::setenv("QT_QPA_PLATFORM", qpa.c_str(), 0);
      const std::string error = ExecBeside(TANZAKU_WINDOW_PROGRAM, argv);
      std::fprintf(stderr, "tanzaku: the window cannot start (%s); running headless\n",
                   error.c_str());
    } else {
      std::fputs("tanzaku: no display; running headless\n", stderr);
    }
  }
  const std::string error = ExecBeside(TANZAKU_HEADLESS_PROGRAM, argv);
  std::fprintf(stderr, "tanzaku: cannot start (%s)\n", error.c_str());
  return 1;
}
