/*
 * Converts between interleaved 4:2:2 layouts, optionally changing the colour matrix on the way.
 * Each exported function names a layout pair and goes through GuardedExport to Convert422, which
 * rejects or settles the simple cases, picks a kernel and dispatches it. The kernel builds one
 * Repack walker, whose source and destination pointers WalkPairLines moves through the image by
 * pairs, blocks and line ends. Layouts and matrix use are template arguments, so the inner loops
 * do not test them.
 */
#include "Modules/Chromant/repack_422.h"

#include <type_traits>

namespace chromant {
namespace {

template <Layout422 kFrom, Layout422 kTo, bool kMatrix>
struct Repack {
  // A block is 16 pixels of two bytes each, hence 32 bytes or two registers.
  static constexpr std::uint32_t kBlockPixels = 16;
  static constexpr std::uint32_t kThreshold = 16;
  static constexpr bool kCopy = kFrom == kTo && !kMatrix;

  const std::uint8_t* src;
  std::uint8_t* dst;
  std::int32_t src_skip;
  std::int32_t dst_skip;
  std::conditional_t<kMatrix, MatrixChange, NoMatrix> matrix;
  // Read only by the copying form of Pair; converted pairs use ordinary stores even in a streaming
  // kernel.
  bool stream_pairs;

  // With dst 8 bytes past a boundary this gives (16 - 8) / 4 = 2 pairs. At 6 bytes past it also
  // gives 2, which ends at 14; DstAligned then fails and the walk uses unaligned stores.
  std::uint32_t LeadingPairs() const {
    const std::uint32_t m = Misalignment16(dst);
    return m == 0 ? 0 : (16 - m) / 4;
  }
  bool DstAligned() const { return IsAligned16(dst); }

  void Pair() {
    if constexpr (kCopy) {
      std::int32_t word;
      std::memcpy(&word, src, 4);
      if (stream_pairs) {
        _mm_stream_si32(reinterpret_cast<int*>(dst), word);
      } else {
        std::memcpy(dst, &word, 4);
      }
    } else {
      Pair422 q = ReadPair<kFrom>(src);
      if constexpr (kMatrix) q = ChangeMatrix(q, matrix);
      PairBytes<kTo>(q, dst);
    }
    src += 4;
    dst += 4;
  }

  // Both registers are loaded before either store, so a block converted in place still reads its
  // original bytes. The matrix change needs U Y V Y order, so it sits between the two reorderings.
  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    __m128i a = Load16(src);
    __m128i b = Load16(src + 16);
    if constexpr (!kCopy) {
      a = ReorderUyvy<kFrom>(a);
      b = ReorderUyvy<kFrom>(b);
      if constexpr (kMatrix) ChangeMatrix(a, b, matrix);
      a = ReorderUyvy<kTo>(a);
      b = ReorderUyvy<kTo>(b);
    }
    Put16<kStore>(dst, a);
    Put16<kStore>(dst + 16, b);
    src += 32;
    dst += 32;
  }

  // The skips count from the end of a line, not its start. At width 5 two pairs have moved the
  // pointers 8 bytes and odd adds 2, making the full 10 before the skip.
  void EndLine(std::uint32_t width) {
    // An unpaired last pixel is left alone, but the next line still starts in its place.
    const std::uint32_t odd = (width & 1) * 2;
    src = Step(src + odd, src_skip);
    dst = Step(dst + odd, dst_skip);
  }
};

template <Layout422 kFrom, Layout422 kTo, bool kMatrix>
struct Repack422Kernel {
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d) {
      // Built once per call, as setting up the coefficients for each line would repeat the same
      // work.
      const auto matrix = [&] {
        if constexpr (kMatrix) {
          return MatrixChange(d);
        } else {
          return NoMatrix{};
        }
      }();
      // The initialisers follow the field order of Repack. The scalar walk never streams its
      // pairs.
      Repack<kFrom, kTo, kMatrix> f{d.pSrc,         d.pDst, d.lSrcLineSkip,
                                    d.lDstLineSkip, matrix, kStream && kWalk != Walk::kScalar};
      Prefetch(d.pSrc);
      WalkPairLines<kWalk, kStream>(f, d.ulSrcLines, d.ulDstWidth);
    }
  };
};

// Turns the run-time flag into a template argument, instantiating kernels both with and without
// the matrix.
template <Layout422 kFrom, Layout422 kTo>
void RunPair(bool matrix, const KernelOverride& k, const TranscodeDescriptor& d) {
  if (matrix) {
    Dispatch<Repack422Kernel<kFrom, kTo, true>::template K>(k, d);
  } else {
    Dispatch<Repack422Kernel<kFrom, kTo, false>::template K>(k, d);
  }
}

