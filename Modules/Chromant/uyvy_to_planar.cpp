/*
 * Splits packed U Y V Y lines into a luma plane and an interleaved chroma plane, or widens them to
 * V U Y A pixels. Each conversion screens the descriptor, tests the destination's alignment and
 * lets ChooseKernel and Dispatch pick a kernel. The kernel's Run loads pointers and skips into a
 * line object and hands that to WalkPairLines. The object is the only moving state: Pair and Block
 * advance its pointers, and EndLine carries them to the next line.
 */
#include "Modules/Chromant/uyvy_to_planar.h"

#include <type_traits>

#include "Modules/Chromant/pixel_422.h"

namespace chromant {
namespace {

template <bool kMatrix>
struct PlanarLine {
  static constexpr std::uint32_t kBlockPixels = 16;
  static constexpr std::uint32_t kThreshold = 16;

  const std::uint8_t* src;
  std::uint8_t* luma;
  // Bytes from a luma sample to its chroma. Only luma is advanced; the chroma address follows
  // because both planes use one byte per pixel and the same skip.
  std::int64_t chroma_offset;
  std::int32_t src_skip;
  std::int32_t dst_skip;
  std::conditional_t<kMatrix, MatrixChange, NoMatrix> matrix;

  std::uint8_t* Chroma() const { return Step(luma, chroma_offset); }
  std::uint32_t LeadingPairs() const {
    // A pair writes two luma bytes, so 6 past a boundary needs (16 - 6) / 2 = 5 pairs. An odd
    // start never gets there: 5 pairs from 5 end at 15, and DstAligned then answers false.
    const std::uint32_t m = Misalignment16(luma);
    return m == 0 ? 0 : (16 - m) / 2;
  }
  bool DstAligned() const { return IsAligned16(luma) && IsAligned16(Chroma()); }

  void Pair() {
    Pair422 q = ReadPair<Layout422::kUyvy>(src);
    if constexpr (kMatrix) q = ChangeMatrix(q, matrix);
    std::uint8_t* c = Chroma();
    luma[0] = static_cast<std::uint8_t>(q.y0);
    luma[1] = static_cast<std::uint8_t>(q.y1);
    c[0] = static_cast<std::uint8_t>(q.u);
    c[1] = static_cast<std::uint8_t>(q.v);
    src += 4;
    luma += 2;
  }

  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    __m128i a = Load16(src);
    __m128i b = Load16(src + 16);
    if constexpr (kMatrix) ChangeMatrix(a, b, matrix);
    const __m128i low_byte = _mm_set1_epi16(0x00FF);
    // In each little-endian word the luma is the high byte and U or V the low one. Shifted or
    // masked words are at most 255, so the packing never saturates.
    Put16<kStore>(luma, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    Put16<kStore>(Chroma(),
                  _mm_packus_epi16(_mm_and_si128(a, low_byte), _mm_and_si128(b, low_byte)));
    src += 32;
    // This moves Chroma() as well, so both stores must come before it.
    luma += 16;
  }

  void EndLine(std::uint32_t width) {
    // Pairs leave the last pixel of an odd width over; its 2 source bytes and 1 luma byte are
    // stepped across, not converted.
    const std::uint32_t odd = width & 1;
    src = Step(src + 2 * odd, src_skip);
    luma = Step(luma + odd, dst_skip);
  }
};

template <bool kMatrix>
struct PlanarKernel {
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d) {
      const auto matrix = [&] {
        if constexpr (kMatrix) {
          return MatrixChange(d);
        } else {
          return NoMatrix{};
        }
      }();
      PlanarLine<kMatrix> f{d.pSrc,         d.pDst,         DstChromaOffset(d),
                            d.lSrcLineSkip, d.lDstLineSkip, matrix};
      Prefetch(d.pSrc);
      WalkPairLines<kWalk, kStream>(f, d.ulSrcLines, d.ulDstWidth);
    }
  };
};

struct VuyaLine {
  static constexpr std::uint32_t kBlockPixels = 8;
  static constexpr std::uint32_t kThreshold = 16;

  const std::uint8_t* src;
  std::uint8_t* dst;
  std::int32_t src_skip;
  std::int32_t dst_skip;
  std::uint8_t alpha;

  std::uint32_t LeadingPairs() const {
    // A pair is 8 bytes here, so only a start 8 past a boundary can be brought onto one, by a
    // single pair.
    const std::uint32_t m = Misalignment16(dst);
    return m == 0 ? 0 : (16 - m) / 8;
  }
  bool DstAligned() const { return IsAligned16(dst); }

