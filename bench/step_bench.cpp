// The four movement steps of every page view, each until its page is on the window, at two
// sizes, in a horizontal and a vertical layout and in Aozora types 2 and 3 on the common-case
// corpus book; the time a forward page turn of a view that renders ahead takes until the new
// page is on the screen; and a Relayout after a font-size change on the largest corpus book and
// on its first megabyte. Each figure is then held against its goal.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "BenchSupport.h"
#include "BookAtSize.h"
#include "GoalTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/MakimonoDoc.h"
#include "platform/Host.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "platform/Wnd.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoView.h"
#include "views/MakimonoViewBase.h"

namespace {

using bench::CorpusDir;
using bench::kLayouts;
using bench::kSizes;
using bench::LargestBook;
using bench::Layout;
using bench::PageSize;

using Clock = std::chrono::steady_clock;

constexpr const char* kBookName = "natsume-botchan.sjis.txt";
constexpr std::uintmax_t kMegabyte = 1u << 20;

constexpr double kStepGoal = 2e-3;
constexpr double kShownGoal = 0.5e-3;
constexpr double kRelayoutGoal = 10e-3;

// Notes when a window's pixels first reach the screen after Arm(): the moment a host would show
// them (the end of a window device context, or of a paint).
class ScreenClock final : public platform::Host {
 public:
  int MessageBox(std::u16string_view, std::u16string_view, unsigned) override {
    return platform::IDOK;
  }
  void FramebufferChanged(CWnd&) override {
    if (!m_bShown) m_tShown = Clock::now();
    m_bShown = true;
  }
  void Arm() { m_bShown = false; }
  bool Shown() const { return m_bShown; }
  Clock::time_point ShownAt() const { return m_tShown; }

 private:
  bool m_bShown = false;
  Clock::time_point m_tShown{};
};

ScreenClock g_screen;

// The page views measured, one row each.
struct ViewKind {
  const char* name;
  std::unique_ptr<CMakimonoViewBase> (*make)();
  bool rendersAhead;  // a forward turn shows a page made before it
};
template <class View>
std::unique_ptr<CMakimonoViewBase> Make() {
  return std::make_unique<View>();
}
constexpr ViewKind kViews[] = {
    {"Direct", &Make<CMakimonoLegacyView>, false},
    {"AntiAliased", &Make<CMakimonoView>, true},
};

struct DocType {
  const char* name;
  int type;
};
constexpr DocType kDocTypes[] = {{"type2", 2}, {"type3", 3}};

enum class Step { LineForward, LineBack, PageForward, PageBack };

struct StepKind {
  const char* name;
  Step step;
};

constexpr StepKind kSteps[] = {{"line-forward", Step::LineForward},
                               {"line-back", Step::LineBack},
                               {"page-forward", Step::PageForward},
                               {"page-back", Step::PageBack}};

// A book open in one page view at one size and layout.
class StepReader {
 public:
  explicit StepReader(std::unique_ptr<CMakimonoViewBase> pView) : m_pView(std::move(pView)) {}

  bool Open(const std::filesystem::path& book, const PageSize& size, int layout, int docType) {
    CMakimonoViewBase& v = *m_pView;
    if (!bench::OpenBookAtSize(m_doc, v, book, size, layout, docType)) return false;
    v.UpdateWindow();
    return v.Geometry().linesPerPage > 0 && v.LineCount() > 2 * v.Geometry().linesPerPage;
  }

  CMakimonoViewBase& View() { return *m_pView; }
  int End() const { return m_pView->LineCount() - m_pView->Geometry().linesPerPage; }

  // Pages through the book once, so the glyphs are cached as they are when reading.
  void WarmCache() {
    if (m_bWarm) return;
    CMakimonoViewBase& v = *m_pView;
    v.JumpToLine(0);
    while (v.TopLine() < End()) {
      v.PageForward();
      v.UpdateWindow();
    }
    m_bWarm = true;
  }

