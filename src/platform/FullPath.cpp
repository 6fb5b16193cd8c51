#include "platform/FullPath.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace platform {

std::string FullPath(std::string_view path) {
  if (path.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) return std::string(path);
  fs::path full = absolute.root_path();
  for (const fs::path& part : absolute.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      full /= part;
      continue;
    }
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // The system goes up from where the link leads, not from where the link sits.
      const fs::path target = fs::canonical(full, ec);
      if (!ec) {
        full = target.parent_path();
        continue;
      }
    }
    full = full.parent_path();
  }
  return full.string();
}

}  // namespace platform
