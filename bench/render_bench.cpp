// Page drawing for the three page views on the common-case corpus book: the first page with a
// cold glyph cache, and later pages, one after the other, with a warm one; the anti-aliased
// view's 2 x 2 reduction of a drawn page alone, into the page image and the next-page image; and
// the first page a fresh store shows, with the looks it starts with and with the ones it had
// before. The smooth page against the direct one and the fresh first page against the old one
// are held against their goals.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "BenchSupport.h"
#include "BookAtSize.h"
#include "GoalTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/DocSettingsStore.h"
#include "document/MakimonoDoc.h"
#include "document/SettingsStore.h"
#include "host/headless/HeadlessHost.h"
#include "platform/FontEngine.h"
#include "platform/FrameImage.h"
#include "platform/Host.h"
#include "platform/RecordingSurface.h"
#include "platform/Registry.h"
#include "platform/Utf.h"
#include "platform/WindowSurface.h"
#include "views/MakimonoLegacyView.h"
#include "views/MakimonoSmoothView.h"
#include "views/MakimonoView.h"
#include "views/MakimonoViewBase.h"

namespace {

using bench::CorpusDir;
using bench::kLayouts;
using bench::kSizes;
using bench::Layout;
using bench::PageSize;

constexpr const char* kBookName = "natsume-botchan.sjis.txt";
constexpr int kAozoraDocType = 2;
constexpr int kColdIterations = 30;
constexpr double kSmoothTurnGoal = 1.5;      // times the direct view's page at 1080 x 1920
constexpr double kFreshFirstPageGoal = 1.0;  // times the first page of a fresh store before

// Bumped at every cache clear this program makes, so a warm run knows whether its glyphs are
// still cached from its last run or must be drawn once more before timing.
std::uint64_t g_nCacheEpoch = 0;

std::size_t CodePoints(const std::u16string& text) {
  std::size_t n = 0;
  for (char16_t ch : text) n += (ch < 0xDC00 || ch > 0xDFFF) ? 1 : 0;
  return n;
}

// A book open in one page view at one size and layout, with the window it paints into.
class PageReader {
 public:
  PageReader(std::unique_ptr<CMakimonoViewBase> pView, bool bRendersPage)
      : m_pView(std::move(pView)), m_bRendersPage(bRendersPage) {}

  // False when the book cannot be opened or gives no full page after the first.
  bool Open(const std::filesystem::path& book, const PageSize& size, int layout) {
    CMakimonoViewBase& v = *m_pView;
    if (!bench::OpenBookAtSize(m_doc, v, book, size, layout, kAozoraDocType)) return false;
    return TakeOpenedBook(size.cx, size.cy);
  }

  // The book at `settings` (its notation as found), the page margin of `display`, which must
  // outlive the reader.
  bool OpenWithSettings(const std::filesystem::path& book, int cx, int cy,
                        const DocSettings& settings, const settings::AppSettings* display) {
    CMakimonoViewBase& v = *m_pView;
    v.ShareDisplaySettings(display);
    m_doc.AddView(&v);
    if (v.OnCreate() != 0) return false;
    v.SetClientSize(cx, cy);
    v.SetClientSize(cx, cy);
    if (!m_doc.LoadDocument(platform::Utf8ToUtf16(book.string()))) return false;
    DocSettings shown = settings;
    shown.m_nDocType = v.DipSettings().m_nDocType;
    v.ApplyDocSettings(shown);
    v.Relayout();
    return TakeOpenedBook(cx, cy);
  }

  // The surface for the book just opened, and its page count; false without a full page after
  // the first.
  bool TakeOpenedBook(int cx, int cy) {
    const CMakimonoViewBase& v = *m_pView;
    if (!m_image.Create(cx, cy)) return false;
    m_pSurface = std::make_unique<platform::WindowSurface>(m_image);
    if (v.Geometry().linesPerPage <= 0) return false;
    m_nPages = v.LineCount() / v.Geometry().linesPerPage;
    if (m_nPages < 2) return false;
    CountGlyphs();
    return true;
  }