 private:
  CMakimonoDoc m_doc;  // outlives its view
  std::unique_ptr<CMakimonoViewBase> m_pView;
  bool m_bWarm = false;
};

void Take(CMakimonoViewBase& v, Step step) {
  switch (step) {
    case Step::LineForward: v.LineForward(); break;
    case Step::LineBack: v.LineBack(); break;
    case Step::PageForward: v.PageForward(); break;
    case Step::PageBack: v.PageBack(); break;
  }
}

// Steps through the book and back to its start (or end) when it runs out, the jump untimed.
// Each iteration is one step and the paint it leads to; the slowest step is a counter, since
// the anti-aliased view renders ahead only on some steps.
void StepUntilPainted(benchmark::State& state, StepReader* reader, Step step) {
  reader->WarmCache();
  CMakimonoViewBase& v = reader->View();
  const bool forward = step == Step::LineForward || step == Step::PageForward;
  const auto restart = [&] {
    v.JumpToLine(forward ? 0 : reader->End());
    v.UpdateWindow();
  };
  restart();
  double slowest = 0;
  for (auto _ : state) {
    if (forward ? v.TopLine() >= reader->End() : v.TopLine() <= 0) restart();
    const auto t0 = Clock::now();
    Take(v, step);
    v.UpdateWindow();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds);
  }
  state.counters["slowest_us"] = slowest * 1e6;
}

// The anti-aliased forward page turn until the host is first told the window changed: the copy
// of the next-page image, before the following page is rendered.
void PageForwardUntilShown(benchmark::State& state, StepReader* reader) {
  reader->WarmCache();
  CMakimonoViewBase& v = reader->View();
  v.JumpToLine(0);
  v.UpdateWindow();
  double whole = 0;
  for (auto _ : state) {
    if (v.TopLine() >= reader->End()) {
      v.JumpToLine(0);
      v.UpdateWindow();
    }
    g_screen.Arm();
    const auto t0 = Clock::now();
    v.PageForward();
    v.UpdateWindow();
    const auto t1 = Clock::now();
    if (!g_screen.Shown()) {
      state.SkipWithError("the page turn showed nothing");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(g_screen.ShownAt() - t0).count());
    whole += std::chrono::duration<double>(t1 - t0).count();
  }
  state.counters["whole_turn_us"] =
      state.iterations() ? whole * 1e6 / double(state.iterations()) : 0;
}

// Font size 14 and 16 by turns, each followed by Relayout: fonts, the whole book laid out anew,
// and for the anti-aliased view both images rendered.
void RelayoutAfterFontSize(benchmark::State& state, StepReader* reader) {
  CMakimonoViewBase& v = reader->View();
  v.JumpToLine(v.LineCount() / 2);
  int size = v.Settings().m_nFontSize;
  for (auto _ : state) {
    size = size == 14 ? 16 : 14;
    DocSettings settings = v.DipSettings();
    settings.m_nFontSize = size;
    v.SetDipSettings(settings);
    v.Relayout();
    v.UpdateWindow();
  }
  state.counters["lines"] = v.LineCount();
}

bool RegisterBenchmarks(const std::filesystem::path& book,
                        const std::vector<std::filesystem::path>& relayoutBooks,
                        std::vector<std::unique_ptr<StepReader>>& readers) {
  for (const ViewKind& view : kViews) {
    const std::string viewName = std::string(view.name) + "/";
    for (const PageSize& size : kSizes) {
      for (const Layout& layout : kLayouts) {
        for (const DocType& docType : kDocTypes) {
          auto reader = std::make_unique<StepReader>(view.make());
          if (!reader->Open(book, size, layout.layout, docType.type)) {
            std::fprintf(stderr, "step_bench: %s gives no pages at %s %s %s\n", kBookName,
                         size.name, layout.name, docType.name);
            return false;
          }
          const std::string name =
              viewName + size.name + "/" + layout.name + "/" + docType.name + "/";
          for (const StepKind& s : kSteps) {
            benchmark::RegisterBenchmark((name + s.name).c_str(), StepUntilPainted,
                                         reader.get(), s.step)
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime();
          }
          if (view.rendersAhead) {
            // A fixed count: the time until shown is a small part of each turn, and a run held
            // to a least total of it would take thousands of whole turns.
            benchmark::RegisterBenchmark((name + "page-forward-until-shown").c_str(),
                                         PageForwardUntilShown, reader.get())
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(400)
                ->UseManualTime();
          }
          readers.push_back(std::move(reader));
        }
      }
    }
    for (const std::filesystem::path& relaid : relayoutBooks) {
      for (const PageSize& size : kSizes) {
        auto reader = std::make_unique<StepReader>(view.make());
        const PageSize fourteen{size.name, size.cx, size.cy, 14, size.rubySize};
        if (!reader->Open(relaid, fourteen, 0, kDocTypes[0].type)) {
          std::fprintf(stderr, "step_bench: %s gives no pages at %s\n", relaid.filename().c_str(),
                       size.name);
          return false;
        }
        const std::string name =
            viewName + size.name + "/relayout-font-size/" + relaid.filename().string();
        benchmark::RegisterBenchmark(name.c_str(), RelayoutAfterFontSize, reader.get())
            ->Unit(benchmark::kMillisecond);
        readers.push_back(std::move(reader));
      }
    }
  }
  return true;
}

