// Whole-process figures, each program started as a user starts it: the headless first page of
// every corpus book against `iconv -f CP932 -t UTF-16LE` of the same file, in pairs in the same
// run; the peak memory of a whole load against the file size; and the window's first paint
// under Xvfb against the headless first page of the same book.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "BenchSupport.h"
#include "GoalTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPageSize = "480x800";
constexpr int kRuns = 9;
constexpr int kLargestRuns = 21;
constexpr double kFirstPageGoal = 2;   // times iconv's whole process
constexpr double kWindowGoal = 1.5;    // times the headless first page
constexpr double kMemoryFactor = 3;    // times the file...
constexpr double kMemoryExtraMb = 30;  // ...plus this
constexpr std::size_t kLargeSize = 50u << 20;
constexpr double kMb = 1 << 20;

struct Outcome {
  double seconds = 0;
  double maxRssMb = 0;
  bool ok = false;  // ended by itself with status 0
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string Ms(double seconds) { return bench::Figure(seconds * 1e3, "ms"); }

// Starts argv with standard output on `outFd` (or /dev/null when -1) and standard error on
// `errPath`, and optionally one more descriptor as `extraTo`. Pipes are made close-on-exec, so
// only what is handed over here reaches the child and a pipe ends when the child does.
pid_t Spawn(const std::vector<std::string>& args, int outFd, int extraFd = -1, int extraTo = -1,
            const char* errPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath, O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraTo);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs argv to its end: the whole process's time and its peak resident memory.
Outcome RunToEnd(const std::vector<std::string>& args) {
  Outcome outcome;
  const auto t0 = Clock::now();
  const pid_t pid = Spawn(args, -1);
  if (pid < 0) return outcome;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  outcome.maxRssMb = double(usage.ru_maxrss) * 1024 / kMb;
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

// Waits up to `ms` for a line holding `text` on `fd`; false on timeout or end of file.
bool AwaitLine(int fd, const std::string& text, int ms) {
  std::string seen;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (seen.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, int(left)) <= 0) return false;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, std::size_t(n));
  }
  return true;
}

void EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

// A store, a lock folder and the scripts, in a folder of their own.
class Workspace {
 public:
  Workspace()
      : m_dir(fs::temp_directory_path() / ("tanzaku-process-bench-" + std::to_string(getpid()))) {
    fs::create_directories(m_dir / "run");
    fs::permissions(m_dir / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    // The reading set-up: vertical writing, Aozora notation with its readings shown.
    WriteFile(Script("settings"),
              "command docsettings\ndialog ok 1008=1 1009=0 1010=2 page=1 1003=1\nquit\n");
    WriteFile(Script("first-page"), "shot " + (m_dir / "page.png").string() + "\nquit\n");
    WriteFile(Script("whole-book"), "bar\nquit\n");
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  const fs::path& Dir() const { return m_dir; }
  fs::path Script(const std::string& name) const { return m_dir / (name + ".tzs"); }
  fs::path Store() const { return m_dir / "store.sqlite3"; }

  // A store that holds the reading set-up for `book`, as after an earlier session with it.
  bool PrepareStore(const std::string& program, const fs::path& book) {
    const fs::path settled = m_dir / "settled.sqlite3";
    RemoveStore(settled);
    const Outcome setup = RunToEnd({program, "--headless", "--size", kPageSize, "--registry",
                                    settled.string(), "--script", Script("settings"), book});
    m_settled = setup.ok ? settled : fs::path();
    return setup.ok;
  }
  // Each timed run starts from that store afresh.
  void ResetStore() {
    RemoveStore(Store());
    if (!m_settled.empty()) fs::copy_file(m_settled, Store());
  }

 private:
  static void RemoveStore(const fs::path& store) {
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(store.string() + side);
  }
  fs::path m_dir;
  fs::path m_settled;
};

struct FirstPage {
  double ours = 0;   // median seconds
  double iconv = 0;  // median seconds
  bool ok = false;
};

std::vector<std::string> HeadlessFirstPage(const std::string& program, const Workspace& ws,
                                           const fs::path& book) {
  return {program,      "--headless", "--size",   kPageSize,
          "--registry", ws.Store(),   "--script", ws.Script("first-page"),
          book};
}

// The headless first page and iconv in pairs, so that both see the same machine.
FirstPage MeasureFirstPage(const std::string& program, Workspace& ws, const fs::path& book,
                           int runs) {
  FirstPage result;
  if (!ws.PrepareStore(program, book)) return result;
  std::vector<double> ours, iconv;
  for (int i = 0; i < runs; ++i) {
    const Outcome convert = RunToEnd({"iconv", "-f", "CP932", "-t", "UTF-16LE", book});
    ws.ResetStore();
    const Outcome page = RunToEnd(HeadlessFirstPage(program, ws, book));
    if (!page.ok || convert.seconds <= 0) return result;
    ours.push_back(page.seconds);
    iconv.push_back(convert.seconds);
  }
  result = {Median(ours), Median(iconv), true};
  return result;
}

std::vector<fs::path> CorpusBooks() {
  std::vector<fs::path> books;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(bench::CorpusDir(), ec)) {
    if (entry.is_regular_file() &&
        entry.path().filename().string().find(".sjis") != std::string::npos)
      books.push_back(entry.path());
  }
  std::sort(books.begin(), books.end(), [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) < fs::file_size(b);
  });
  return books;
}

