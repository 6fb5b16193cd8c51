#pragma once
// A folder of a benchmark's own for the reader's store, its lock folder and its scripts, gone
// when the benchmark ends; each timed run starts from a copy of a store made once.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "ProcessRun.h"

namespace bench {

inline constexpr const char* kReadingPageSize = "480x800";

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

class ReaderWorkspace {
 public:
  explicit ReaderWorkspace(const std::string& name = "process-bench")
      : m_dir(std::filesystem::temp_directory_path() /
              ("tanzaku-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_dir / "run");
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    // The reading set-up: vertical writing, Aozora notation with its readings shown.
    WriteFile(Script("settings"),
              "command docsettings\ndialog ok 1008=1 1009=0 1010=2 page=1 1003=1\nquit\n");
    WriteFile(Script("first-page"), "shot " + (m_dir / "page.png").string() + "\nquit\n");
    WriteFile(Script("whole-book"), "bar\nquit\n");
  }
  ~ReaderWorkspace() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  ReaderWorkspace(const ReaderWorkspace&) = delete;
  ReaderWorkspace& operator=(const ReaderWorkspace&) = delete;

  const std::filesystem::path& Dir() const { return m_dir; }
  std::filesystem::path Script(const std::string& name) const { return m_dir / (name + ".tzs"); }
  std::filesystem::path Store() const { return m_dir / "store.sqlite3"; }

  // A store that holds the reading set-up for `book`, as after an earlier session with it.
  bool PrepareStore(const std::string& program, const std::filesystem::path& book,
                    const std::string& script = "settings") {
    const std::filesystem::path settled = m_dir / "settled.sqlite3";
    RemoveStore(settled);
    const Outcome setup = RunToEnd({program, "--headless", "--size", kReadingPageSize,
                                    "--registry", settled.string(), "--script", Script(script),
                                    book});
    m_settled = setup.ok ? settled : std::filesystem::path();
    return setup.ok;
  }
  // Each timed run starts from that store afresh.
  void ResetStore() {
    RemoveStore(Store());
    if (!m_settled.empty()) std::filesystem::copy_file(m_settled, Store());
  }

  // The headless reader shooting the first page of `book` from the store.
  std::vector<std::string> HeadlessFirstPage(const std::string& program,
                                             const std::filesystem::path& book) const {
    return {program,      "--headless", "--size",   kReadingPageSize,
            "--registry", Store(),      "--script", Script("first-page"),
            book};
  }

 private:
  static void RemoveStore(const std::filesystem::path& store) {
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + side);
  }
  std::filesystem::path m_dir;
  std::filesystem::path m_settled;
};

}  // namespace bench