// The first megabyte of a book, to the end of the line it stops in, as a file of its own; an
// empty path when the book is no larger.
std::filesystem::path FirstMegabyte(const std::filesystem::path& book,
                                    const std::filesystem::path& out) {
  std::ifstream in(book, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() <= kMegabyte) return {};
  const std::size_t end = bytes.find('\n', kMegabyte);
  if (end != std::string::npos) bytes.resize(end + 1);
  std::ofstream(out, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return out;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every step and turn against its goal; the Relayout of the first megabyte against the
// Relayout goal, that of the whole largest book shown beside it.
void AddGoals(const bench::GoalReporter& reporter, const std::filesystem::path& megabyte,
              bench::GoalTable& goals) {
  for (auto [name, result] : reporter.Results()) {
    if (EndsWith(name, "/manual_time")) name.resize(name.size() - 12);
    if (const std::size_t fixed = name.find("/iterations:"); fixed != std::string::npos)
      name.resize(fixed);
    const double ms = result.seconds * 1e3;
    if (name.find("/relayout-font-size/") != std::string::npos) {
      if (!megabyte.empty() && EndsWith(name, megabyte.filename().string()))
        goals.Add(name, ms, kRelayoutGoal * 1e3, "ms", true, "1 MB book");
      else
        goals.Note(name, ms, "ms", "no goal of its own: the whole book");
    } else if (EndsWith(name, "page-forward-until-shown")) {
      goals.Add(name, ms, kShownGoal * 1e3, "ms", true);
    } else {
      goals.Add(name, ms, kStepGoal * 1e3, "ms", true);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path book = CorpusDir() / kBookName;
  if (!std::filesystem::is_regular_file(book)) {
    std::printf("step_bench: %s not found in %s; skipped\n", kBookName, CorpusDir().c_str());
    bench::GoalTable goals;
    goals.Skip("steps, turns and Relayout", "< 2 ms, < 0.5 ms, < 10 ms", "no corpus");
    goals.Write();
    return 0;
  }

  platform::SetHost(&g_screen);
  const std::filesystem::path registry =
      std::filesystem::temp_directory_path() /
      ("tanzaku-step-bench-" + std::to_string(getpid()) + ".sqlite3");
  platform::Registry::Open(registry.string());

  std::vector<std::filesystem::path> relayoutBooks;
  const std::filesystem::path largest = LargestBook();
  if (!largest.empty()) relayoutBooks.push_back(largest);
  const std::filesystem::path cutDir =
      std::filesystem::temp_directory_path() / ("tanzaku-step-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(cutDir);
  const std::filesystem::path megabyte =
      FirstMegabyte(largest, cutDir / ("first-1MB-of-" + largest.filename().string()));
  if (!megabyte.empty()) relayoutBooks.push_back(megabyte);

  bool registered = false;
  bench::GoalReporter reporter;
  {
    // Gone before the font engine and the host, which the views' fonts and messages use.
    std::vector<std::unique_ptr<StepReader>> readers;
    registered = RegisterBenchmarks(book, relayoutBooks, readers);
    if (registered) benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  if (registered) {
    bench::GoalTable goals;
    AddGoals(reporter, megabyte, goals);
    goals.Write();
  }
  std::filesystem::remove_all(cutDir);

  platform::Registry::Close();
  std::filesystem::remove(registry);
  std::filesystem::remove(registry.string() + "-wal");
  std::filesystem::remove(registry.string() + "-shm");
  return registered ? 0 : 1;
}
