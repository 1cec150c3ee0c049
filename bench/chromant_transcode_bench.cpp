// Chromant's converters side by side with libyuv and libswscale on the same buffers, each peer
// also restricted to SSE2 for a like-for-like instruction set, with memcpy of the destination
// bytes as the bandwidth ceiling. After the runs a table gives ms per frame, GB/s (source plus
// destination bytes), the speed against the faster SSE2 peer and the largest byte difference
// between Chromant's output and each peer's.

#include <benchmark/benchmark.h>
#include <libyuv.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Modules/Chromant/transcode_descriptor.h"

namespace {

using chromant::TranscodeDescriptor;

// A buffer whose planes start `offset` bytes past a 64-byte boundary.
struct Buffer {
  std::vector<std::uint8_t> storage;
  std::uint8_t* data;
  Buffer(std::size_t bytes, std::size_t offset) : storage(bytes + 128) {
    auto a = (reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~std::uintptr_t{63};
    data = reinterpret_cast<std::uint8_t*>(a + offset);
  }
};

struct Frames {
  int width, height;
  std::size_t offset;
  std::size_t src_stride, dst_stride;  // of the main planes
  std::size_t src_bytes, dst_bytes;    // all planes, for GB/s and memcpy
  int dst_planes;                      // 1, or 2 for luma + chroma planes of equal size
  std::unique_ptr<Buffer> src, dst, ref, scratch;
  // Cold runs walk through a pool of frames larger than the last-level cache, as a playout
  // chain does, so that no implementation finds its destination in the cache.
  std::vector<std::unique_ptr<Buffer>> pool_src, pool_dst;
  std::size_t turn = 0;
};

// Takes the next frame pair of the pool (a no-op for warm runs).
void Turn(Frames& f) {
  if (f.pool_src.empty()) return;
  std::swap(f.src, f.pool_src[f.turn]);
  std::swap(f.dst, f.pool_dst[f.turn]);
  f.turn = (f.turn + 1) % f.pool_src.size();
}

enum class Kind {
  kUyvyBgra601,
  kUyvyBgra709,
  kYuyvBgra601,
  kUyvyBgr24,
  kYuyvBgr24,
  kYuyvToUyvy,
  kUyvyToNv16,
  kAlphaCopy,
  kAlphaFill,
};

struct CaseInfo {
  Kind kind;
  const char* name;
  int src_bpp;  // bytes per pixel of the source plane
  int dst_bpp;  // bytes per pixel of the destination plane
  int dst_planes;
  AVPixelFormat sws_src, sws_dst;  // AV_PIX_FMT_NONE when swscale has no such conversion
  bool bt709;
};

const CaseInfo kCases[] = {
    {Kind::kUyvyBgra601, "UYVY->BGRA 601", 2, 4, 1, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, false},
    {Kind::kUyvyBgra709, "UYVY->BGRA 709", 2, 4, 1, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, true},
    {Kind::kYuyvBgra601, "YUYV->BGRA 601", 2, 4, 1, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGRA, false},
    {Kind::kUyvyBgr24, "UYVY->BGR24 601", 2, 3, 1, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGR24, false},
    {Kind::kYuyvBgr24, "YUYV->BGR24 601", 2, 3, 1, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR24, false},
    {Kind::kYuyvToUyvy, "YUYV->UYVY", 2, 2, 1, AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422, false},
    {Kind::kUyvyToNv16, "UYVY->NV16", 2, 1, 2, AV_PIX_FMT_UYVY422, AV_PIX_FMT_NV16, false},
    {Kind::kAlphaCopy, "alpha copy", 1, 1, 1, AV_PIX_FMT_GRAY8, AV_PIX_FMT_GRAY8, false},
    {Kind::kAlphaFill, "alpha fill", 0, 1, 1, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE, false},
};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1920, 1080}, {720, 576}};
constexpr std::size_t kOffsets[] = {0, 4};

