// Horizontal FIR line kernels on a 1920 x 1080 frame, line by line, beside a plain copy of the
// same bytes and beside libswscale filtering the same frame at the same size with a source
// filter of the same weights.
//
// Arguments: layout (0 UYVY16I, 1 BGR32I) and tap count (3, 7, 15).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "Modules/Scalvor/kernel_selection.h"
#include "Modules/Scalvor/kernels/fir_coefficients.h"
#include "Modules/Scalvor/kernels/fir_line_kernels.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::uint32_t kStrength = 50;  // a half-band low-pass from 7 taps on

// One layout under its two names: code picks the row of the kernel table, peer is the pixel format
// handed to libswscale for the same byte order.
struct FrameFormat {
  imaging::ePixelFormat code;
  AVPixelFormat peer;
  int bytes_per_pixel;
};

// Zero gives UYVY and any other value BGR32, so the argument needs no range check.
FrameFormat FormatOf(std::int64_t arg) {
  return arg == 0 ? FrameFormat{imaging::kUYVY16I, AV_PIX_FMT_UYVY422, 2}
                  : FrameFormat{imaging::kBGR32I, AV_PIX_FMT_BGRA, 4};
}

struct AlignedFree {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using Frame = std::unique_ptr<std::uint8_t, AlignedFree>;

Frame RandomFrame(std::size_t bytes) {
  // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
  // up: 100 bytes become 163 / 64 * 64 = 128. The memory belongs to the malloc family, which is
  // why the deleter calls free.
  Frame frame(static_cast<std::uint8_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64)));
  // The seed is fixed, so two frames of equal size start with identical bytes. Runs are
  // repeatable, and a destination that was not written still equals its source.
  std::mt19937 rng(1);
  for (std::size_t i = 0; i < bytes; ++i) frame.get()[i] = static_cast<std::uint8_t>(rng());
  return frame;
}

// Shared body of both kernel benchmarks. They differ in the table passed in, so a gap between
// their times comes from the kernels alone.
void RunKernelFrame(benchmark::State& state, const scalvor::FirLineKernelArray& table) {
  const FrameFormat format = FormatOf(state.range(0));
  const int taps = static_cast<int>(state.range(1));
  const int line_bytes = kWidth * format.bytes_per_pixel;
  const std::size_t frame_bytes = static_cast<std::size_t>(line_bytes) * kHeight;
  const Frame src = RandomFrame(frame_bytes);
  const Frame dst = RandomFrame(frame_bytes);
  // The table is flat, with seven tap variants for each format. The variant lookup is dereferenced
  // unchecked, so the tap count has to be one it knows; FrameArgs supplies 3, 7 and 15.
  const scalvor::FirLineKernel kernel =
      table[7 * scalvor::KernelIndexOfFormat(format.code) + *scalvor::TapVariantOfCount(taps)];
  const scalvor::FirCoefficientRecord* record =
      scalvor::SelectFilterCoefficients(static_cast<std::uint32_t>(taps), kStrength);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * line_bytes;
      kernel(src.get() + offset, dst.get() + offset, 0, line_bytes, line_bytes, record, 0, 0);
    }
    // Makes the compiler treat the written frame as observed, so the stores of an iteration can't
    // be dropped.
    benchmark::ClobberMemory();
  }
  // Counts a frame once, not once for the read and once for the write: 1920 * 2 * 1080 = 4147200
  // bytes per iteration for UYVY. The copy and the peer count the same way, so their rates compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
}

void BM_FirKernelFrame(benchmark::State& state) {
  RunKernelFrame(state, scalvor::FirLineKernelTable);
}

void BM_FirKernelFramePortable(benchmark::State& state) {
  RunKernelFrame(state, scalvor::FirLineKernelTableScalar);
}

void BM_MemcpyFrame(benchmark::State& state) {
  const FrameFormat format = FormatOf(state.range(0));
  const std::size_t frame_bytes =
      static_cast<std::size_t>(kWidth) * format.bytes_per_pixel * kHeight;
  const Frame src = RandomFrame(frame_bytes);
  const Frame dst = RandomFrame(frame_bytes);
  for (auto _ : state) {
    std::memcpy(dst.get(), src.get(), frame_bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
}

// The peer: a same-size context whose horizontal source filter holds the kernel's weights.
void BM_SwscaleFilteredFrame(benchmark::State& state) {
  const FrameFormat format = FormatOf(state.range(0));
  const int taps = static_cast<int>(state.range(1));
  const int line_bytes = kWidth * format.bytes_per_pixel;
  const std::size_t frame_bytes = static_cast<std::size_t>(line_bytes) * kHeight;
  const Frame src = RandomFrame(frame_bytes);
  const Frame dst = RandomFrame(frame_bytes);
  const scalvor::FirCoefficientRecord* record =
      scalvor::SelectFilterCoefficients(static_cast<std::uint32_t>(taps), kStrength);

  SwsVector* luma = sws_allocVec(taps);
  SwsVector* chroma = sws_allocVec(taps);
  for (int i = 0; i < taps; ++i) {
    // Luma and chroma get the same weights, taken from the first lane of each coefficient vector
    // and divided by 512 to turn the integers into the fractions libswscale expects.
    luma->coeff[i] = chroma->coeff[i] = record->vectors[i].lanes[0] / 512.0;
  }
  // Vertically the identity, so only the horizontal pass filters.
  SwsVector* luma_v = sws_allocVec(1);
  SwsVector* chroma_v = sws_allocVec(1);
  luma_v->coeff[0] = chroma_v->coeff[0] = 1.0;
  SwsFilter filter{};
  filter.lumH = luma;
  filter.lumV = luma_v;
  filter.chrH = chroma;
  filter.chrV = chroma_v;
  SwsContext* context = sws_getContext(kWidth, kHeight, format.peer, kWidth, kHeight, format.peer,
                                       SWS_POINT, &filter, nullptr, nullptr);
  if (context == nullptr) {
    state.SkipWithError("libswscale refused the context");
  } else {
    // Both formats are packed, so the first plane holds everything and the other pointers and
    // strides stay empty.
    const std::uint8_t* src_planes[4] = {src.get(), nullptr, nullptr, nullptr};
    std::uint8_t* dst_planes[4] = {dst.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {line_bytes, 0, 0, 0};
    for (auto _ : state) {
      sws_scale(context, src_planes, strides, 0, kHeight, dst_planes, strides);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame_bytes));
    // A peer that quietly took an unfiltered copy path would make the comparison meaningless.
    if (std::memcmp(src.get(), dst.get(), frame_bytes) == 0) state.SkipWithError("peer copied");
    sws_freeContext(context);
  }
  // SwsFilter merely points at the vectors, so they are freed here one by one, whether or not a
  // context was created.
  sws_freeVec(luma);
  sws_freeVec(chroma);
  sws_freeVec(luma_v);
  sws_freeVec(chroma_v);
}

void FrameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bgr32", "taps"});
  // These values are what FormatOf reads: 0 is shown as bgr32:0 and means UYVY. With three tap
  // counts each benchmark gets six cases.
  for (int format : {0, 1}) {
    for (int taps : {3, 7, 15}) b->Args({format, taps});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FirKernelFrame)->Apply(FrameArgs);
BENCHMARK(BM_FirKernelFramePortable)->Apply(FrameArgs);
BENCHMARK(BM_SwscaleFilteredFrame)->Apply(FrameArgs);
// A copy does not depend on the tap count, so it takes the layout alone.
BENCHMARK(BM_MemcpyFrame)->ArgNames({"bgr32"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
