// The main of benchmarks that need nothing but Google Benchmark.

#include <benchmark/benchmark.h>

#include "bench/cpu_features.h"

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
