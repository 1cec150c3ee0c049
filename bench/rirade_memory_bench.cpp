// The global allocator behind Rirade's memory exports (the custom pools with and without
// accounting, the C run-time heap and the private heap) side by side with glibc's calloc and
// with jemalloc. jemalloc runs in a second copy of this program started with it preloaded, since
// it can only replace the whole process's malloc; that copy runs the calloc rows and hands its
// times back. After the runs a table gives the time per operation and the ratio of calloc's
// time to each implementation's (at least 0.5 meets "within 2x of calloc").

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Rirade/memory_accounting.h"
#include "Modules/Rirade/spin_lock.h"
#include "bench/cpu_features.h"

extern char** environ;

namespace {

using rirade::MemoryAccounting;

constexpr const char* kJemallocOut = "RIRADE_BENCH_JEMALLOC_OUT";
constexpr const char* kJemalloc = "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2";

bool InJemallocCopy() { return std::getenv(kJemallocOut) != nullptr; }

// ---- implementations ----

struct Impl {
  std::string name;
  std::function<void*(std::uint32_t size, bool huge)> alloc;
  std::function<void(void*)> release;
};

std::unique_ptr<MemoryAccounting> MakeAccounting(std::uint32_t method, bool on) {
  const auto quiet = [](std::u16string_view) {};
  return MemoryAccounting::Create(method, on, quiet, quiet);
}

std::vector<Impl>& Impls() {
  static std::vector<Impl> impls = [] {
    std::vector<Impl> v;
    if (!InJemallocCopy()) {
      struct Method {
        const char* name;
        std::uint32_t method;
        bool on;
      };
      for (const Method& m : {Method{"pools+accounting", 2, true}, Method{"pools", 2, false},
                              Method{"crt heap", 0, true}, Method{"private heap", 1, true}}) {
        std::shared_ptr<MemoryAccounting> a = MakeAccounting(m.method, m.on);
        v.push_back({m.name,
                     [a](std::uint32_t size, bool huge) { return a->Alloc(size, 77, huge); },
                     [a](void* p) { a->Release(p, 77); }});
      }
    }
    v.push_back({"calloc", [](std::uint32_t size, bool) { return std::calloc(size, 1); },
                 [](void* p) { std::free(p); }});
    return v;
  }();
  return impls;
}

// ---- results ----

struct Row {
  std::string group, impl;
  double seconds = 0;  // per operation, fastest repetition
  std::map<std::string, double> counters;
};
std::map<std::string, Row>& Rows() {
  static std::map<std::string, Row> rows;
  return rows;
}
std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}

void Register(const std::string& group, const Impl& impl,
              std::function<void(benchmark::State&, const Impl&)> body, int threads = 0) {
  const std::string name = group + " | " + impl.name;
  Rows()[name] = Row{group, impl.name, 0, {}};
  Order().push_back(name);
  auto* b = benchmark::RegisterBenchmark(
      name.c_str(), [body, &impl](benchmark::State& state) { body(state, impl); });
  b->Repetitions(3)->MinTime(0.05)->Unit(benchmark::kNanosecond);
  if (threads > 0) b->Threads(threads)->UseRealTime();
}

// ---- scenarios ----

// Pairs of one size with `resident` blocks of it kept alive, so the pool in use stays.
void SteadyPairs(benchmark::State& state, const Impl& impl, std::uint32_t size,
                 std::size_t resident) {
  const bool huge = false;
  std::vector<void*> keep;
  for (std::size_t i = 0; i < resident; ++i) keep.push_back(impl.alloc(size, huge));
  for (auto _ : state) {
    void* p = impl.alloc(size, huge);
    benchmark::DoNotOptimize(p);
    impl.release(p);
  }
  for (void* p : keep) impl.release(p);
  state.SetItemsProcessed(state.iterations());
}

