// What the Scalvor benchmarks share: aligned frames at a chosen byte offset, the registry of
// cases run side by side (ours, our portable twin, each peer restricted to SSE2 and native, a
// memcpy floor), and a summary of the fastest repetition of each with the ratio of the faster
// SSE2-restricted peer (and the faster native peer) to ours.

#ifndef BENCH_SCALVOR_BENCH_COMMON_H_
#define BENCH_SCALVOR_BENCH_COMMON_H_

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/cpu.h>
}
#include <libyuv.h>

namespace scalvor_bench {

// `bytes` usable bytes, `offset` bytes past a 64-byte boundary.
struct Buffer {
  Buffer(std::size_t bytes, std::size_t offset) : size(bytes) {
    raw = static_cast<std::uint8_t*>(std::aligned_alloc(64, (bytes + offset + 64 + 63) / 64 * 64));
    data = raw + offset;
    std::mt19937 rng(static_cast<unsigned>(bytes + offset));
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(rng() >> 7);
  }
  ~Buffer() { std::free(raw); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  std::uint8_t* raw;
  std::uint8_t* data;
  std::size_t size;
};

struct Size {
  int width;
  int height;
};

// Buffers made while the cases are registered live as long as the program.
inline Buffer* NewBuffer(std::size_t bytes, std::size_t offset) {
  static std::vector<std::unique_ptr<Buffer>> buffers;
  buffers.push_back(std::make_unique<Buffer>(bytes, offset));
  return buffers.back().get();
}

// The peers restricted to SSE2 (and what comes before it), or given everything the CPU has.
inline void RestrictPeers(bool sse2_only) {
  libyuv::MaskCpuFlags(
      sse2_only ? (libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2) : -1);
  av_force_cpu_flags(
      sse2_only ? (AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2) : -1);
}

struct Row {
  std::string group;
  std::string impl;
  double bytes = 0;
  double seconds = 0;
};

inline std::map<std::string, Row>& Rows() {
  static std::map<std::string, Row> rows;
  return rows;
}
inline std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}
inline std::vector<std::string>& Notes() {
  static std::vector<std::string> notes;
  return notes;
}

// impl names: "scalvor..." for ours, "<peer> sse2" and "<peer>" for the peers, anything else
// (memcpy) is shown without a ratio. `body` runs once per iteration; `setup` before each batch.
inline void Register(const std::string& group, const std::string& impl, double bytes,
                     std::function<void()> body, std::function<void()> setup = nullptr) {
  const std::string name = group + " | " + impl;
  Rows()[name] = Row{group, impl, bytes, 0};
  Order().push_back(name);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [body, setup, bytes](benchmark::State& state) {
        if (setup) setup();
        for (auto _ : state) {
          body();
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
      })
      ->UseRealTime()
      ->MinTime(0.03)
      ->Repetitions(3)
      ->Unit(benchmark::kMillisecond);
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = Rows().find(r.run_name.function_name);
      if (it != Rows().end() && r.iterations > 0 && r.run_type == Run::RT_Iteration) {
        // The fastest repetition: the machine is shared, and interference only adds time.
        const double seconds = r.GetAdjustedRealTime() / 1e3;
        if (it->second.seconds == 0 || seconds < it->second.seconds) it->second.seconds = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool IsOurs(const std::string& impl) { return impl.rfind("scalvor", 0) == 0; }
inline bool IsPeer(const std::string& impl) { return !IsOurs(impl) && impl != "memcpy"; }
// A reference of our own (another of our operations on the same sizes) counts with the
// SSE2-restricted peers.
inline bool IsSse2Peer(const std::string& impl) {
  return impl.size() >= 5 &&
         (impl.compare(impl.size() - 5, 5, " sse2") == 0 || impl.rfind("ref:", 0) == 0);
}

// Per group: ms per call, GB/s, and for our rows (faster SSE2 peer time) / (our time) and
// (faster native peer time) / (our time): above 1 means we are faster.
inline void PrintSummary() {
  std::map<std::string, double> best_sse2;
  std::map<std::string, double> best_native;
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.seconds <= 0 || !IsPeer(r.impl)) continue;
    double& b = IsSse2Peer(r.impl) ? best_sse2[r.group] : best_native[r.group];
    if (b == 0 || r.seconds < b) b = r.seconds;
  }
  std::printf("\n%-44s %-22s %10s %8s %9s %9s\n", "case", "implementation", "ms", "GB/s", "vs SSE2",
              "vs native");
  std::string group;
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.seconds <= 0) continue;
    if (r.group != group) {
      group = r.group;
      std::printf("\n");
    }
    char vs_sse2[16] = "";
    char vs_native[16] = "";
    if (IsOurs(r.impl)) {
      if (best_sse2[r.group] > 0) {
        std::snprintf(vs_sse2, sizeof vs_sse2, "%.2fx", best_sse2[r.group] / r.seconds);
      }
      if (best_native[r.group] > 0) {
        std::snprintf(vs_native, sizeof vs_native, "%.2fx", best_native[r.group] / r.seconds);
      }
    }
    std::printf("%-44s %-22s %10.4f %8.2f %9s %9s\n", r.group.c_str(), r.impl.c_str(),
                r.seconds * 1e3, r.bytes / r.seconds / 1e9, vs_sse2, vs_native);
  }
  for (const auto& note : Notes()) std::printf("%s\n", note.c_str());
}

inline int RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}

}  // namespace scalvor_bench

#endif  // BENCH_SCALVOR_BENCH_COMMON_H_