std::unique_ptr<Frames> MakeFrames(const CaseInfo& c, Size s, std::size_t offset) {
  auto f = std::make_unique<Frames>();
  f->width = s.width;
  f->height = s.height;
  f->offset = offset;
  f->src_stride = static_cast<std::size_t>(s.width) * std::max(c.src_bpp, 1);
  f->dst_stride = static_cast<std::size_t>(s.width) * c.dst_bpp;
  f->dst_planes = c.dst_planes;
  f->src_bytes = static_cast<std::size_t>(s.width) * c.src_bpp * s.height;
  f->dst_bytes = f->dst_stride * s.height * c.dst_planes;
  const std::size_t src_alloc = f->src_stride * s.height;
  f->src = std::make_unique<Buffer>(src_alloc, offset);
  f->dst = std::make_unique<Buffer>(f->dst_bytes, offset);
  f->ref = std::make_unique<Buffer>(f->dst_bytes, offset);
  f->scratch = std::make_unique<Buffer>(static_cast<std::size_t>(s.width) * 2 * s.height, 0);
  std::mt19937 rng(42);
  for (std::size_t i = 0; i < src_alloc; ++i) f->src->data[i] = static_cast<std::uint8_t>(rng());
  return f;
}

// ---- Chromant ----

void RunChromant(const CaseInfo& c, Frames& f, std::uint8_t* out, bool stream) {
  TranscodeDescriptor d{};
  d.pSrc = f.src->data;
  d.ulSrcWidth = static_cast<std::uint32_t>(f.width);
  d.ulSrcLines = static_cast<std::uint32_t>(f.height);
  d.lSrcStride = static_cast<std::int32_t>(f.src_stride);
  d.lSrcLineSkip = 0;
  d.pDst = out;
  d.ulDstWidth = static_cast<std::uint32_t>(f.width);
  d.ulDstLines = static_cast<std::uint32_t>(f.height);
  d.lDstStride = static_cast<std::int32_t>(f.dst_stride);
  d.lDstLineSkip = 0;
  d.ulSrcStandardDefinition = c.bt709 ? 2 : 1;
  d.ulDstStandardDefinition = d.ulSrcStandardDefinition;
  d.ulConstantAlpha = 255;
  d.bStreamingStores = stream ? 1 : 0;
  switch (c.kind) {
    case Kind::kUyvyBgra601:
    case Kind::kUyvyBgra709:
      ZEBK_SSE2_UYVY16I_BGR32I_EX(&d);
      break;
    case Kind::kYuyvBgra601:
      ZEBK_SSE2_YUYV16I_BGR32I_EX(&d);
      break;
    case Kind::kUyvyBgr24:
      ZEBK_SSE2_UYVY16I_BGR24I_EX(&d);
      break;
    case Kind::kYuyvBgr24:
      ZEBK_SSE2_YUYV16I_BGR24I_EX(&d);
      break;
    case Kind::kYuyvToUyvy:
      ZEBK_SSE2_YUYV16I_UYVY16I_EX(&d);
      break;
    case Kind::kUyvyToNv16:
      ZEBK_SSE2_UYVY16I_Y8PUV8I_EX(&d);
      break;
    case Kind::kAlphaCopy:
      ZEBK_SSE2_A8P_A8P_EX(&d);
      break;
    case Kind::kAlphaFill:
      d.ulConstantAlpha = 200;
      ZEBK_SSE2_A8C_A8P_EX(&d);
      break;
  }
}

// ---- libyuv ----