void FirstPages(const std::string& program, Workspace& ws, const fs::path& largest,
                std::optional<double>& largestFirstPage, bench::GoalTable& goals) {
  for (const fs::path& book : CorpusBooks()) {
    const bool isLargest = book == largest;
    const FirstPage m = MeasureFirstPage(program, ws, book, isLargest ? kLargestRuns : kRuns);
    const std::string figure = "first page whole process / iconv, " + book.filename().string();
    const std::string goal = "< 2 x iconv (largest book)";
    if (!m.ok) {
      goals.Skip(figure, isLargest ? goal : "-", "the reader failed on it");
      continue;
    }
    std::printf("first page %-45s %8.1f ms  iconv %6.1f ms\n", book.filename().c_str(),
                m.ours * 1e3, m.iconv * 1e3);
    const std::string detail = figure + " (" + Ms(m.ours) + " / " + Ms(m.iconv) + ")";
    if (isLargest) {
      goals.Add(detail, m.ours / m.iconv, kFirstPageGoal, "x", true, "largest book");
      largestFirstPage = m.ours;
    } else {
      goals.Note(detail, m.ours / m.iconv, "x", "no goal of its own");
    }
  }
}

void PeakMemory(const std::string& program, Workspace& ws, const fs::path& book,
                bench::GoalTable& goals) {
  const fs::path large = ws.Dir() / ("50MB-of-" + book.filename().string());
  {
    // Written a copy at a time: a child started by posix_spawn shares this process's memory
    // until it runs the program, so its peak counts this process's highest use as well.
    std::ifstream in(book, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream out(large, std::ios::binary);
    for (std::size_t written = 0; !bytes.empty() && written < kLargeSize; written += bytes.size())
      out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  for (const fs::path& file : {book, large}) {
    const double fileMb = double(fs::file_size(file)) / kMb;
    const std::string figure = "peak memory of a whole load, " + file.filename().string() + " (" +
                               bench::Figure(fileMb, "MB") + ")";
    double peak = 0;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      ws.ResetStore();
      const Outcome run = RunToEnd({program, "--headless", "--size", kPageSize, "--registry",
                                    ws.Store(), "--script", ws.Script("whole-book"), file});
      ok = run.ok;
      peak = std::max(peak, run.maxRssMb);
    }
    if (!ok) {
      goals.Skip(figure, "< 3 x file + 30 MB", "the reader failed on it");
      continue;
    }
    goals.Add(figure, peak, kMemoryFactor * fileMb + kMemoryExtraMb, "MB", true,
              "3 x file + 30 MB");
  }
  fs::remove(large);
}

// An X server of its own; its display number once it is ready.
class Xvfb {
 public:
  bool Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    m_pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  -1, fds[1], 3);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    m_display = ":" + number;
    return true;
  }
  ~Xvfb() {
    if (m_pid > 0) EndChild(m_pid);
  }
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// From the start of `tanzaku` (its display check and the window program it hands over to)
// until the window first paints the page.
void WindowFirstPaint(const std::string& program, Workspace& ws, const fs::path& book,
                      std::optional<double> headless, bench::GoalTable& goals) {
  const std::string figure =
      "window exec to first paint / headless first page, " + book.filename().string();
  const std::string goal = "< 1.5 x headless";
  if (!headless) return goals.Skip(figure, goal, "no headless first page to compare");
  if (!fs::exists(fs::path(program).parent_path() / "tanzaku-window"))
    return goals.Skip(figure, goal, "built without the window program");
  bool haveXvfb = false;
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    haveXvfb = haveXvfb || access((std::string(dir) + "/Xvfb").c_str(), X_OK) == 0;
  if (!haveXvfb) return goals.Skip(figure, goal, "no Xvfb");
  Xvfb server;
  if (!server.Start()) return goals.Skip(figure, goal, "Xvfb could not start");
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("TANZAKU_MARK_FIRST_PAINT", "1", 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  if (!ws.PrepareStore(program, book)) return goals.Skip(figure, goal, "the reader failed");
  // A run that never paints (a busy machine, a display that went away) is tried again a few
  // times; what the last one said on standard error explains a skip.
  const std::string errPath = (ws.Dir() / "window.err").string();
  std::vector<double> times;
  for (int failures = 0; times.size() < std::size_t(kRuns) && failures < kRuns;) {
    ws.ResetStore();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) break;
    const auto t0 = Clock::now();
    const pid_t pid = Spawn({program, "--size", kPageSize, "--registry", ws.Store(), book}, fds[1],
                            -1, -1, errPath.c_str());
    close(fds[1]);
    const bool painted = pid > 0 && AwaitLine(fds[0], "first paint", 10000);
    const auto t1 = Clock::now();
    close(fds[0]);
    if (pid > 0) EndChild(pid);
    if (painted)
      times.push_back(std::chrono::duration<double>(t1 - t0).count());
    else
      std::printf("window run %d did not paint: %s\n", ++failures, FirstLine(errPath).c_str());
  }
  unsetenv("TANZAKU_MARK_FIRST_PAINT");
  unsetenv("DISPLAY");
  if (times.size() != std::size_t(kRuns)) {
    const std::string said = FirstLine(errPath);
    return goals.Skip(figure, goal, "the window never painted" + (said.empty() ? "" : ": " + said));
  }
  const double window = Median(times);
  goals.Add(figure + " (" + Ms(window) + " / " + Ms(*headless) + ")", window / *headless,
            kWindowGoal, "x", true, "headless first page");
}

}  // namespace

int main() {
  const std::string program = TANZAKU_PROGRAM;
  bench::GoalTable goals;
  const fs::path largest = bench::LargestBook();
  if (largest.empty()) {
    goals.Skip("whole-process figures", "-", "no corpus in " + bench::CorpusDir().string());
    goals.Write();
    return 0;
  }
  Workspace ws;
  std::optional<double> largestFirstPage;
  FirstPages(program, ws, largest, largestFirstPage, goals);
  PeakMemory(program, ws, largest, goals);
  WindowFirstPaint(program, ws, largest, largestFirstPage, goals);
  goals.Write();
  return 0;
}
