// The settings store at the sizes a long-used reader reaches: opening it (its integrity check
// runs at every start, against the quick check that leaves the indexes out) and reading every
// record's name as the stale-settings dialog does (once, against one value at a time by index).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kAppKey = u"Software\\Mikazuki\\Tanzaku";
constexpr int kRecordCounts[] = {2000, 8000, 20000};

fs::path StoreFile(int records) {
  return fs::temp_directory_path() / ("tanzaku-registry-bench-" + std::to_string(getpid()) + "-" +
                                      std::to_string(records) + ".sqlite3");
}

// A store of `records` book records: 188 bytes each, named by a full path.
void MakeStore(const fs::path& file, int records) {
  platform::Registry::Open(file.string());
  auto key = platform::RegKey::CreateOrOpen(kAppKey);
  const std::vector<std::uint8_t> record(188, 7);
  for (int i = 0; key && i < records; ++i) {
    const std::u16string name =
        platform::Utf8ToUtf16("/home/reader/books/aozora/author-" + std::to_string(i % 97) +
                              "/book-" + std::to_string(i) + ".txt");
    key->SetValue(name, platform::REG_BINARY, record.data(), std::uint32_t(record.size()));
  }
  platform::Registry::Close();
}

void OpenStore(benchmark::State& state, fs::path file) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::Registry::Open(file.string()));
    platform::Registry::Close();
  }
}

void Check(benchmark::State& state, fs::path file, const char* pragma) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  for (auto _ : state) sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void NamesAtOnce(benchmark::State& state, fs::path file) {
  platform::Registry::Open(file.string());
  for (auto _ : state) {
    const auto key = platform::RegKey::OpenForRead(kAppKey);
    benchmark::DoNotOptimize(key->ValueNames());
  }
  platform::Registry::Close();
}

void NamesByIndex(benchmark::State& state, fs::path file) {
  platform::Registry::Open(file.string());
  for (auto _ : state) {
    const auto key = platform::RegKey::OpenForRead(kAppKey);
    std::u16string name;
    std::uint32_t index = 0;
    while (key->EnumValue(index, &name, UINT32_MAX)) ++index;
    benchmark::DoNotOptimize(index);
  }
  platform::Registry::Close();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<fs::path> files;
  for (int records : kRecordCounts) {
    const fs::path file = StoreFile(records);
    MakeStore(file, records);
    files.push_back(file);
    const std::string suffix = "/" + std::to_string(records) + "records";
    benchmark::RegisterBenchmark(("open" + suffix).c_str(), OpenStore, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("integrity_check" + suffix).c_str(), Check, file,
                                 "PRAGMA integrity_check(1)")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("quick_check" + suffix).c_str(), Check, file,
                                 "PRAGMA quick_check(1)")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("names_at_once" + suffix).c_str(), NamesAtOnce, file)
        ->Unit(benchmark::kMillisecond);
    if (records <= 2000)  // one value at a time grows with the square: 8,000 take most of a minute
      benchmark::RegisterBenchmark(("names_by_index" + suffix).c_str(), NamesByIndex, file)
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const fs::path& file : files) {
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(file.string() + side);
  }
  return 0;
}
