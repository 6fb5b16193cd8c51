// Stands in for an editor in the tests: writes its argv, each element followed by a NUL, to the
// file named by TANZAKU_ARGV_FILE, and the descriptors above 2 it was started with, one per line,
// to that name plus ".fds". The argv file appears whole (by rename), so a reader never sees it
// half written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* path = std::getenv("TANZAKU_ARGV_FILE");
  if (!path) return 2;
  std::string fds;
  for (int fd = 3; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) != -1) fds += std::to_string(fd) + "\n";

  const std::string fdsPath = std::string(path) + ".fds";
  if (FILE* f = std::fopen(fdsPath.c_str(), "wb")) {
    std::fwrite(fds.data(), 1, fds.size(), f);
    std::fclose(f);
  }
  const std::string partPath = std::string(path) + ".part";
  FILE* f = std::fopen(partPath.c_str(), "wb");
  if (!f) return 3;
  for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
  if (std::fclose(f) != 0) return 4;
  return std::rename(partPath.c_str(), path) == 0 ? 0 : 5;
}