  // Paints page k as the window shows it.
  void DrawPage(int k) {
    m_pView->SetTopLine(k * m_pView->Geometry().linesPerPage);
    if (m_bRendersPage) m_pView->RenderPage();
    m_pView->OnDraw(m_pSurface.get());
  }

  // Paints every later page once unless nothing was dropped from the cache since the last
  // time: whole pages in order, the way reading the book fills the cache.
  void WarmCache() {
    if (m_nWarmEpoch == g_nCacheEpoch) return;
    for (int k = 1; k < m_nPages; ++k) DrawPage(k);
    m_nWarmEpoch = g_nCacheEpoch;
  }

  int Pages() const { return m_nPages; }
  CMakimonoViewBase& View() { return *m_pView; }
  std::size_t GlyphsOnPage(int k) const { return m_aGlyphs[std::size_t(k)]; }

 private:
  // The lines of page k at their window-scale slots, without background, reduction or copy.
  void DrawLines(platform::CDC* pDC, int k) {
    CMakimonoViewBase& v = *m_pView;
    for (int i = 0; i < v.Geometry().linesPerPage; ++i) {
      const platform::CPoint origin = v.Geometry().SlotOrigin(i);
      v.DrawLine(pDC, origin.x, origin.y, k * v.Geometry().linesPerPage + i);
    }
  }

  // Every character the page's lines hand to text output, body and ruby: what the view draws.
  void CountGlyphs() {
    platform::RecordingSurface recording(m_image.Width(), m_image.Height());
    m_aGlyphs.assign(std::size_t(m_nPages), 0);
    for (int k = 0; k < m_nPages; ++k) {
      recording.Clear();
      DrawLines(&recording, k);
      for (const auto& r : recording.RecordsOf(platform::DrawRecord::Kind::TextOut))
        m_aGlyphs[std::size_t(k)] += CodePoints(r.text);
    }
  }

  CMakimonoDoc m_doc;  // outlives its view
  std::unique_ptr<CMakimonoViewBase> m_pView;
  bool m_bRendersPage = false;
  platform::FrameImage m_image;
  std::unique_ptr<platform::WindowSurface> m_pSurface;
  int m_nPages = 0;
  std::vector<std::size_t> m_aGlyphs;
  std::uint64_t m_nWarmEpoch = ~std::uint64_t(0);
};

void SetCounters(benchmark::State& state, std::size_t glyphs, std::uint64_t rasterised) {
  const double pages = static_cast<double>(state.iterations());
  state.counters["glyphs/page"] = static_cast<double>(glyphs) / pages;
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
  state.counters["rasterised/page"] = static_cast<double>(rasterised) / pages;
}

// The first page, every glyph rasterised anew.
void ColdFirstPage(benchmark::State& state, PageReader* reader) {
  platform::FontEngine& engine = platform::FontEngine::Instance();
  std::size_t glyphs = 0;
  std::uint64_t rasterised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine.ClearGlyphCache();
    ++g_nCacheEpoch;
    const std::uint64_t before = engine.RasterisedGlyphCount();
    state.ResumeTiming();
    reader->DrawPage(0);
    state.PauseTiming();
    rasterised += engine.RasterisedGlyphCount() - before;
    glyphs += reader->GlyphsOnPage(0);
    state.ResumeTiming();
  }
  SetCounters(state, glyphs, rasterised);
}

// Page after page from the second, wrapping before the last partial page, the cache warm.
void WarmLaterPages(benchmark::State& state, PageReader* reader) {
  platform::FontEngine& engine = platform::FontEngine::Instance();
  reader->WarmCache();
  std::size_t glyphs = 0;
  const std::uint64_t before = engine.RasterisedGlyphCount();
  int k = 1;
  for (auto _ : state) {
    reader->DrawPage(k);
    glyphs += reader->GlyphsOnPage(k);
    if (++k == reader->Pages()) k = 1;
  }
  SetCounters(state, glyphs, engine.RasterisedGlyphCount() - before);
}

