/*
 * Runs the selected benchmarks through a console reporter that also keeps each iteration run's CPU
 * time under its run name, then reduces each row's samples to median, minimum and maximum and
 * prints one line per row. A row with a `without` benchmark shows the difference of the two
 * medians and of the two minimums, with no spread, and every row's median is divided by the
 * floor's median when the floor ran.
 */
#include "bench_summary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The per-event CPU time of every repetition of every benchmark, in ns.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the normal console output, then records only iteration runs that did not fail, skipping
  // the aggregate rows that repetitions add, so each repetition gives its name one sample.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      samples_[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
    }
  }

  // Null when no run of that name was reported, as for a benchmark filtered out.
  const std::vector<double>* samplesOf(const std::string& name) const {
    auto found = samples_.find(name);
    return found == samples_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

struct Figures {
  double median;
  double min;
  double max;
};

// Takes the samples by value so sorting leaves the reporter's list as it was; callers pass a
// non-empty list. Example: sorted {3, 5, 8, 9} gives n = 4, median (5 + 8) / 2 = 6.5, min 3, max
// 9; {3, 5, 8} gives median samples[1] = 5.
Figures figuresOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
  return {median, samples.front(), samples.back()};
}

}  // namespace

void runAndSummarise(const char* title, const std::vector<SummaryRow>& rows) {
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // False when the benchmark left no samples, so figuresOf never sees an empty list.
  auto figures = [&reporter](const char* name, Figures* out) {
    const std::vector<double>* samples = reporter.samplesOf(name);
    if (samples == nullptr || samples->empty()) return false;
    *out = figuresOf(*samples);
    return true;
  };
  Figures floor{};
  const bool haveFloor = figures("floor", &floor);
  std::printf("\n%s (CPU time per key event, %s)\n", title,
              "median and minimum over the repetitions");
  std::printf("%-62s %9s %9s %7s %8s\n", "", "median ns", "min ns", "spread", "x floor");
  for (const SummaryRow& row : rows) {
    Figures with{};
    Figures without{};
    // Filtered out on the command line.
    if (!figures(row.benchmark, &with) ||
        (row.without != nullptr && !figures(row.without, &without))) {
      std::printf("%-62s not run\n", row.label);
      continue;
    }
    Figures shown = with;
    // Differences of medians and of minimums: a median of 120 ns with and 80 ns without shows 40
    // ns.
    if (row.without != nullptr) shown = {with.median - without.median, with.min - without.min, 0.0};
    // Samples from 90 to 110 around a median of 100 give (110 - 90) / 100, printed as 20.0%.
    const double spread = row.without != nullptr ? 0.0 : (with.max - with.min) / with.median;
    std::printf("%-62s %9.1f %9.1f", row.label, shown.median, shown.min);
    if (row.without != nullptr) {
      std::printf(" %7s", "");
    } else {
      std::printf(" %6.1f%%", 100.0 * spread);
    }
    // The ratio column shows "-" when the floor did not run or its median is not positive.
    if (haveFloor && floor.median > 0) {
      std::printf(" %8.2f\n", shown.median / floor.median);
    } else {
      std::printf(" %8s\n", "-");
    }
  }
  std::fflush(stdout);
}
