// Decoding plus line layout of the largest corpus book against iconv's decoding alone of the
// same bytes, both in this process: the reader should turn bytes into a line table several
// times faster than the system converter only decodes them.
#include <benchmark/benchmark.h>

#include <iconv.h>
#include "BenchSupport.h"
#include "GoalTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layout/LineLayout.h"
#include "platform/TextDecoder.h"

namespace {

constexpr double kThroughputGoal = 5;  // times iconv's

// A 240-pixel line (16 characters) in Aozora notation, as a load lays the book out.
constexpr linelayout::Rules kRules{2, 16, 1};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Iconv(benchmark::State& state, const std::string* bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd == iconv_t(-1)) {
    state.SkipWithError("iconv has no CP932");
    return;
  }
  std::vector<char> out(bytes->size() * 2 + 16);  // one UTF-16 unit at most per byte
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes->data());
    std::size_t inLeft = bytes->size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // Undecodable bytes are skipped one at a time, as the command's -c would.
    while (iconv(cd, &in, &inLeft, &to, &outLeft) == std::size_t(-1) && inLeft > 0) {
      ++in;
      --inLeft;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

// The decoder's one pass into a block sized from the bytes, then the layout's one pass into a
// table that grows, as a load runs them.
void DecodeLayout(benchmark::State& state, const std::string* bytes) {
  std::u16string text;
  for (auto _ : state) {
    platform::TextDecoder decoder(bytes->data(), bytes->size());
    text.resize(decoder.Capacity() + 2);
    const std::size_t chars = decoder.Decode(text.data(), decoder.Capacity());
    // As a load ends it: a line feed in place of the NUL, one more, then the NUL.
    const int length = static_cast<int>(chars);
    text[chars - 1] = text[chars] = u'\n';
    text[chars + 1] = u'\0';
    linelayout::LineStarts starts;
    starts.Reserve(linelayout::EstimatedLines(length, kRules.nCharsPerLine));
    linelayout::RunPass(text.data(), length, kRules, starts);
    benchmark::DoNotOptimize(starts.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path book = bench::LargestBook();
  const std::string figure = "decode+layout throughput / iconv(3) decoding";
  const std::string goal = ">= 5x iconv";
  bench::GoalTable goals;
  if (book.empty()) {
    goals.Skip(figure, goal, "no corpus in " + bench::CorpusDir().string());
    goals.Write();
    return 0;
  }
  static const std::string bytes = ReadAll(book);
  const std::string name = book.filename().string();
  benchmark::RegisterBenchmark(("Iconv/" + name).c_str(), Iconv, &bytes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("DecodeLayout/" + name).c_str(), DecodeLayout, &bytes)
      ->Unit(benchmark::kMillisecond);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  double iconvSeconds = 0, ourSeconds = 0;
  for (const auto& [run, result] : reporter.Results()) {
    if (run.rfind("Iconv/", 0) == 0) iconvSeconds = result.seconds;
    if (run.rfind("DecodeLayout/", 0) == 0) ourSeconds = result.seconds;
  }
  if (iconvSeconds > 0 && ourSeconds > 0) {
    goals.Add(figure + ", " + name, iconvSeconds / ourSeconds, kThroughputGoal, "x", false);
  } else {
    goals.Skip(figure, goal, "a run failed or was filtered out");
  }
  goals.Write();
  return 0;
}