// Aligned kernels have no head or tail and their stores require 16-byte alignment, so width and
// destination must both fit. At width 48 a line takes 96 bytes; a skip of 32 starts the next at
// 128, again on a boundary. The source is loaded unaligned, so the UVYY cases can leave it
// untested.
bool Aligned422Repack(Layout422 from, Layout422 to, const TranscodeDescriptor& d) {
  // Lines start on 16-byte boundaries only if the skip keeps them there, so it is tested too.
  const bool destination =
      IsAligned16(d.pDst) && Multiple(d.ulDstWidth, 16u) && Multiple(d.lDstLineSkip, 16);
  if (from == Layout422::kUvyy || to == Layout422::kUvyy) {
    return destination && Multiple(d.lDstStride, 16);
  }
  // The value 16 applies only with a matrix change, because without one Convert422 has already
  // exchanged these two layouts.
  const std::int32_t n = (from == Layout422::kYuyv && to == Layout422::kUyvy) ? 16 : 32;
  return destination && Multiple(d.lDstStride, n) && IsAligned16(d.pSrc) &&
         Multiple(d.lSrcStride, n) && Multiple(d.ulSrcWidth, 16u);
}

}  // namespace

HResult Convert422(Layout422 from, Layout422 to, const TranscodeDescriptor& d,
                   const Override& forced) {
  // The order matters: an empty image succeeds even with null pointers, and a scaling request is
  // refused even when empty.
  if (AsksForScaling(d)) return imaging::kENotImpl;
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
  using L = Layout422;
  const bool matrix = d.ulSrcStandardDefinition != d.ulDstStandardDefinition;
  if (!matrix) {
    // A copy serves YUYV to YUYV and the byte-pair swap is its own inverse, so those two calls
    // go to the UYVY kernels, which make their own choice.
    if (from == to) from = to = L::kUyvy;
    if (from == L::kYuyv && to == L::kUyvy) from = L::kUyvy, to = L::kYuyv;
  }
  // At width 5 the arguments are 8 bytes for the two whole pairs and 10 for the full line. A
  // forced kernel or a streaming request goes on to the kernels instead.
  if (!matrix && from == to && !forced && d.bStreamingStores == 0) {
    // An unpaired last pixel is left alone, but the next line still starts in its place.
    CopyLinesOrdinary(d, 4 * static_cast<std::size_t>(d.ulDstWidth / 2), 2 * d.ulDstWidth);
    return imaging::kSOk;
  }
  // Must follow the remapping above, so that the alignment test judges the layouts that will
  // really run.
  const KernelOverride k = ChooseKernel(Aligned422Repack(from, to, d), d, forced);
  if (from == L::kUyvy && to == L::kUyvy) {
    RunPair<L::kUyvy, L::kUyvy>(matrix, k, d);
  } else if (from == L::kUyvy && to == L::kYuyv) {
    RunPair<L::kUyvy, L::kYuyv>(matrix, k, d);
  } else if (from == L::kUvyy && to == L::kUyvy) {
    RunPair<L::kUvyy, L::kUyvy>(matrix, k, d);
  } else if (from == L::kUyvy && to == L::kUvyy) {
    RunPair<L::kUyvy, L::kUvyy>(matrix, k, d);
  } else if (matrix && from == L::kYuyv && to == L::kYuyv) {
    Dispatch<Repack422Kernel<L::kYuyv, L::kYuyv, true>::template K>(k, d);
  } else if (matrix && from == L::kYuyv && to == L::kUyvy) {
    Dispatch<Repack422Kernel<L::kYuyv, L::kUyvy, true>::template K>(k, d);
  } else {
    // Reached by pairs with no kernel, such as UVYY to YUYV, before any pixel is written.
    return imaging::kENotImpl;
  }
  return imaging::kSOk;
}

}  // namespace chromant

using chromant::Convert422;
using chromant::GuardedExport;
using chromant::Layout422;
using chromant::TranscodeDescriptor;

namespace {

// Passes no override, leaving Convert422 to its default for that argument.
std::int32_t Export422(const TranscodeDescriptor* d, Layout422 from, Layout422 to) {
  return GuardedExport(d,
                       [&](const TranscodeDescriptor& desc) { return Convert422(from, to, desc); });
}

}  // namespace

std::int32_t ZEBK_SSE2_YUYV16I_YUYV16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kYuyv, Layout422::kYuyv);
}
std::int32_t ZEBK_SSE2_UYVY16I_UYVY16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kUyvy, Layout422::kUyvy);
}
std::int32_t ZEBK_SSE2_YUYV16I_UYVY16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kYuyv, Layout422::kUyvy);
}
std::int32_t ZEBK_SSE2_UYVY16I_YUYV16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kUyvy, Layout422::kYuyv);
}
std::int32_t ZEBK_SSE2_UVYY16I_UYVY16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kUvyy, Layout422::kUyvy);
}
std::int32_t ZEBK_SSE2_UYVY16I_UVYY16I_EX(const TranscodeDescriptor* d) {
  return Export422(d, Layout422::kUyvy, Layout422::kUvyy);
}
