#pragma once
// The goals the figures are held against: each program writes one row per figure (figure, value,
// goal, met), to the file named by TANZAKU_BENCH_GOALS when `make bench` collects them into one
// table, else to standard output after its own report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// "3.52 ms", "12.1 MB": a figure with three significant digits and its unit.
inline std::string Figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3g %s", value, unit);
  return text;
}

// Seconds as milliseconds, for the figures' details.
inline std::string Ms(double seconds) { return Figure(seconds * 1e3, "ms"); }

class GoalTable {
 public:
  // Rows for a figure that cannot be measured here (no corpus, no display): the goal, not met.
  void Skip(const std::string& figure, const std::string& goal, const std::string& why) {
    m_rows.push_back({figure, "skipped: " + why, goal, "skipped"});
  }
  // `below` true: the figure must stay under the goal; false: it must reach it.
  void Add(const std::string& figure, double value, double goal, const char* unit, bool below,
           const std::string& goalNote = "") {
    const bool met = below ? value < goal : value >= goal;
    std::string goalText = std::string(below ? "< " : ">= ") + Figure(goal, unit);
    if (!goalNote.empty()) goalText += " (" + goalNote + ")";
    m_rows.push_back({figure, Figure(value, unit), goalText, met ? "met" : "NOT MET"});
  }
  // A figure shown beside the others with no goal of its own.
  void Note(const std::string& figure, double value, const char* unit, const std::string& about) {
    m_rows.push_back({figure, Figure(value, unit), about, "-"});
  }

  // Tab-separated rows, appended so that several programs fill one file.
  void Write() const {
    const char* path = std::getenv("TANZAKU_BENCH_GOALS");
    std::FILE* out = path && *path ? std::fopen(path, "a") : stdout;
    if (!out) {
      std::fprintf(stderr, "cannot append to %s\n", path);
      out = stdout;
    }
    if (out == stdout) std::printf("\nfigure\tvalue\tgoal\tmet\n");
    for (const Row& r : m_rows)
      std::fprintf(out, "%s\t%s\t%s\t%s\n", r.figure.c_str(), r.value.c_str(), r.goal.c_str(),
                   r.met.c_str());
    if (out != stdout) std::fclose(out);
  }

 private:
  struct Row {
    std::string figure, value, goal, met;
  };
  std::vector<Row> m_rows;
};

// The console report as usual, keeping each benchmark's mean time per iteration in seconds and
// its counters for the goals.
class GoalReporter final : public benchmark::ConsoleReporter {
 public:
  struct Result {
    double seconds = 0;
    std::map<std::string, double> counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      m_results.emplace_back(run.benchmark_name(), Result{});
      Result& r = m_results.back().second;
      r.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
    }
  }

  // In the order they ran.
  const std::vector<std::pair<std::string, Result>>& Results() const { return m_results; }

 private:
  std::vector<std::pair<std::string, Result>> m_results;
};

}  // namespace bench
