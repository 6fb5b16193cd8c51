/*
 * Checks that a path is made absolute the way the system would walk it, where ".." after a link
 * leaves the link's target and not the folder holding the link. Two files of the same name with
 * different contents show which one a path reached.
 */
#include "platform/FullPath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs in `folder` while it lives.
class WorkingFolder {
 public:
  // The old folder is saved in the initializer, before the body changes it.
  explicit WorkingFolder(const fs::path& folder) : m_old(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(m_old); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path m_old;
};

TEST(FullPath, DotDotAfterALinkLeavesItsTarget) {
  testsupport::TempDir dir;
  const std::string base = fs::canonical(dir.Path()).string();
  fs::create_directories(dir.Path() / "a" / "b");
  fs::create_directory_symlink(dir.Path() / "a" / "b", dir.Path() / "link");
  testsupport::WriteBytes(dir.Path() / "a" / "x.txt", "through the link");
  testsupport::WriteBytes(dir.Path() / "x.txt", "beside the link");
  WorkingFolder here(base);

  struct Case {
    std::string path;
    std::string expected;
  };
  // In link/c/../../x.txt the first ".." cancels c and the second leaves a/b, the target of the
  // link, which gives a/x.txt.
  const Case cases[] = {
      {"x.txt", base + "/x.txt"},
      {"./a//b/./../x.txt", base + "/a/x.txt"},
      {"link/../x.txt", base + "/a/x.txt"},
      {base + "/link/../x.txt", base + "/a/x.txt"},
      {"link/c/../../x.txt", base + "/a/x.txt"},
      {"link/x.txt", base + "/link/x.txt"},  // links that are not left stay as they are
      {"missing/../x.txt", base + "/x.txt"},
      {"/../..", "/"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string full = platform::FullPath(c.path);
    EXPECT_EQ(full, c.expected);
    // The system cannot open missing/../x.txt, so that case has no contents to compare.
    if (!c.path.empty() && fs::is_regular_file(c.path)) {
      EXPECT_EQ(testsupport::ReadBytes(full), testsupport::ReadBytes(c.path));
    }
  }
}

}  // namespace
