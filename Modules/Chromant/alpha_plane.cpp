/*
 * Copies or fills a plane of 8-bit alpha line by line, with the way each line is walked fixed at
 * compile time. The exports pass their descriptor through GuardedExport to CopyPlane or FillPlane,
 * which test for scaling, then emptiness, then null pointers. Unforced calls without streaming
 * stores can take a short path; the rest go through ChooseKernel and Dispatch to RunPlane. The
 * alpha extractions swap in the source alpha fields and then run the same copy.
 */
#include "Modules/Chromant/alpha_plane.h"

#include <cstring>

namespace chromant {
namespace {

// Per line: bytes one by one (or one short fill) up to a 16-byte destination boundary, 32-byte
// blocks, then the rest. Aligned kernels do blocks only.
template <bool kFill, Walk kWalk, bool kStream>
void RunPlane(const TranscodeDescriptor& d) {
  constexpr Store kBlockStore = kStream ? Store::kStreaming : Store::kOrdinary;
  const std::uint8_t* src = d.pSrc;
  std::uint8_t* dst = d.pDst;
  const std::uint32_t width = d.ulDstWidth;
  const auto value = static_cast<std::uint8_t>(d.ulConstantAlpha & 0xFF);
  const __m128i fill = _mm_set1_epi8(static_cast<char>(value));
  // Both lambdas advance the captured src and dst, so the pieces of a line follow on from each
  // other and the skips below count from the line's end.
  const auto bytes = [&](std::uint32_t n) {
    if constexpr (kFill) {
      std::memset(dst, value, n);
    } else {
      std::memcpy(dst, src, n);
      src += n;
    }
    dst += n;
  };
  const auto blocks = [&]<Store kStore>(std::uint32_t n) {
    if constexpr (kStore == Store::kOrdinary) {
      // With ordinary stores the C library's fill and copy write the same bytes and are the
      // fastest way the processor offers (string stores avoid reading the lines first).
      bytes(32 * n);
      return;
    }
    for (; n > 0; --n) {
      if constexpr (kFill) {
        Put16<kStore>(dst, fill);
        Put16<kStore>(dst + 16, fill);
      } else {
        Put16<kStore>(dst, Load16(src));
        Put16<kStore>(dst + 16, Load16(src + 16));
        src += 32;
      }
      dst += 32;
    }
  };
  if constexpr (!kFill) Prefetch(src);
  for (std::uint32_t line = 0; line < d.ulSrcLines; ++line) {
    if constexpr (kWalk == Walk::kAligned) {
      // Whole blocks only, so the width must be a multiple of 32, as AlignedForPlane tests; a
      // remainder would stay unwritten.
      blocks.template operator()<kBlockStore>(width / 32);
    } else if constexpr (kWalk == Walk::kScalar) {
      bytes(width);
    } else {
      // For width 100 and dst 4 bytes past a boundary, head is 12, n is 88 / 32 = 2 and the tail
      // is 24.
      const std::uint32_t m = Misalignment16(dst);
      std::uint32_t head = m == 0 ? 0 : 16 - m;
      // A line under 16 bytes goes entirely into the head, which leaves n and the tail at zero.
      if (width < 16 || head > width) head = width;
      bytes(head);
      const std::uint32_t n = (width - head) / 32;
      blocks.template operator()<kBlockStore>(n);
      bytes(width - head - 32 * n);
    }
    if constexpr (!kFill) src = Step(src, d.lSrcLineSkip);
    dst = Step(dst, d.lDstLineSkip);
  }
}

template <bool kFill>
struct PlaneKernel {
  // A function template cannot be a template template argument, so this struct carries RunPlane
  // with kFill already bound.
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d) { RunPlane<kFill, kWalk, kStream>(d); }
  };
};

bool AlignedForPlane(const TranscodeDescriptor& d) {
  return IsAligned16(d.pDst) && Multiple(d.lDstStride, 32) && Multiple(d.ulDstWidth, 32u) &&
         Multiple(d.lDstLineSkip, 16);
}

}  // namespace

HResult CopyPlane(const TranscodeDescriptor& d, const Override& forced) {
  if (AsksForScaling(d)) return imaging::kENotImpl;
  // Tested before the pointers, so an empty call succeeds even when they are null.
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
  if (!forced && d.bStreamingStores == 0) {
    CopyLinesOrdinary(d, d.ulDstWidth, d.ulDstWidth);
    return imaging::kSOk;
  }
  Dispatch<PlaneKernel<false>::template K>(ChooseKernel(AlignedForPlane(d), d, forced), d);
  return imaging::kSOk;
}

HResult FillPlane(const TranscodeDescriptor& d, const Override& forced) {
  if (AsksForScaling(d)) return imaging::kENotImpl;
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pDst == nullptr) return imaging::kEPointer;
  // A single memset fits only when no gap lies between lines, because gap bytes must stay
  // untouched.
  if (!forced && d.bStreamingStores == 0 && d.lDstLineSkip == 0) {
    std::memset(d.pDst, static_cast<int>(d.ulConstantAlpha & 0xFF),
                static_cast<std::size_t>(d.ulDstWidth) * d.ulSrcLines);
    return imaging::kSOk;
  }
  Dispatch<PlaneKernel<true>::template K>(ChooseKernel(AlignedForPlane(d), d, forced), d);
  return imaging::kSOk;
}

// Changes a copy, so the caller's descriptor keeps its colour source. A null pSrcAlpha becomes a
// null pSrc, which CopyPlane answers with kEPointer unless an earlier test returns first.
TranscodeDescriptor SourceAlphaView(const TranscodeDescriptor& d) {
  TranscodeDescriptor view = d;
  view.pSrc = d.pSrcAlpha;
  view.lSrcStride = d.lSrcAlphaStride;
  view.lSrcLineSkip = d.lSrcAlphaLineSkip;
  return view;
}

}  // namespace chromant

using chromant::TranscodeDescriptor;

std::int32_t ZEBK_SSE2_A8P_A8P_EX(const TranscodeDescriptor* d) {
  return chromant::GuardedExport(
      d, [](const TranscodeDescriptor& desc) { return chromant::CopyPlane(desc); });
}

std::int32_t ZEBK_SSE2_A8C_A8P_EX(const TranscodeDescriptor* d) {
  return chromant::GuardedExport(
      d, [](const TranscodeDescriptor& desc) { return chromant::FillPlane(desc); });
}

// The alpha-plane extractions: the colour plane of the source is not read, only its alpha
// plane is copied into the destination A8P image.
namespace {

std::int32_t ExtractSourceAlpha(const TranscodeDescriptor* d) {
  return chromant::GuardedExport(d, [](const TranscodeDescriptor& desc) {
    return chromant::CopyPlane(chromant::SourceAlphaView(desc));
  });
}

}  // namespace

std::int32_t ZEBK_SSE2_UYVY16IA8P_A8P_EX(const TranscodeDescriptor* d) {
  return ExtractSourceAlpha(d);
}
std::int32_t ZEBK_SSE2_YUYV16IA8P_A8P_EX(const TranscodeDescriptor* d) {
  return ExtractSourceAlpha(d);
}
std::int32_t ZEBK_SSE2_BGR24IA8P_A8P_EX(const TranscodeDescriptor* d) {
  return ExtractSourceAlpha(d);
}
