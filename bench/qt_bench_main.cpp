// The main of benchmarks that use sockets or timers: they need an application object.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/cpu_features.h"

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
