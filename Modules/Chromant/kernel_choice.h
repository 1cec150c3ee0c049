// Kernel choice shared by the exports: the class and scale mode of the table-dispatched
// converters, the line plan of the scaled kernels, and the guard every export runs under.

#ifndef MODULES_CHROMANT_KERNEL_CHOICE_H_
#define MODULES_CHROMANT_KERNEL_CHOICE_H_

#include <cstdint>
#include <optional>

#include "Modules/Chromant/kernel_common.h"
#include "Modules/Chromant/transcode_descriptor.h"
#include "Modules/Shared/image_types.h"

namespace chromant {

using imaging::HResult;

struct KernelClass {
  std::uint16_t kernel_class;  // 0 aligned, 1 aligned streaming, 2 general, 3 general streaming
  std::uint16_t mode;          // scale mode 1..4, else 0
};

KernelClass ClassifyKernel(const TranscodeDescriptor& d);

struct ScaledLinePlan {
  const std::uint8_t* first_source_line;
  const std::uint8_t* second_source_line;
  std::uint8_t* destination;
  const std::uint8_t* first_source_alpha_line;
  const std::uint8_t* second_source_alpha_line;
  std::uint8_t* destination_alpha;
  std::int64_t source_advance;
  std::int64_t destination_skip;
  std::int64_t source_alpha_advance;
  std::int64_t destination_alpha_skip;
  std::uint32_t line_count;
};

void PlanScaledLines(const TranscodeDescriptor& d, ScaledLinePlan& plan);

// Lets tests run one particular kernel of an export instead of the one the descriptor picks.
struct KernelOverride {
  Walk walk;
  bool streaming;
  // A family with wider blocks uses none wider than this (and than the processor's).
  int widest_bits = 512;
};
using Override = std::optional<KernelOverride>;

// The choice of the four kernels of most exports: the aligned kernel when the export's own
// tests hold, the streaming twin when the descriptor asks for it.
inline KernelOverride ChooseKernel(bool aligned, const TranscodeDescriptor& d,
                                   const Override& forced) {
  if (forced) return *forced;
  return {aligned ? Walk::kAligned : Walk::kGeneral, d.bStreamingStores != 0};
}

// Scale modes 1..4 describe rectangles of different sizes. A converter without scaling kernels
// cannot honour them: converting at equal size would write lines the destination does not have.
inline bool AsksForScaling(const TranscodeDescriptor& d) {
  return d.ulScaleMode >= 1 && d.ulScaleMode <= 4;
}

// Calls one of four kernel instances chosen at run time.
template <template <Walk, bool> class K, typename... Args>
void Dispatch(const KernelOverride& k, Args&&... args) {
  switch (k.walk) {
    case Walk::kAligned:
      k.streaming ? K<Walk::kAligned, true>::Run(args...) : K<Walk::kAligned, false>::Run(args...);
      break;
    case Walk::kGeneral:
      k.streaming ? K<Walk::kGeneral, true>::Run(args...) : K<Walk::kGeneral, false>::Run(args...);
      break;
    case Walk::kScalar:
      K<Walk::kScalar, false>::Run(args...);
      break;
  }
  // Non-temporal stores are weakly ordered: fence them so that a caller handing the image to
  // another thread through an ordinary release store cannot publish it before its bytes.
  if (k.streaming) _mm_sfence();
}

// Every export runs its work under this guard: a missing descriptor or a missing plane of a
// non-empty image is refused, and nothing that escapes reaches the caller.
template <typename Work>
HResult GuardedExport(const TranscodeDescriptor* d, Work&& work) noexcept {
  try {
    if (d == nullptr) return imaging::kEPointer;
    return work(*d);
  } catch (...) {
    return imaging::kEUnexpected;
  }
}

inline bool IsEmpty(const TranscodeDescriptor& d) { return d.ulSrcLines == 0 || d.ulDstWidth == 0; }

// A plain copy of ulSrcLines lines of `copy_bytes` with ordinary stores, each pointer then
// moving on by `walk_bytes` and its skip. The C library's copy writes the same bytes as the
// block kernels and is the fastest the processor offers, since it may use wider stores.
inline void CopyLinesOrdinary(const TranscodeDescriptor& d, std::size_t copy_bytes,
                              std::size_t walk_bytes) {
  if (copy_bytes == walk_bytes && d.lSrcLineSkip == 0 && d.lDstLineSkip == 0) {
    // Lines that follow one another without a gap are one run of bytes.
    std::memcpy(d.pDst, d.pSrc, copy_bytes * d.ulSrcLines);
    return;
  }
  const std::uint8_t* src = d.pSrc;
  std::uint8_t* dst = d.pDst;
  for (std::uint32_t line = 0; line < d.ulSrcLines; ++line) {
    std::memcpy(dst, src, copy_bytes);
    src = Step(src + walk_bytes, d.lSrcLineSkip);
    dst = Step(dst + walk_bytes, d.lDstLineSkip);
  }
}

// Bytes from the first luma byte of a Y8PUV8I destination to its chroma plane, which lies below
// the luma lines of the whole frame. A destination that is one field covers every second line
// of its frame, whose luma plane therefore holds twice the field's lines; placing the chroma
// plane after the field's own lines would put it inside the frame's luma.
inline std::int64_t DstChromaOffset(const TranscodeDescriptor& d) {
  return static_cast<std::int64_t>(d.lDstStride) * d.ulDstLines * (d.bDstField != 0 ? 2 : 1);
}

// The same for a Y8PUV8I source read at equal size, so that a field read back finds its chroma
// where a field written put it. A reduction's source is never one field: with the field flag it
// is a whole frame of two interleaved fields whose record counts the frame's lines, and its
// chroma plane lies one stride times those lines from the first luma byte
// (ReducedSrcChromaOffset); doubling that would read past the frame.
inline std::int64_t SrcChromaOffset(const TranscodeDescriptor& d) {
  return static_cast<std::int64_t>(d.lSrcStride) * d.ulSrcLines * (d.bSrcField != 0 ? 2 : 1);
}

inline std::int64_t ReducedSrcChromaOffset(const TranscodeDescriptor& d) {
  return static_cast<std::int64_t>(d.lSrcStride) * d.ulSrcLines;
}

// Whether the source a reduction's record declares holds every pixel and line the reduction by
// `factor` reads: factor times the destination's width, and the source line of its last output
// line (for a source of two fields, the odd output lines come from the line after each even
// one's).
inline bool SourceHoldsReduction(const TranscodeDescriptor& d, std::uint32_t factor) {
  if (std::uint64_t{d.ulSrcWidth} < std::uint64_t{factor} * d.ulDstWidth) return false;
  if (d.ulDstLines == 0) return true;
  const std::uint64_t last = d.ulDstLines - 1;
  const std::uint64_t line =
      d.bSrcField != 0 && (last & 1) != 0 ? factor * (last - 1) + 1 : std::uint64_t{factor} * last;
  return line < d.ulSrcLines;
}

// Walks the source lines of a 2:1 or 4:1 reduction: `line(start)` converts one output line from
// the source line beginning at `start`. Even output lines come from the plan's first line
// pointer and odd ones from its second, each moving on by whole strides after its line: the
// plan's advance also holds the descriptor's line skip, which would shift a decimating walk by
// that skip every second line.
template <class Line>
void WalkReducedLines(const TranscodeDescriptor& d, Line&& line) {
  ScaledLinePlan plan{};
  PlanScaledLines(d, plan);
  const std::int64_t advance = plan.source_advance - d.lSrcLineSkip;
  const std::uint8_t* lines[2] = {plan.first_source_line, plan.second_source_line};
  for (std::uint32_t k = 0; k < plan.line_count; ++k) {
    const std::uint8_t*& start = lines[k & 1];
    line(start);
    start = Step(start, advance);
  }
}

}  // namespace chromant

#endif  // MODULES_CHROMANT_KERNEL_CHOICE_H_