// A working set of random sizes where every step replaces one block.
void Churn(benchmark::State& state, const Impl& impl, std::uint32_t max_size, std::size_t live) {
  std::mt19937 rng(1);
  std::vector<void*> blocks(live);
  std::vector<std::uint32_t> sizes(4096);
  for (auto& s : sizes) s = 1 + rng() % max_size;
  for (std::size_t i = 0; i < live; ++i) blocks[i] = impl.alloc(sizes[i % sizes.size()], false);
  std::size_t k = 0;
  for (auto _ : state) {
    const std::size_t i = (k * 2654435761u) % live;
    impl.release(blocks[i]);
    blocks[i] = impl.alloc(sizes[k++ % sizes.size()], false);
  }
  for (void* p : blocks) impl.release(p);
  state.SetItemsProcessed(state.iterations());
}

void FillAndDrain(benchmark::State& state, const Impl& impl, std::uint32_t size) {
  std::vector<void*> blocks(2048);
  for (auto _ : state) {
    for (auto& p : blocks) p = impl.alloc(size, false);
    for (void* p : blocks) impl.release(p);
  }
  state.SetItemsProcessed(state.iterations() * 2048);
}

long RssKilobytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One frame of the worker library: two 1920x1080 BGRA frames, a 4:2:2 frame, 64 scratch lines,
// per-band work records and small objects; all given back at the end of the frame.
void FramePattern(benchmark::State& state, const Impl& impl) {
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const long base_rss = RssKilobytes();
  long peak = 0;
  std::int64_t frames = 0;
  std::vector<void*> blocks;
  for (auto _ : state) {
    blocks.push_back(impl.alloc(1920 * 1080 * 4, false));
    blocks.push_back(impl.alloc(1920 * 1080 * 4, false));
    blocks.push_back(impl.alloc(1920 * 1080 * 2, false));
    for (int i = 0; i < 64; ++i) blocks.push_back(impl.alloc(7680, false));
    for (int i = 0; i < 16; ++i) blocks.push_back(impl.alloc(1200, false));
    for (int i = 0; i < 48; ++i) blocks.push_back(impl.alloc(40 + 8 * (i % 8), false));
    // The frames are written, as a conversion writes them.
    for (int i = 0; i < 3; ++i)
      std::memset(blocks[i], 1, i < 2 ? 1920 * 1080 * 4 : 1920 * 1080 * 2);
    if (frames % 16 == 0) peak = std::max(peak, RssKilobytes() - base_rss);
    for (void* p : blocks) impl.release(p);
    blocks.clear();
    ++frames;
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  state.counters["faults/frame"] =
      static_cast<double>(after.ru_minflt - before.ru_minflt) / std::max<std::int64_t>(frames, 1);
  state.counters["peak MB"] = static_cast<double>(peak) / 1024;
  state.SetItemsProcessed(frames);
}

// Blocks of many sizes, every second one released: what the pools then hold against what is
// used, and the time of a new medium block among the holes.
void Fragmentation(benchmark::State& state, const Impl& impl) {
  std::mt19937 rng(9);
  std::vector<void*> blocks;
  for (int i = 0; i < 4000; ++i) blocks.push_back(impl.alloc(64 + rng() % 30000, false));
  for (std::size_t i = 0; i < blocks.size(); i += 2) impl.release(blocks[i]);
  const long rss = RssKilobytes();
  for (auto _ : state) {
    void* p = impl.alloc(20000, false);
    benchmark::DoNotOptimize(p);
    impl.release(p);
  }
  state.counters["rss MB"] = static_cast<double>(rss) / 1024;
  for (std::size_t i = 1; i < blocks.size(); i += 2) impl.release(blocks[i]);
  state.SetItemsProcessed(state.iterations());
}

void ManyHuge(benchmark::State& state, const Impl& impl) {
  std::vector<void*> blocks;
  for (int i = 0; i < 500; ++i) blocks.push_back(impl.alloc(300000, false));
  for (auto _ : state) {
    void* p = impl.alloc(300000, false);
    benchmark::DoNotOptimize(p);
    impl.release(p);
  }
  for (void* p : blocks) impl.release(p);
  state.SetItemsProcessed(state.iterations());
}

void Threads(benchmark::State& state, const Impl& impl) {
  void* keep = impl.alloc(64, false);
  for (auto _ : state) {
    void* p = impl.alloc(64, false);
    benchmark::DoNotOptimize(p);
    impl.release(p);
  }
  impl.release(keep);
  state.SetItemsProcessed(state.iterations());
}

// As Threads, with every thread on a size class of its own: with the pools, no two threads
// share a lock.
void ThreadsOwnClass(benchmark::State& state, const Impl& impl) {
  constexpr std::uint32_t kSizes[] = {16, 48, 112, 240, 496, 1008, 2032, 4080};
  const std::uint32_t size = kSizes[static_cast<std::size_t>(state.thread_index()) % 8];
  void* keep = impl.alloc(size, false);
  for (auto _ : state) {
    void* p = impl.alloc(size, false);
    benchmark::DoNotOptimize(p);
    impl.release(p);
  }
  impl.release(keep);
  state.SetItemsProcessed(state.iterations());
}

// What a pair can cost at best when threads share a size class: the pools take their manager's
// one lock once to allocate and once to release, so a pair is at least two holds of one lock the
// other threads take too. Here the holds are empty.
void TwoHolds(benchmark::State& state, const Impl&) {
  static rirade::SpinLock lock;
  for (auto _ : state) {
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
    lock.lock();
    benchmark::ClobberMemory();
    lock.unlock();
  }
  state.SetItemsProcessed(state.iterations());
}

void RegisterAll() {
  for (const Impl& impl : Impls()) {
    for (std::uint32_t size : {16u, 48u, 112u, 240u, 496u, 1008u, 2032u, 4080u, 5104u, 8000u,
                               40000u, 100000u, 300000u}) {
      Register("pair " + std::to_string(size) + " B, pool kept", impl,
               [size](benchmark::State& s, const Impl& i) { SteadyPairs(s, i, size, 1); });
    }
    Register("pair 64 B, alone", impl,
             [](benchmark::State& s, const Impl& i) { SteadyPairs(s, i, 64, 0); });
    // N blocks live while the pair's block is: N - 1 stay, one comes and goes. 2049 is one
    // more than a 64-byte pool holds, so its pair makes and gives back a second pool each time.
    for (std::size_t live : {2u, 16u, 128u, 1024u, 2048u, 2049u}) {
      Register("pair 64 B, " + std::to_string(live) + " live", impl,
               [live](benchmark::State& s, const Impl& i) { SteadyPairs(s, i, 64, live - 1); });
    }
    Register("churn small <= 5104 B, 2048 live", impl,
             [](benchmark::State& s, const Impl& i) { Churn(s, i, 5104, 2048); });
    Register("churn medium <= 40 KB, 512 live", impl,
             [](benchmark::State& s, const Impl& i) { Churn(s, i, 40000, 512); });
    for (std::uint32_t size : {64u, 1000u, 8000u}) {
      Register("fill and drain 2048 x " + std::to_string(size) + " B", impl,
               [size](benchmark::State& s, const Impl& i) { FillAndDrain(s, i, size); });
    }
    Register("frame pattern", impl, FramePattern);
    Register("fragmented pools, 20 KB pair", impl, Fragmentation);
    Register("500 huge live, huge pair", impl, ManyHuge);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 1; t <= cores; t *= 2) {
      Register("pair 64 B, " + std::to_string(t) + " threads", impl, Threads, t);
    }
    for (int t = 2; t <= cores; t *= 2) {
      Register("pair, " + std::to_string(t) + " threads, a class each", impl, ThreadsOwnClass, t);
    }
  }
  if (!InJemallocCopy()) {
    static const Impl lock_alone{"lock, 2 empty holds", nullptr, nullptr};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 1; t <= cores; t *= 2) {
      Register("pair 64 B, " + std::to_string(t) + " threads", lock_alone, TwoHolds, t);
    }
  }
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      std::string name = r.run_name.function_name;
      auto it = Rows().find(name);
      if (it == Rows().end()) continue;
      const auto items = r.counters.find("items_per_second");
      if (items == r.counters.end() || items->second.value <= 0) continue;
      // Time per operation; with threads, per operation of one thread.
      const double seconds = r.threads / items->second.value;
      if (it->second.seconds == 0 || seconds < it->second.seconds) it->second.seconds = seconds;
      for (const auto& [key, counter] : r.counters) {
        if (key != "items_per_second") it->second.counters[key] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs this program again with jemalloc in place of malloc; its calloc rows come back as the
// jemalloc rows.
void RunJemallocCopy(int argc, char** argv) {
  if (access(kJemalloc, R_OK) != 0) return;
  const std::string out = "/tmp/rirade_memory_bench_jemalloc." + std::to_string(getpid());
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.push_back(std::string("LD_PRELOAD=") + kJemalloc);
  env_text.push_back(std::string(kJemallocOut) + "=" + out);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  // The same arguments (a filter, say), so both copies run the same cases.
  std::vector<char*> args = {exe};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  pid_t child = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&child, exe, &actions, nullptr, args.data(), env.data()) != 0) return;
  posix_spawn_file_actions_destroy(&actions);
  waitpid(child, nullptr, 0);
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    const std::string group = line.substr(0, tab);
    const std::string name = group + " | jemalloc";
    Rows()[name] = Row{group, "jemalloc", std::stod(line.substr(tab + 1)), {}};
    Order().push_back(name);
  }
  std::remove(out.c_str());
}

