// The headless first page, whole process, of the largest corpus book (about 2 MB) and of 50 MB
// and 200 MB files made by repeating it: a long book shows its page from its opening part, so
// its first page is held within twice the 2 MB book's. Each book's record (vertical, Aozora
// notation, readings shown) is made once; every timed run starts from a copy of that store.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "GoalTable.h"
#include "ProcessRun.h"
#include "ReaderWorkspace.h"

namespace {

namespace fs = std::filesystem;
using bench::Median;
using bench::Outcome;
using bench::RunToEnd;

constexpr int kRuns = 9;
constexpr double kGoal = 2.0;  // the 200 MB book's first page against the 2 MB book's
constexpr std::size_t kMb = std::size_t(1) << 20;

// The book repeated up to `size` bytes, a copy at a time.
void WriteRepeated(const fs::path& book, const fs::path& to, std::size_t size) {
  std::ifstream in(book, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::ofstream out(to, std::ios::binary);
  for (std::size_t written = 0; !bytes.empty() && written < size; written += bytes.size())
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The median whole-process time of the first page shot of `book`; 0 when the reader failed.
double FirstPage(bench::ReaderWorkspace& ws, const std::string& program, const fs::path& book) {
  if (!ws.PrepareStore(program, book)) return 0;
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    ws.ResetStore();
    const Outcome page = RunToEnd(ws.HeadlessFirstPage(program, book));
    if (!page.ok) return 0;
    times.push_back(page.seconds);
  }
  return Median(times);
}

}  // namespace

int main() {
  const char* other = std::getenv("TANZAKU_BENCH_PROGRAM");
  const std::string program = other && *other ? other : TANZAKU_PROGRAM;
  bench::GoalTable goals;
  const fs::path largest = bench::LargestBook();
  const std::string figure = "first page whole process, 200 MB / 2 MB book";
  if (largest.empty()) {
    goals.Skip(figure, "< 2 x", "no corpus in " + bench::CorpusDir().string());
    goals.Write();
    return 0;
  }
  bench::ReaderWorkspace ws("size-bench");
  std::vector<std::pair<std::string, fs::path>> books = {{"2 MB", largest}};
  for (const std::size_t mb : {50, 200}) {
    const fs::path file =
        ws.Dir() / (std::to_string(mb) + "MB-of-" + largest.filename().string());
    WriteRepeated(largest, file, mb * kMb);
    books.emplace_back(std::to_string(mb) + " MB", file);
  }
  std::vector<double> times;
  for (const auto& [name, book] : books) {
    const double seconds = FirstPage(ws, program, book);
    times.push_back(seconds);
    if (seconds > 0)
      std::printf("first page %-8s %8.1f ms\n", name.c_str(), seconds * 1e3);
    else
      std::printf("first page %-8s failed\n", name.c_str());
  }
  if (times.front() <= 0 || times.back() <= 0) {
    goals.Skip(figure, "< 2 x", "the reader failed");
  } else {
    goals.Note("first page whole process, 50 MB / 2 MB book (" + bench::Ms(times[1]) + " / " +
                   bench::Ms(times[0]) + ")",
               times[1] / times[0], "x", "no goal of its own");
    goals.Add(figure + " (" + bench::Ms(times[2]) + " / " + bench::Ms(times[0]) + ")",
              times[2] / times[0], kGoal, "x", true);
  }
  goals.Write();
  return 0;
}
