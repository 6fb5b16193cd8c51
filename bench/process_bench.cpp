// Whole-process figures, each program started as a user starts it: the headless first page of
// every corpus book against `iconv -f CP932 -t UTF-16LE` of the same file, in pairs in the same
// run; the peak memory of a whole load against the file size; the window's first paint under
// Xvfb against the headless first page of the same book; and, read off the X server's screen the
// same way for each program, the window's first page on screen and its peak memory against
// aobook's (when it is installed), a trivial X client's and a trivial Qt client's, and page
// turns on screen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "BenchSupport.h"
#include "GoalTable.h"
#include "ProcessRun.h"
#include "ReaderWorkspace.h"
#if TANZAKU_BENCH_X11
#include "XScreen.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPageSize = bench::kReadingPageSize;
constexpr int kRuns = 9;
constexpr int kLargestRuns = 21;
constexpr double kFirstPageGoal = 2;   // times iconv's whole process
constexpr double kWindowGoal = 1.5;    // times the headless first page
constexpr double kMemoryFactor = 3;    // times the file...
constexpr double kMemoryExtraMb = 30;  // ...plus this
constexpr std::size_t kLargeSize = 50u << 20;
constexpr double kMb = 1 << 20;

using bench::Median;
using bench::Ms;
using bench::Outcome;
using bench::RunToEnd;
using bench::Spawn;
using bench::WriteFile;
using Workspace = bench::ReaderWorkspace;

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

// Ends the child (asked first, then killed); its peak resident memory in MB.
double EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  rusage usage{};
  for (int i = 0; i < 100; ++i) {
    if (wait4(pid, nullptr, WNOHANG, &usage) == pid) return double(usage.ru_maxrss) * 1024 / kMb;
    usleep(20000);
  }
  kill(pid, SIGKILL);
  wait4(pid, nullptr, 0, &usage);
  return double(usage.ru_maxrss) * 1024 / kMb;
}

std::string FirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

struct FirstPage {
  double ours = 0;   // median seconds
  double iconv = 0;  // median seconds
  bool ok = false;
};

// The headless first page and iconv in pairs, so that both see the same machine.
FirstPage MeasureFirstPage(const std::string& program, Workspace& ws, const fs::path& book,
                           int runs) {
  FirstPage result;
  if (!ws.PrepareStore(program, book)) return result;
  std::vector<double> ours, iconv;
  for (int i = 0; i < runs; ++i) {
    const Outcome convert = RunToEnd({"iconv", "-f", "CP932", "-t", "UTF-16LE", book});
    ws.ResetStore();
    const Outcome page = RunToEnd(ws.HeadlessFirstPage(program, book));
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
  bool Start(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    m_pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, -1,
                  fds[1], 3);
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

bool OnPath(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Why the window cannot be measured here, or empty.
std::string WindowMissing(const std::string& program) {
  if (!fs::exists(fs::path(program).parent_path() / "tanzaku-window"))
    return "built without the window program";
  if (!OnPath("Xvfb")) return "no Xvfb";
  return {};
}

// From the start of `tanzaku` (its display check and the window program it hands over to)
// until the window first paints the page.
void WindowFirstPaint(const std::string& program, Workspace& ws, const fs::path& book,
                      std::optional<double> headless, bench::GoalTable& goals) {
  const std::string figure =
      "window exec to first paint / headless first page, " + book.filename().string();
  const std::string goal = "< 1.5 x headless";
  if (!headless) return goals.Skip(figure, goal, "no headless first page to compare");
  if (const std::string missing = WindowMissing(program); !missing.empty())
    return goals.Skip(figure, goal, missing);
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

#if TANZAKU_BENCH_X11
constexpr int kScreenRuns = 5;
constexpr double kFirstInkQuiet = 0.7;  // s: a window unchanged this long is fully inked
constexpr double kTurnQuiet = 0.15;     // s: a page unchanged this long has turned
constexpr const char* kTurnSize = "1080x1920";
constexpr const char* kTurnScreen = "1200x2200x24";
constexpr int kTurns = 40;            // half of them forward, half back
constexpr double kVersusAobook = 1;   // the first page on screen, times aobook's
constexpr double kVersusTrivial = 3;  // times a trivial X client's
constexpr double kMemoryVersusAobook = 1.5;
constexpr double kTurnMedianMs = 8;
constexpr double kTurnP99Ms = 30;

// The trivial X client the window's start is held against: one window, painted once.
int TrivialXClient() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int s = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, s), 0, 0, 480, 800, 0,
                                            BlackPixel(display, s), WhitePixel(display, s));
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0) {
      XFillRectangle(display, window, DefaultGC(display, s), 40, 40, 400, 720);
      XFlush(display);
    }
  }
}

