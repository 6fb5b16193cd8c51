#pragma once
// Full paths as this system resolves them.
#include <string>
#include <string_view>

namespace platform {

// `path` made absolute against the working folder, with "." and empty components taken out.
// A ".." leaves the component before it only when that is no symbolic link: after a link it
// leaves the link's target, as the system does, so the result names the file `path` names.
// Links elsewhere are left as they are. An empty path stays empty.
std::string FullPath(std::string_view path);

}  // namespace platform
