// Decoding and line layout on the largest corpus book and on a 50 MB file made by repeating it,
// and the peak heap of a whole load against the file size. The book is measured once more as
// UTF-8, re-encoded at run time: the encoding's detection is part of its decoding and its load.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "document/MakimonoDoc.h"
#include "layout/AozoraLayout.h"
#include "layout/LineLayout.h"
#include "platform/Registry.h"
#include "platform/TextDecoder.h"
#include "platform/Utf.h"
#include "views/MakimonoViewBase.h"

// Heap accounting for the peak-memory figure: every operator new of the program goes through here.
namespace {

using bench::CorpusDir;
using bench::LargestBook;
// Bytes the program holds through operator new at this moment, counted as the usable size malloc
// reports rather than the size asked for. Both counters are atomic because any thread may
// allocate.
std::atomic<std::size_t> g_heapNow{0};
// The highest value g_heapNow has reached since Load last set this to the current level.
std::atomic<std::size_t> g_heapPeak{0};

// Returns null on failure and leaves the throwing to its callers. A request for 0 bytes becomes 1,
// since malloc(0) may return null, which operator new would take for exhausted memory.
void* CountedAlloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) {
    const std::size_t now = g_heapNow += malloc_usable_size(p);
    std::size_t peak = g_heapPeak.load();
    // A failed exchange reloads `peak`, so the loop ends once this thread has stored its value or
    // another has stored a higher one. With now 300 and peak 200, a rival's 250 means another try,
    // a rival's 350 ends it.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
  }
  return p;
}
void CountedFree(void* p) {
  if (!p) return;
  // The size must be read before the block is freed. It is the same measure that was added on
  // allocation, so the two cancel exactly.
  g_heapNow -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once and failure throws from there.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
// The size passed in is ignored: what was added was malloc's usable size, which can be larger.
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

constexpr std::size_t kLargeSize = 50u << 20;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Appends whole copies, so the result may pass `size` by less than one book: a 3-byte book and a
// size of 10 give 12 bytes. The reservation covers that excess, so the string never reallocates.
// `book` must not be empty or the loop would not end; LargestBook picks only files above 0 bytes.
std::string Repeated(const std::string& book, std::size_t size) {
  std::string out;
  out.reserve(size + book.size());
  while (out.size() < size) out += book;
  return out;
}

// Call it after the timing loop, when the iteration count is final. `bytes` and `chars` are for
// one iteration; the rate flag multiplies by the iterations and divides by the time, and the
// inversion turns that into time per character: 1,000,000 characters over 10 iterations in 0.12 s
// show as 12n.
void SetPerCharacterCounters(benchmark::State& state, std::size_t bytes, std::size_t chars) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["chars"] = static_cast<double>(chars);
  // Shown as seconds per character with an SI prefix (e.g. "12n" is 12 ns).
  state.counters["time/char"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The decoder is built anew in each iteration, so whatever its constructor does is timed too.
// `out` lives outside the loop, so later iterations reuse its storage.
void Decode(benchmark::State& state, const std::string* bytes) {
  std::u16string out;
  std::size_t chars = 0;
  for (auto _ : state) {
    platform::TextDecoder decoder(bytes->data(), bytes->size());
    out.resize(decoder.Capacity());
    chars = decoder.Decode(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  SetPerCharacterCounters(state, bytes->size(), chars - 1);
}

// The one pass into a table that grows, as a relayout runs it, for a 240-pixel line (16
// characters) in Aozora notation.
void Layout(benchmark::State& state, const std::string* bytes) {
  // Decoded before the loop, so that only the layout is timed.
  std::u16string text = platform::DecodeText(*bytes);
  // The length handed to the pass takes in the first of the two newlines appended next, and the
  // second lies just beyond it: 100 decoded characters give a length of 101 in a buffer of 102.
  const int length = static_cast<int>(text.size()) + 1;
  text += u"\n\n";
  const linelayout::Rules rules{2, 16, 1};
  for (auto _ : state) {
    // A new table each time, so its allocation and growth belong to the measured pass.
    linelayout::LineStarts starts;
    starts.Reserve(linelayout::EstimatedLines(length, rules.nCharsPerLine));
    linelayout::RunPass(text.data(), length, rules, starts);
    benchmark::DoNotOptimize(starts.Data());
  }
  SetPerCharacterCounters(state, bytes->size(), length - 1);
}

// Types 2 and 3 side by side on one book: the one pass each, as a relayout runs it (type 3
// filling its per-line data), timed alternately in each iteration; the row shows both times and
// type 3's against type 2's.
void LayoutTypes(benchmark::State& state, const std::filesystem::path* file) {
  std::u16string text = platform::DecodeText(ReadAll(*file));
  const int length = static_cast<int>(text.size()) + 1;
  text += u"\n\n";
  aozora::LineData data;
  using Clock = std::chrono::steady_clock;
  Clock::duration spent[2] = {};
  for (auto _ : state) {
    // Alternating the types within an iteration spreads any drift in the machine's speed over
    // both. The benchmark's own time column covers the two passes together; only `spent` tells
    // them apart.
    for (int k = 0; k < 2; ++k) {
      const linelayout::Rules rules{2 + k, 16, 1};
      const Clock::time_point start = Clock::now();
      linelayout::LineStarts starts;
      starts.Reserve(linelayout::EstimatedLines(length, rules.nCharsPerLine));
      linelayout::RunPass(text.data(), length, rules, starts, k == 1 ? &data : nullptr);
      benchmark::DoNotOptimize(starts.Data());
      // Read while `starts` is still alive, so freeing the table is not charged to either type.
      spent[k] += Clock::now() - start;
    }
  }
  // Mean milliseconds per iteration; the floor of 1 avoids dividing by zero. With 30 ms and 45 ms
  // spent over 10 iterations the counters show 3, 4.5 and a ratio of 1.5.
  const auto ms = [&](int k) {
    return std::chrono::duration<double, std::milli>(spent[k]).count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  };
  state.counters["type2 ms"] = ms(0);
  state.counters["type3 ms"] = ms(1);
  state.counters["type3/type2"] = ms(0) > 0 ? ms(1) / ms(0) : 0;
  state.counters["chars"] = static_cast<double>(length - 1);
}

// A whole load: open, read, decode, lay out. Peak heap over the load against the file size.
void Load(benchmark::State& state, const std::filesystem::path* file) {
  // The process id in the name keeps simultaneous runs from sharing a store.
  const std::filesystem::path registry = std::filesystem::temp_directory_path() /
                                         ("tanzaku-bench-" + std::to_string(getpid()) + ".sqlite3");
  platform::Registry::Open(registry.string());
  const std::u16string path = platform::Utf8ToUtf16(file->string());
  const auto fileSize = std::filesystem::file_size(*file);
  double peakRatio = 0;
  for (auto _ : state) {
    // Only LoadDocument is timed: creating the document and view, and destroying them at the end
    // of the inner block, both happen while the clock is paused.
    state.PauseTiming();
    {
      CMakimonoDoc doc;
      CMakimonoViewBase view;
      doc.AddView(&view);
      view.OnCreate();
      view.SetClientSize(240, 320);
      const std::size_t before = g_heapNow.load();
      // Restarting the peak from the current level leaves out what the program already holds, such
      // as the 50 MB string. From 10 MB before to a peak of 16 MB, a 2 MB file gives a ratio of 3.
      // The last iteration's ratio is the one reported.
      g_heapPeak = before;
      state.ResumeTiming();
      doc.LoadDocument(path);
      state.PauseTiming();
      peakRatio = static_cast<double>(g_heapPeak.load() - before) / static_cast<double>(fileSize);
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize));
  state.counters["file MB"] = static_cast<double>(fileSize) / (1 << 20);
  state.counters["peak/file"] = peakRatio;
  // Closed before its files are removed, and after the loop, when every document and view is gone.
  platform::Registry::Close();
  std::filesystem::remove(registry);
  std::filesystem::remove(registry.string() + "-wal");
  std::filesystem::remove(registry.string() + "-shm");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path book = LargestBook();
  if (book.empty()) {
    std::printf("decode_layout_bench: corpus not found in %s; skipped\n", CorpusDir().c_str());
    return 0;
  }
  // The benchmarks are registered with pointers to these strings and paths and read them only once
  // RunSpecifiedBenchmarks is called, so they must stay alive and unchanged until then.
  static const std::string bookBytes = ReadAll(book);
  static const std::string largeBytes = Repeated(bookBytes, kLargeSize);
  static const std::filesystem::path bookPath = book;
  static const std::filesystem::path largePath =
      std::filesystem::temp_directory_path() /
      ("tanzaku-bench-50mb-" + std::to_string(getpid()) + ".txt");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any benchmark opens it.
  std::ofstream(largePath, std::ios::binary)
      .write(largeBytes.data(), static_cast<std::streamsize>(largeBytes.size()));
  static const std::string utf8Bytes = platform::Utf16ToUtf8(platform::DecodeText(bookBytes));
  static const std::filesystem::path utf8Path =
      std::filesystem::temp_directory_path() /
      ("tanzaku-bench-utf8-" + std::to_string(getpid()) + ".txt");
  std::ofstream(utf8Path, std::ios::binary)
      .write(utf8Bytes.data(), static_cast<std::streamsize>(utf8Bytes.size()));

  // Only the last extension goes: book.sjis.txt gives Decode/book.sjis, and Decode/book.sjis.utf8
  // for the re-encoded text.
  const std::string name = book.stem().string();
  benchmark::RegisterBenchmark(("Decode/" + name).c_str(), Decode, &bookBytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Decode/" + name + ".utf8").c_str(), Decode, &utf8Bytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Decode/50MB", Decode, &largeBytes)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Layout/" + name).c_str(), Layout, &bookBytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Layout/50MB", Layout, &largeBytes)->Unit(benchmark::kMillisecond);
  static std::vector<std::filesystem::path> books;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir()))
    if (entry.is_regular_file() && entry.path().extension() == ".txt")
      books.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the rows in the same order between runs. The
  // list must be complete and sorted before the addresses of its elements are registered below, as
  // growing or reordering it would invalidate them.
  std::sort(books.begin(), books.end());
  for (const std::filesystem::path& each : books)
    benchmark::RegisterBenchmark(("LayoutTypes/" + each.stem().string()).c_str(), LayoutTypes,
                                 &each)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Load/" + name).c_str(), Load, &bookPath)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Load/" + name + ".utf8").c_str(), Load, &utf8Path)
      ->Unit(benchmark::kMillisecond);
  // A fixed count of 3 replaces the library's own choice of how often to repeat this long load.
  benchmark::RegisterBenchmark("Load/50MB", Load, &largePath)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The Load benchmarks open these files during the run, so they can go only now.
  std::filesystem::remove(largePath);
  std::filesystem::remove(utf8Path);
  return 0;
}