struct OnScreen {
  double seconds = 0;  // from the start until the screen showed what it settled on
  double peakMb = 0;
  bool ok = false;
};

// Starts argv and reads the whole screen until it has settled: the program's window fully
// inked. Then ends the program.
OnScreen FirstInk(bench::XScreen& screen, const std::vector<std::string>& args) {
  OnScreen result;
  screen.Watch({0, 0, screen.ScreenWidth(), screen.ScreenHeight()});
  const std::uint64_t blank = screen.Digest();
  const auto t0 = Clock::now();
  const pid_t pid = Spawn(args, -1);
  if (pid < 0) return result;
  const std::optional<double> inked = bench::AwaitSettled(screen, t0, blank, kFirstInkQuiet, 20);
  result.peakMb = EndChild(pid);
  // The screen is blank again before the next program starts.
  bench::AwaitSettled(screen, Clock::now(), screen.Digest(), 0.2, 2);
  if (inked) result = {*inked, result.peakMb, true};
  return result;
}

struct ScreenFigures {
  double seconds = 0;  // median
  double peakMb = 0;   // the highest of the runs
  bool ok = false;
};

// A warm-up run, then kScreenRuns runs; `before` readies each run.
ScreenFigures MeasureFirstInk(bench::XScreen& screen, const std::vector<std::string>& args,
                              const std::function<void()>& before) {
  ScreenFigures figures;
  std::vector<double> times;
  for (int i = 0; i <= kScreenRuns; ++i) {
    before();
    const OnScreen run = FirstInk(screen, args);
    if (!run.ok) return figures;
    if (i > 0) times.push_back(run.seconds);
    figures.peakMb = std::max(figures.peakMb, run.peakMb);
  }
  figures.seconds = Median(times);
  figures.ok = true;
  return figures;
}