// Conversions libyuv has no single call for go through its own 4:2:2 planar form.
void RunLibyuv(const CaseInfo& c, Frames& f, std::uint8_t* out) {
  const int w = f.width, h = f.height;
  const int ss = static_cast<int>(f.src_stride), ds = static_cast<int>(f.dst_stride);
  const std::uint8_t* s = f.src->data;
  std::uint8_t* y = f.scratch->data;
  std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
  std::uint8_t* v = u + static_cast<std::size_t>(w / 2) * h;
  switch (c.kind) {
    case Kind::kUyvyBgra601:
      libyuv::UYVYToARGB(s, ss, out, ds, w, h);
      break;
    case Kind::kUyvyBgra709:
      libyuv::UYVYToI422(s, ss, y, w, u, w / 2, v, w / 2, w, h);
      libyuv::I422ToARGBMatrix(y, w, u, w / 2, v, w / 2, out, ds, &libyuv::kYuvH709Constants, w, h);
      break;
    case Kind::kYuyvBgra601:
      libyuv::YUY2ToARGB(s, ss, out, ds, w, h);
      break;
    case Kind::kUyvyBgr24:
      libyuv::UYVYToI422(s, ss, y, w, u, w / 2, v, w / 2, w, h);
      libyuv::I422ToRGB24(y, w, u, w / 2, v, w / 2, out, ds, w, h);
      break;
    case Kind::kYuyvBgr24:
      libyuv::YUY2ToI422(s, ss, y, w, u, w / 2, v, w / 2, w, h);
      libyuv::I422ToRGB24(y, w, u, w / 2, v, w / 2, out, ds, w, h);
      break;
    case Kind::kYuyvToUyvy: {
      static const std::uint8_t kSwap[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
      libyuv::ARGBShuffle(s, ss, out, ds, kSwap, w / 2, h);
      break;
    }
    case Kind::kUyvyToNv16:
      libyuv::UYVYToI422(s, ss, out, ds, u, w / 2, v, w / 2, w, h);
      libyuv::MergeUVPlane(u, w / 2, v, w / 2, out + static_cast<std::size_t>(ds) * h, ds, w / 2,
                           h);
      break;
    case Kind::kAlphaCopy:
      libyuv::CopyPlane(s, ss, out, ds, w, h);
      break;
    case Kind::kAlphaFill:
      libyuv::SetPlane(out, ds, w, h, 200);
      break;
  }
}

// ---- libswscale ----

SwsContext* MakeSws(const CaseInfo& c, Frames& f, bool sse2_only) {
  if (c.sws_src == AV_PIX_FMT_NONE) return nullptr;
  if (!sws_isSupportedInput(c.sws_src) || !sws_isSupportedOutput(c.sws_dst)) return nullptr;
  av_force_cpu_flags(
      sse2_only ? (AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2) : -1);
  SwsContext* ctx = sws_getContext(f.width, f.height, c.sws_src, f.width, f.height, c.sws_dst,
                                   SWS_POINT, nullptr, nullptr, nullptr);
  if (ctx != nullptr && c.bt709) {
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(ctx, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
  }
  av_force_cpu_flags(-1);
  return ctx;
}

void RunSws(SwsContext* ctx, Frames& f, std::uint8_t* out) {
  const std::uint8_t* src[4] = {f.src->data, nullptr, nullptr, nullptr};
  int src_stride[4] = {static_cast<int>(f.src_stride), 0, 0, 0};
  std::uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
  int dst_stride[4] = {static_cast<int>(f.dst_stride), 0, 0, 0};
  if (f.dst_planes == 2) {
    dst[1] = out + f.dst_stride * f.height;
    dst_stride[1] = static_cast<int>(f.dst_stride);
  }
  sws_scale(ctx, src, src_stride, 0, f.height, dst, dst_stride);
}

int MaxDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  int worst = 0;
  for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// ---- registration and the summary ----

struct Row {
  std::string group;  // case, size, alignment
  std::string impl;
  double bytes = 0;
  double seconds = 0;
  int diff = -1;
};

std::map<std::string, Row>& Rows() {
  static std::map<std::string, Row> rows;
  return rows;
}
std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}
std::vector<std::unique_ptr<Frames>>& AllFrames() {
  static std::vector<std::unique_ptr<Frames>> frames;
  return frames;
}

void Register(const std::string& group, const std::string& impl, double bytes, int diff,
              std::function<void()> body) {
  const std::string name = group + " | " + impl;
  Rows()[name] = Row{group, impl, bytes, 0, diff};
  Order().push_back(name);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [body, bytes](benchmark::State& state) {
        for (auto _ : state) {
          body();
          benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
      })
      ->UseRealTime()
      ->MinTime(0.04)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
}

void RegisterGroup(const CaseInfo& c, Size s, std::size_t offset, bool cold) {
  AllFrames().push_back(MakeFrames(c, s, offset));
  Frames& f = *AllFrames().back();
  if (cold) {
    // About 96 MB of destinations, with their sources.
    const std::size_t frames = std::max<std::size_t>(8, (96u << 20) / f.dst_bytes);
    for (std::size_t i = 0; i < frames; ++i) {
      f.pool_src.push_back(std::make_unique<Buffer>(f.src_stride * s.height, offset));
      std::memcpy(f.pool_src.back()->data, f.src->data, f.src_stride * s.height);
      f.pool_dst.push_back(std::make_unique<Buffer>(f.dst_bytes, offset));
    }
  }
  char group[96];
  std::snprintf(group, sizeof group, "%s %dx%d %s", c.name, s.width, s.height,
                cold ? "cold" : (offset == 0 ? "aligned" : "+4"));
  const double bytes = static_cast<double>(f.src_bytes + f.dst_bytes);
  const std::size_t n = f.dst_bytes;
  // Chromant's output is the reference each peer is compared with.
  RunChromant(c, f, f.ref->data, false);
  const CaseInfo* cp = &c;
  Frames* fp = &f;
  Register(group, "chromant", bytes, 0, [cp, fp] {
    Turn(*fp);
    RunChromant(*cp, *fp, fp->dst->data, false);
  });
  Register(group, "chromant stream", bytes, -1, [cp, fp] {
    Turn(*fp);
    RunChromant(*cp, *fp, fp->dst->data, true);
  });
  for (bool sse2 : {true, false}) {
    libyuv::MaskCpuFlags(sse2 ? (libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2)
                              : -1);
    RunLibyuv(c, f, f.dst->data);
    const int diff = MaxDifference(f.dst->data, f.ref->data, n);
    Register(group, sse2 ? "libyuv sse2" : "libyuv", bytes, diff, [cp, fp, sse2] {
      libyuv::MaskCpuFlags(
          sse2 ? (libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2) : -1);
      Turn(*fp);
      RunLibyuv(*cp, *fp, fp->dst->data);
    });
    if (SwsContext* ctx = MakeSws(c, f, sse2)) {
      RunSws(ctx, f, f.dst->data);
      const int sdiff = MaxDifference(f.dst->data, f.ref->data, n);
      Register(group, sse2 ? "swscale sse2" : "swscale", bytes, sdiff, [ctx, fp] {
        Turn(*fp);
        RunSws(ctx, *fp, fp->dst->data);
      });
    }
  }
  libyuv::MaskCpuFlags(-1);
  if (c.kind == Kind::kAlphaFill) {
    Register(group, "memset", bytes, -1, [fp] {
      Turn(*fp);
      std::memset(fp->dst->data, 200, fp->dst_bytes);
    });
  }
  Register(group, "memcpy", bytes, -1, [fp] {
    Turn(*fp);
    std::memcpy(fp->dst->data, fp->ref->data, fp->dst_bytes);
  });
}

void RegisterAll() {
  for (const CaseInfo& c : kCases) {
    for (Size s : kSizes) {
      for (std::size_t offset : kOffsets) RegisterGroup(c, s, offset, false);
    }
  }
  // Where streaming stores are meant to pay off: frames that are not read back soon.
  for (const CaseInfo& c : kCases) {
    if (c.kind == Kind::kUyvyBgra601 || c.kind == Kind::kYuyvToUyvy || c.kind == Kind::kAlphaCopy ||
        c.kind == Kind::kAlphaFill) {
      RegisterGroup(c, kSizes[0], 0, true);
    }
  }
}

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = Rows().find(r.run_name.function_name);
      if (it != Rows().end() && r.iterations > 0 && r.run_type == Run::RT_Iteration) {
        // The fastest repetition: the machine is shared, and interference only adds time.
        const double seconds = r.GetAdjustedRealTime() / 1e3;  // reported in ms
        if (it->second.seconds == 0 || seconds < it->second.seconds) it->second.seconds = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary() {
  std::printf("\n%-36s %-16s %9s %8s %9s %6s\n", "case", "implementation", "ms/frame", "GB/s",
              "vs SSE2", "diff");
  std::string group;
  std::map<std::string, double> best_sse2;
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.impl == "libyuv sse2" || r.impl == "swscale sse2") {
      double& b = best_sse2[r.group];
      if (b == 0 || r.seconds < b) b = r.seconds;
    }
  }
  for (const auto& name : Order()) {
    const Row& r = Rows()[name];
    if (r.seconds <= 0) continue;  // filtered out of this run
    if (r.group != group) {
      group = r.group;
      std::printf("\n");
    }
    const double ms = r.seconds * 1e3;
    const double gbs = r.seconds > 0 ? r.bytes / r.seconds / 1e9 : 0;
    const double peer = best_sse2[r.group];
    char ratio[16] = "";
    if (r.impl.rfind("chromant", 0) == 0 && peer > 0 && r.seconds > 0) {
      std::snprintf(ratio, sizeof ratio, "%.2fx", peer / r.seconds);
    }
    char diff[16] = "";
    if (r.diff >= 0 && r.impl.rfind("chromant", 0) != 0)
      std::snprintf(diff, sizeof diff, "%d", r.diff);
    std::printf("%-36s %-16s %9.3f %8.2f %9s %6s\n", r.group.c_str(), r.impl.c_str(), ms, gbs,
                ratio, diff);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