  void Pair() {
    const std::uint8_t out[8] = {src[2], src[0], src[1], alpha, src[2], src[0], src[3], alpha};
    std::memcpy(dst, out, 8);
    src += 4;
    dst += 8;
  }

  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    const __m128i x = Load16(src);
    // Per pair the word V | U << 8, then the same word for both of its pixels.
    const __m128i byte0 = _mm_set1_epi32(0xFF);
    __m128i vu = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(x, 16), byte0),
                              _mm_slli_epi32(_mm_and_si128(x, byte0), 8));
    vu = _mm_or_si128(vu, _mm_slli_epi32(vu, 16));
    const __m128i ya = _mm_or_si128(_mm_srli_epi16(x, 8), _mm_set1_epi16(alpha << 8));
    // U Y V Y of 10 20 30 40 gives the words (30, 10) twice and (20, A), (40, A), which interleave
    // to 30 10 20 A 30 10 40 A.
    Put16<kStore>(dst, _mm_unpacklo_epi16(vu, ya));
    Put16<kStore>(dst + 16, _mm_unpackhi_epi16(vu, ya));
    src += 16;
    dst += 32;
  }

  void EndLine(std::uint32_t width) {
    const std::uint32_t odd = width & 1;
    src = Step(src + 2 * odd, src_skip);
    dst = Step(dst + 4 * odd, dst_skip);
  }
};

struct VuyaKernel {
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d) {
      // Alpha keeps its low 8 bits and does not saturate: 300 becomes 44.
      VuyaLine f{d.pSrc, d.pDst, d.lSrcLineSkip, d.lDstLineSkip,
                 static_cast<std::uint8_t>(d.ulConstantAlpha & 0xFF)};
      Prefetch(d.pSrc);
      WalkPairLines<kWalk, kStream>(f, d.ulSrcLines, d.ulDstWidth);
    }
  };
};

}  // namespace

HResult ConvertUyvyToPlanar(const TranscodeDescriptor& d, const Override& forced) {
  // The order decides the result: scaling is refused even for an empty picture, and an empty
  // picture succeeds even with null pointers.
  if (AsksForScaling(d)) return imaging::kENotImpl;
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
  // The width must be whole 16-pixel blocks because the aligned walk converts nothing smaller; a
  // width of 40 fails.
  const bool aligned = IsAligned16(d.pDst) && Multiple(d.lDstStride, 16) &&
                       Multiple(d.ulDstWidth, 16u) && Multiple(d.lDstLineSkip, 16);
  KernelOverride k = ChooseKernel(aligned, d, forced);
  if (d.ulSrcStandardDefinition == d.ulDstStandardDefinition) {
    // The same-matrix path only moves samples and always stores the ordinary way.
    if (!forced) k.streaming = false;
    Dispatch<PlanarKernel<false>::template K>(k, d);
  } else {
    Dispatch<PlanarKernel<true>::template K>(k, d);
  }
  return imaging::kSOk;
}

HResult ConvertUyvyToVuya(const TranscodeDescriptor& d, const Override& forced) {
  if (AsksForScaling(d)) return imaging::kENotImpl;
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
  // Eight pixels fill 32 bytes, hence the different stride and width units. The
  // standard-definition flags are not consulted, as samples are only rearranged.
  const bool aligned = IsAligned16(d.pDst) && Multiple(d.lDstStride, 32) &&
                       Multiple(d.ulDstWidth, 8u) && Multiple(d.lDstLineSkip, 16);
  Dispatch<VuyaKernel::template K>(ChooseKernel(aligned, d, forced), d);
  return imaging::kSOk;
}

}  // namespace chromant

using chromant::TranscodeDescriptor;

std::int32_t ZEBK_SSE2_UYVY16I_Y8PUV8I_EX(const TranscodeDescriptor* d) {
  return chromant::GuardedExport(
      d, [](const TranscodeDescriptor& desc) { return chromant::ConvertUyvyToPlanar(desc); });
}

std::int32_t ZEBK_SSE2_UYVY16I_V8U8Y8A8I_EX(const TranscodeDescriptor* d) {
  return chromant::GuardedExport(
      d, [](const TranscodeDescriptor& desc) { return chromant::ConvertUyvyToVuya(desc); });
}
