// The table a benchmark program ends with: for each event path, the CPU time
// of one key event and its ratio to the floor ("floor", see bench_vm.h),
// taken over the repetitions of one run.
#pragma once

#include <vector>

struct SummaryRow {
  const char* label;
  const char* benchmark;  // the benchmark's full name, e.g. "windows/window_proc/registrations:1"
  // When set, the row shows benchmark minus this one: the library's share of
  // a dispatch that does more than the library's work.
  const char* without = nullptr;
};

// Runs the benchmarks the command line selects (Google Benchmark's flags),
// with the usual console output, then prints the table. Per row: the median
// and the minimum over the repetitions of the CPU time per event, the spread
// (maximum minus minimum, over the median) and the median over the floor's
// median.
void runAndSummarise(const char* title, const std::vector<SummaryRow>& rows);