// The reduction of the page drawn last, again and again: the drawing area is only read, so
// every pass does the same work. The odd width puts the next-page image at an odd column.
void Reduction(benchmark::State& state, PageReader* reader, bool nextPage) {
  auto& view = static_cast<CMakimonoView&>(reader->View());
  reader->DrawPage(1);
  const int w = view.Geometry().cxClient, h = view.Geometry().cyClient;
  for (auto _ : state) {
    if (nextPage) {
      view.DownsampleNextPage();
    } else {
      view.DownsamplePage(w, h);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}

bool RegisterReductionBenchmarks(const std::filesystem::path& book,
                                 std::vector<std::unique_ptr<PageReader>>& readers) {
  const PageSize oddWidth{"241x320", 241, 320, 14, 8};
  for (const PageSize& size : {kSizes[0], kSizes[1], oddWidth}) {
    auto reader = std::make_unique<PageReader>(std::make_unique<CMakimonoView>(), true);
    if (!reader->Open(book, size, kLayouts[1].layout)) return false;
    const std::string name = std::string("Reduction/") + size.name;
    benchmark::RegisterBenchmark((name + "/page").c_str(), Reduction, reader.get(), false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/next-page").c_str(), Reduction, reader.get(), true)
        ->Unit(benchmark::kMicrosecond);
    readers.push_back(std::move(reader));
  }
  return true;
}

enum class ViewKind { Direct, AntiAliased, Smooth };

std::unique_ptr<PageReader> MakeReader(ViewKind kind) {
  switch (kind) {
    case ViewKind::AntiAliased:
      return std::make_unique<PageReader>(std::make_unique<CMakimonoView>(), true);
    case ViewKind::Smooth:
      return std::make_unique<PageReader>(std::make_unique<CMakimonoSmoothView>(), false);
    case ViewKind::Direct: break;
  }
  return std::make_unique<PageReader>(std::make_unique<CMakimonoLegacyView>(), false);
}

const char* NameOf(ViewKind kind) {
  switch (kind) {
    case ViewKind::AntiAliased: return "AntiAliased/";
    case ViewKind::Smooth: return "Smooth/";
    case ViewKind::Direct: break;
  }
  return "Direct/";
}

// The first page of a fresh store, in a 1080 x 1920 window: with the looks of a book it starts
// with now (the smooth view, the Mincho body, ruby at half its size, a margin), and with the
// ones it started with before (the direct view, the default face, ruby 8, no margin).
struct FreshLook {
  const char* name;
  ViewKind view;
  DocSettings settings;
  settings::AppSettings display;
};

std::vector<FreshLook>& FreshLooks() {
  static std::vector<FreshLook> looks = [] {
    FreshLook before{"FreshStore/before", ViewKind::Direct, FirstRunDocSettings(), {}};
    const DocSettings builtIn;
    before.settings.m_strFontFace.clear();
    before.settings.m_nRubySize = builtIn.m_nRubySize;
    before.settings.m_nLineSpacing = builtIn.m_nLineSpacing;
    before.display.m_nPageMargin = 0;
    FreshLook now{"FreshStore/now", ViewKind::Smooth, FirstRunDocSettings(), {}};
    now.display.m_nPageMargin = *settings::kPageMargin.freshValue;
    return std::vector<FreshLook>{before, now};
  }();
  return looks;
}

bool RegisterFreshStoreBenchmarks(const std::filesystem::path& book,
                                  std::vector<std::unique_ptr<PageReader>>& readers) {
  for (const FreshLook& look : FreshLooks()) {
    auto reader = MakeReader(look.view);
    if (!reader->OpenWithSettings(book, 1080, 1920, look.settings, &look.display)) return false;
    benchmark::RegisterBenchmark((std::string(look.name) + "/first-page").c_str(), ColdFirstPage,
                                 reader.get())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kColdIterations);
    readers.push_back(std::move(reader));
  }
  return true;
}

// One reader per view, size and layout, each with its cold and its warm benchmark. False when
// the book gives no pages in one of them.
bool RegisterBenchmarks(const std::filesystem::path& book,
                        std::vector<std::unique_ptr<PageReader>>& readers) {
  for (const ViewKind kind : {ViewKind::Direct, ViewKind::AntiAliased, ViewKind::Smooth}) {
    for (const PageSize& size : kSizes) {
      for (const Layout& layout : kLayouts) {
        auto reader = MakeReader(kind);
        if (!reader->Open(book, size, layout.layout)) {
          std::fprintf(stderr, "render_bench: %s gives no pages at %s %s\n", kBookName, size.name,
                       layout.name);
          return false;
        }
        const std::string name = std::string(NameOf(kind)) + size.name + "/" + layout.name;
        benchmark::RegisterBenchmark((name + "/cold").c_str(), ColdFirstPage, reader.get())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kColdIterations);
        // One pass over the book: every later page timed once.
        benchmark::RegisterBenchmark((name + "/warm").c_str(), WarmLaterPages, reader.get())
            ->Unit(benchmark::kMillisecond)
            ->Iterations(reader->Pages() - 1);
        readers.push_back(std::move(reader));
      }
    }
  }
  return true;
}

double SecondsOf(const bench::GoalReporter& reporter, const std::string& prefix) {
  for (const auto& [name, result] : reporter.Results())
    if (name.rfind(prefix, 0) == 0) return result.seconds;
  return 0;
}

// A smooth page turn at 1080 x 1920 against the direct one, layout by layout; the fresh store's
// first page against the one it showed before.
void AddGoals(const bench::GoalReporter& reporter, bench::GoalTable& goals) {
  for (const Layout& layout : kLayouts) {
    const std::string at = std::string(kSizes[1].name) + "/" + layout.name + "/warm";
    const double direct = SecondsOf(reporter, "Direct/" + at);
    const double smooth = SecondsOf(reporter, "Smooth/" + at);
    if (direct > 0 && smooth > 0)
      goals.Add("Smooth/" + at + " / Direct", smooth / direct, kSmoothTurnGoal, "x", true);
  }
  const double before = SecondsOf(reporter, "FreshStore/before/first-page");
  const double now = SecondsOf(reporter, "FreshStore/now/first-page");
  if (before > 0 && now > 0)
    goals.Add("FreshStore/now/first-page / before", now / before, kFreshFirstPageGoal, "x", true,
              "no slower");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path book = CorpusDir() / kBookName;
  if (!std::filesystem::is_regular_file(book)) {
    std::printf("render_bench: %s not found in %s; skipped\n", kBookName, CorpusDir().c_str());
    return 0;
  }

  static headless::HeadlessHost host;
  platform::SetHost(&host);
  const std::filesystem::path registry =
      std::filesystem::temp_directory_path() /
      ("tanzaku-render-bench-" + std::to_string(getpid()) + ".sqlite3");
  platform::Registry::Open(registry.string());

  bool registered = false;
  bench::GoalReporter reporter;
  {
    // Gone before the font engine and the host, which the views' fonts and messages use.
    std::vector<std::unique_ptr<PageReader>> readers;
    registered = RegisterBenchmarks(book, readers) && RegisterReductionBenchmarks(book, readers) &&
                 RegisterFreshStoreBenchmarks(book, readers);
    if (registered) benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  if (registered) {
    bench::GoalTable goals;
    AddGoals(reporter, goals);
    goals.Write();
  }

  platform::Registry::Close();
  std::filesystem::remove(registry);
  std::filesystem::remove(registry.string() + "-wal");
  std::filesystem::remove(registry.string() + "-shm");
  return registered ? 0 : 1;
}