// The window's first page on screen and its peak memory on every corpus book, against aobook's
// on the same book and a trivial X client's window.
void FirstPagesOnScreen(const std::string& program, Workspace& ws, bench::GoalTable& goals) {
  const std::string figure = "window first page on screen";
  if (const std::string missing = WindowMissing(program); !missing.empty())
    return goals.Skip(figure, "-", missing);
  Xvfb server;
  if (!server.Start()) return goals.Skip(figure, "-", "Xvfb could not start");
  setenv("DISPLAY", server.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("TANZAKU_MARK_FIRST_PAINT");
  bench::XScreen screen(server.Display());
  if (!screen.Ok()) return goals.Skip(figure, "-", "the screen cannot be read back");
  // aobook keeps its settings in ~/.aobook: a home of its own, kept from run to run.
  const fs::path home = ws.Dir() / "home";
  fs::create_directories(home);
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  const bool haveAobook = OnPath("aobook");

  const ScreenFigures trivial =
      MeasureFirstInk(screen, {fs::read_symlink("/proc/self/exe"), "--trivial-x-client"}, [] {});
  if (trivial.ok) std::printf("trivial X client on screen %8.1f ms\n", trivial.seconds * 1e3);
  // What Qt Widgets alone costs, so that the window's figures show how much of them is Qt's.
  ScreenFigures trivialQt;
#ifdef TANZAKU_TRIVIAL_QT_CLIENT
  if (fs::exists(TANZAKU_TRIVIAL_QT_CLIENT))
    trivialQt = MeasureFirstInk(screen, {TANZAKU_TRIVIAL_QT_CLIENT}, [] {});
#endif
  if (trivialQt.ok) {
    std::printf("trivial Qt client on screen %8.1f ms %6.1f MB\n", trivialQt.seconds * 1e3,
                trivialQt.peakMb);
    if (trivial.ok)
      goals.Note("trivial Qt Widgets client on screen / trivial X client's (" +
                     Ms(trivialQt.seconds) + " / " + Ms(trivial.seconds) + ")",
                 trivialQt.seconds / trivial.seconds, "x", "the floor under Qt");
  }
  for (const fs::path& book : CorpusBooks()) {
    const std::string name = book.filename().string();
    if (!ws.PrepareStore(program, book)) {
      goals.Skip(figure + ", " + name, "-", "the reader failed on it");
      continue;
    }
    const ScreenFigures ours =
        MeasureFirstInk(screen, {program, "--size", kPageSize, "--registry", ws.Store(), book},
                        [&] { ws.ResetStore(); });
    if (!ours.ok) {
      goals.Skip(figure + ", " + name, "-", "the window never settled");
      continue;
    }
    const ScreenFigures peer =
        haveAobook ? MeasureFirstInk(screen, {"aobook", book}, [] {}) : ScreenFigures{};
    std::printf("first page on screen %-40s %8.1f ms %6.1f MB", name.c_str(), ours.seconds * 1e3,
                ours.peakMb);
    if (peer.ok) std::printf("  aobook %8.1f ms %6.1f MB", peer.seconds * 1e3, peer.peakMb);
    std::printf("\n");
    const std::string timeFigure = figure + " / aobook's, " + name;
    const std::string memoryFigure = "window peak memory / aobook's, " + name;
    if (!haveAobook) {
      goals.Skip(timeFigure, "<= aobook's", "aobook is not installed");
      goals.Skip(memoryFigure, "< 1.5 x aobook's", "aobook is not installed");
    } else if (!peer.ok) {
      goals.Skip(timeFigure, "<= aobook's", "aobook's window never settled");
      goals.Skip(memoryFigure, "< 1.5 x aobook's", "aobook's window never settled");
    } else {
      // "No later than": a tie within the reading interval counts as met.
      goals.Add(timeFigure + " (" + Ms(ours.seconds) + " / " + Ms(peer.seconds) + ")",
                ours.seconds / peer.seconds, kVersusAobook + 1e-9, "x", true, "aobook's");
      goals.Add(memoryFigure + " (" + bench::Figure(ours.peakMb, "MB") + " / " +
                    bench::Figure(peer.peakMb, "MB") + ")",
                ours.peakMb / peer.peakMb, kMemoryVersusAobook, "x", true, "aobook's");
    }
    if (trivialQt.ok) {
      goals.Note(figure + " / a trivial Qt client's, " + name + " (" + Ms(ours.seconds) + " / " +
                     Ms(trivialQt.seconds) + ")",
                 ours.seconds / trivialQt.seconds, "x", "the part beyond Qt's own start");
      if (peer.ok)
        goals.Note("trivial Qt client peak memory / aobook's, " + name + " (" +
                       bench::Figure(trivialQt.peakMb, "MB") + " / " +
                       bench::Figure(peer.peakMb, "MB") + ")",
                   trivialQt.peakMb / peer.peakMb, "x", "the floor under Qt");
    }
    const std::string trivialFigure = figure + " / a trivial X client's, " + name;
    if (trivial.ok)
      goals.Add(trivialFigure + " (" + Ms(ours.seconds) + " / " + Ms(trivial.seconds) + ")",
                ours.seconds / trivial.seconds, kVersusTrivial, "x", true, "trivial X client");
    else
      goals.Skip(trivialFigure, "< 3 x", "the trivial client never settled");
  }
  if (savedHome.empty())
    unsetenv("HOME");
  else
    setenv("HOME", savedHome.c_str(), 1);
  unsetenv("DISPLAY");
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  const std::size_t rank = std::size_t(std::ceil(fraction * double(values.size())));
  return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// Page turns of the window at 1080x1920, each from the key press until the window on screen
// shows the turned page fully, in both page views and both Aozora types. The book must have
// more than kTurns / 2 pages at that size.
void PageTurnsOnScreen(const std::string& program, Workspace& ws, const fs::path& book,
                       bench::GoalTable& goals) {
  const std::string figure = std::string("window page turn on screen at ") + kTurnSize;
  if (const std::string missing = WindowMissing(program); !missing.empty())
    return goals.Skip(figure, "-", missing);
  Xvfb server;
  if (!server.Start(kTurnScreen)) return goals.Skip(figure, "-", "Xvfb could not start");
  setenv("DISPLAY", server.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  bench::XScreen screen(server.Display());
  if (!screen.Ok() || !screen.CanPressKeys())
    return goals.Skip(figure, "-", "no XTest to press keys with (libXtst.so.6)");
  const struct {
    const char* name;
    int antiAlias;
    int type;
  } cases[] = {
      {"direct view, type 2", 0, 2},       {"anti-aliased view, type 2", 1, 2},
      {"smooth view, type 2", 2, 2},       {"direct view, type 3", 0, 3},
      {"anti-aliased view, type 3", 1, 3}, {"smooth view, type 3", 2, 3},
  };
  for (const auto& c : cases) {
    const std::string name = figure + ", " + c.name + ", " + book.filename().string();
    WriteFile(ws.Script("turns"),
              "command docsettings\ndialog ok 1008=1 1009=0 1010=" + std::to_string(c.type) +
                  " page=1 1003=1\ncommand appsettings\ndialog ok 1024=" +
                  std::to_string(c.antiAlias) + "\nquit\n");
    if (!ws.PrepareStore(program, book, "turns")) {
      goals.Skip(name, "-", "the reader failed on it");
      continue;
    }
    ws.ResetStore();
    screen.Watch({0, 0, screen.ScreenWidth(), screen.ScreenHeight()});
    const pid_t pid = Spawn({program, "--size", kTurnSize, "--registry", ws.Store(), book}, -1);
    const bool shown =
        pid > 0 && bench::AwaitSettled(screen, Clock::now(), screen.Digest(), kFirstInkQuiet, 20);
    const auto window = shown ? screen.LargestWindow() : std::nullopt;
    std::vector<double> times;
    if (window) {
      screen.Focus(window->first, window->second);
      screen.Watch(window->second);
      for (int i = 0; i < kTurns; ++i) {
        const std::uint64_t before = screen.Digest();
        const auto t0 = Clock::now();
        // Forward, then back over the same pages: a short book has pages enough.
        if (!screen.PressKey(i < kTurns / 2 ? XK_Next : XK_Prior)) break;
        const std::optional<double> turned = bench::AwaitSettled(screen, t0, before, kTurnQuiet, 5);
        if (!turned) break;
        times.push_back(*turned);
      }
    }
    if (pid > 0) EndChild(pid);
    if (times.size() != std::size_t(kTurns)) {
      goals.Skip(name, "-", window ? "a page turn never showed" : "the window never settled");
      continue;
    }
    const double median = Median(times) * 1e3;
    const double p99 = Percentile(times, 0.99) * 1e3;
    std::printf("page turn on screen %-32s median %6.1f ms  p99 %6.1f ms\n", c.name, median, p99);
    goals.Add(name + ", median", median, kTurnMedianMs, "ms", true);
    goals.Add(name + ", 99th percentile", p99, kTurnP99Ms, "ms", true);
  }
  unsetenv("DISPLAY");
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if TANZAKU_BENCH_X11
  if (argc > 1 && std::string(argv[1]) == "--trivial-x-client") return TrivialXClient();
#endif
  (void)argc;
  (void)argv;
  // Another build of the program may be measured in place of this one's, for a comparison.
  const char* other = std::getenv("TANZAKU_BENCH_PROGRAM");
  const std::string program = other && *other ? other : TANZAKU_PROGRAM;
  bench::GoalTable goals;
  const fs::path largest = bench::LargestBook();
  if (largest.empty()) {
    goals.Skip("whole-process figures", "-", "no corpus in " + bench::CorpusDir().string());
    goals.Write();
    return 0;
  }
  Workspace ws;
  // TANZAKU_BENCH_ONLY=window measures the window's figures alone, =turns its page turns alone.
  const char* only = std::getenv("TANZAKU_BENCH_ONLY");
  const bool turnsOnly = only && std::string(only) == "turns";
  const bool windowOnly = turnsOnly || (only && std::string(only) == "window");
  std::optional<double> largestFirstPage;
  if (!windowOnly) {
    FirstPages(program, ws, largest, largestFirstPage, goals);
    PeakMemory(program, ws, largest, goals);
    WindowFirstPaint(program, ws, largest, largestFirstPage, goals);
  }
#if TANZAKU_BENCH_X11
  if (!turnsOnly) FirstPagesOnScreen(program, ws, goals);
  const fs::path botchan = bench::CorpusDir() / "natsume-botchan.sjis.txt";
  PageTurnsOnScreen(program, ws, fs::exists(botchan) ? botchan : largest, goals);
#else
  goals.Skip("window on screen", "-", "the benchmark was built without Xlib and XShm");
#endif
  goals.Write();
  return 0;
}