void PrintSummary() {
  std::map<std::string, double> calloc_time;
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.impl == "calloc") calloc_time[r.group] = r.seconds;
  }
  std::printf("\n%-36s %-18s %12s %10s  %s\n", "case", "implementation", "ns/op", "calloc/x",
              "counters");
  std::string group;
  std::vector<std::string> names = Order();
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Rows()[a].group < Rows()[b].group;
  });
  for (const auto& name : names) {
    const Row& r = Rows()[name];
    if (r.seconds <= 0) continue;
    if (r.group != group) {
      group = r.group;
      std::printf("\n");
    }
    char ratio[16] = "";
    if (calloc_time[r.group] > 0) {
      std::snprintf(ratio, sizeof ratio, "%.2f", calloc_time[r.group] / r.seconds);
    }
    std::string counters;
    for (const auto& [key, value] : r.counters) {
      char c[64];
      std::snprintf(c, sizeof c, "%s %.1f  ", key.c_str(), value);
      counters += c;
    }
    std::printf("%-36s %-18s %12.1f %10s  %s\n", r.group.c_str(), r.impl.c_str(), r.seconds * 1e9,
                ratio, counters.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::PrintCpuVectorFeatures();
  // Every row runs in a process that has started a thread, as the programs the allocator serves
  // all have: glibc's calloc takes its arena lock from then on and the pools' locks are atomic
  // operations, where a process that never had a thread spares both. Without this the rows
  // before the first threads row would run in the one state and those after it in the other.
  std::thread([] {}).join();
  RegisterAll();
  const std::vector<char*> arguments(argv, argv + argc);
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  if (InJemallocCopy()) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Hand the times back to the first copy.
    std::FILE* out = std::fopen(std::getenv(kJemallocOut), "w");
    if (out != nullptr) {
      for (const auto& name : Order()) {
        const Row& r = Rows()[name];
        std::fprintf(out, "%s\t%.12g\n", r.group.c_str(), r.seconds);
      }
      std::fclose(out);
    }
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  RunJemallocCopy(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()));
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
