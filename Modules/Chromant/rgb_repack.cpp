/*
 * Rearranges BGR, BGRA and alpha bytes with one line converter, specialised at compile time for
 * each kind. An export hands its descriptor to RepackRgb, which screens the request, picks a
 * kernel and turns the run-time kind into a template argument. Run then either copies whole lines
 * or dispatches to a walk over a RepackLine. The pointers in that object are the running state:
 * Pixel, Block and EndLine must each advance every plane they use, or later pixels land in the
 * wrong place.
 */
#include "Modules/Chromant/rgb_repack.h"

#include "Modules/Chromant/ycbcr_rgb_math.h"

namespace chromant {
namespace {

// Bytes per pixel in the main source plane; a separate alpha plane is not counted. A new 24-bit
// source must be listed here, as the default is 4.
constexpr int SourceBytes(RgbRepack kind) {
  switch (kind) {
    case RgbRepack::kBgr24AlphaToBgr32:
    case RgbRepack::kBgr24ToBgr32:
    case RgbRepack::kBgr24ToBgr24:
      return 3;
    default:
      return 4;
  }
}

// Bytes per pixel in pDst alone, so the kind that also fills pDstAlpha still counts 3.
constexpr int DestinationBytes(RgbRepack kind) {
  switch (kind) {
    case RgbRepack::kBgr32ToBgr32:
    case RgbRepack::kBgr24AlphaToBgr32:
    case RgbRepack::kBgr24ToBgr32:
      return 4;
    case RgbRepack::kBgr32ToAlpha:
      return 1;
    default:
      return 3;
  }
}

// Sixteen pixels a block: 64 or 48 source bytes, 64, 48 or 16 destination bytes.
template <RgbRepack kKind>
struct RepackLine {
  // Sixteen pixels fill whole 16-byte registers at 1, 3 and 4 bytes a pixel, so a block leaves the
  // destination's alignment unchanged.
  static constexpr std::uint32_t kBlockPixels = 16;
  static constexpr std::uint32_t kThreshold = 16;
  static constexpr int kSrcBytes = SourceBytes(kKind);
  static constexpr int kDstBytes = DestinationBytes(kKind);
  static constexpr bool kAlphaIn = kKind == RgbRepack::kBgr24AlphaToBgr32;
  static constexpr bool kAlphaOut = kKind == RgbRepack::kBgr32ToBgr24Alpha;

  const std::uint8_t* src;
  std::uint8_t* dst;
  // These may be null for kinds without an alpha plane; the code touches them only under kAlphaIn
  // or kAlphaOut.
  const std::uint8_t* src_alpha;
  std::uint8_t* dst_alpha;
  // Byte distances from the end of a line's pixels to the start of the next line, not strides.
  std::int32_t src_skip, dst_skip, src_alpha_skip, dst_alpha_skip;
  std::uint8_t constant_alpha;

  // Counts the pixels to convert singly before dst reaches a 16-byte boundary. With 3-byte pixels
  // and d = 4, 12 * 11 = 132 leaves 4, and four pixels are the 12 missing bytes. With 4-byte
  // pixels a boundary is reachable only if d is a multiple of 4: d = 2 gives 3 pixels and ends at
  // 14, which DstAligned then reports.
  std::uint32_t LeadingPixels() const {
    const std::uint32_t d = Misalignment16(dst);
    if constexpr (kDstBytes == 4) return ((16 - d) % 16) / 4;
    // 3 k = -d (mod 16): 11 is the inverse of 3 modulo 16.
    if constexpr (kDstBytes == 3) return (16 - d) * 11 % 16;
    return (16 - d) % 16;
  }
  bool DstAligned() const { return IsAligned16(dst); }

  void Pixel() {
    if constexpr (kKind == RgbRepack::kBgr32ToAlpha) {
      dst[0] = src[3];
    } else {
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
      if constexpr (kDstBytes == 4) {
        if constexpr (kSrcBytes == 4) {
          dst[3] = src[3];
        } else if constexpr (kAlphaIn) {
          dst[3] = *src_alpha++;
        } else {
          dst[3] = constant_alpha;
        }
      }
      // Byte 3 has to be read before src moves on below.
      if constexpr (kAlphaOut) *dst_alpha++ = src[3];
    }
    src += kSrcBytes;
    dst += kDstBytes;
  }

  // kStore governs the writes to dst only. The alpha plane has an alignment of its own, so it is
  // written with unaligned stores.
  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    if constexpr (kSrcBytes == kDstBytes) {
      for (int i = 0; i < kDstBytes; ++i) Put16<kStore>(dst + 16 * i, Load16(src + 16 * i));
    } else if constexpr (kSrcBytes == 4) {
      const __m128i p0 = Load16(src), p1 = Load16(src + 16);
      const __m128i p2 = Load16(src + 32), p3 = Load16(src + 48);
      if constexpr (kDstBytes == 1) {
        Put16<kStore>(dst, FourthBytes(p0, p1, p2, p3));
      } else {
        __m128i out[3];
        PackBgr24(p0, p1, p2, p3, out);
        Put16<kStore>(dst, out[0]);
        Put16<kStore>(dst + 16, out[1]);
        Put16<kStore>(dst + 32, out[2]);
        if constexpr (kAlphaOut) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_alpha), FourthBytes(p0, p1, p2, p3));
          dst_alpha += 16;
        }
      }
    } else {
      // The three loads cover exactly the block's 48 bytes. Pixels 4..7 are bytes 12..23, hence
      // the last 4 bytes of x0 joined to the start of x1. The top 4 bytes of a group can hold
      // parts of later pixels and must not be used.
      const __m128i x0 = Load16(src), x1 = Load16(src + 16), x2 = Load16(src + 32);
      // Pixels 0..3, 4..7, 8..11 and 12..15 each in the low 12 bytes of a register.
      const __m128i groups[4] = {x0, _mm_or_si128(_mm_srli_si128(x0, 12), _mm_slli_si128(x1, 4)),
                                 _mm_or_si128(_mm_srli_si128(x1, 8), _mm_slli_si128(x2, 8)),
                                 _mm_srli_si128(x2, 4)};
      __m128i alpha[4];
      if constexpr (kAlphaIn) {
        // Interleaving twice with zero as the first operand lifts each alpha byte to the top of
        // its 32-bit pixel: 0x5A becomes the word 0x5A00, then 0x5A000000. Swapping the operands
        // would put it in the blue byte.
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = Load16(src_alpha);
        const __m128i lo = _mm_unpacklo_epi8(zero, a);
        const __m128i hi = _mm_unpackhi_epi8(zero, a);
        alpha[0] = _mm_unpacklo_epi16(zero, lo);
        alpha[1] = _mm_unpackhi_epi16(zero, lo);
        alpha[2] = _mm_unpacklo_epi16(zero, hi);
        alpha[3] = _mm_unpackhi_epi16(zero, hi);
        src_alpha += 16;
      } else {
        // The value is made unsigned before the shift because 0xFF << 24 does not fit a signed
        // int.
        alpha[0] = alpha[1] = alpha[2] = alpha[3] =
            _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(constant_alpha) << 24));
      }
      // Clears byte 3 of each spread pixel so that the OR below leaves the alpha value alone
      // there.
      const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
      for (int i = 0; i < 4; ++i) {
        Put16<kStore>(dst + 16 * i,
                      _mm_or_si128(_mm_and_si128(SpreadBgr24(groups[i]), colour), alpha[i]));
      }
    }
    src += 16 * kSrcBytes;
    dst += 16 * kDstBytes;
  }

  // Valid only once all pixels of the line are consumed, since the skips count from that point.
  // Each alpha plane moves by its own skip.
  void EndLine() {
    src = Step(src, src_skip);
    dst = Step(dst, dst_skip);
    if constexpr (kAlphaIn) src_alpha = Step(src_alpha, src_alpha_skip);
    if constexpr (kAlphaOut) dst_alpha = Step(dst_alpha, dst_alpha_skip);
  }
};

template <RgbRepack kKind>
struct RepackKernel {
  // The kind is fixed by the outer struct, which leaves the two-parameter template that Dispatch
  // expects.
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d) {
      // The initialisers follow the member order of RepackLine. Only the low byte of the constant
      // survives: 0x1A5 gives 0xA5.
      RepackLine<kKind> f{d.pSrc,
                          d.pDst,
                          d.pSrcAlpha,
                          d.pDstAlpha,
                          d.lSrcLineSkip,
                          d.lDstLineSkip,
                          d.lSrcAlphaLineSkip,
                          d.lDstAlphaLineSkip,
                          static_cast<std::uint8_t>(d.ulConstantAlpha & 0xFF)};
      Prefetch(d.pSrc);
      WalkPixelLines<kWalk, kStream>(f, d.ulSrcLines, d.ulDstWidth);
    }
  };
};

// The alignment tests of each converter's row. Every one also requires the destination skip to
// keep line starts on 16-byte boundaries, which the aligned kernels rely on.
bool AlignedForRepack(RgbRepack kind, const TranscodeDescriptor& d) {
  // A width in whole blocks leaves no tail, and with the skip test it keeps later lines aligned:
  // 32 BGR24 pixels and a skip of 16 put the next line at 112, or 7 * 16.
  if (!IsAligned16(d.pDst) || !Multiple(d.lDstLineSkip, 16) || !Multiple(d.ulDstWidth, 16u)) {
    return false;
  }
  switch (kind) {
    case RgbRepack::kBgr32ToBgr32:
    case RgbRepack::kBgr32ToBgr24:
    case RgbRepack::kBgr32ToBgr24Alpha:
    case RgbRepack::kBgr24ToBgr24: {
      const std::int32_t n = kind == RgbRepack::kBgr32ToBgr32 ? 64 : 48;
      return IsAligned16(d.pSrc) && Multiple(d.lDstStride, n) && Multiple(d.lSrcStride, n) &&
             Multiple(d.ulSrcWidth, 16u);
    }
    // The kinds left here place no condition on the source, only on the destination.
    default:
      return Multiple(d.lDstStride, 16);
  }
}

template <RgbRepack kKind>
void Run(const KernelOverride& k, const TranscodeDescriptor& d, const Override& forced) {
  if constexpr (SourceBytes(kKind) == DestinationBytes(kKind)) {
    // A forced kernel must bypass the plain copy, or tests would never reach the block code.
    // Streaming requests bypass it too, because the copy uses ordinary stores.
    if (!forced && !k.streaming) {
      const std::size_t bytes = static_cast<std::size_t>(SourceBytes(kKind)) * d.ulDstWidth;
      CopyLinesOrdinary(d, bytes, bytes);
      return;
    }
  }
  Dispatch<RepackKernel<kKind>::template K>(k, d);
}

}  // namespace

// The order of the checks decides the status. Scaling is refused even for an empty image, and an
// empty image succeeds before the pointers are looked at. An alpha pointer is required only by the
// kind that uses it.
HResult RepackRgb(RgbRepack kind, const TranscodeDescriptor& d, const Override& forced) {
  if (AsksForScaling(d)) return imaging::kENotImpl;
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr ||
      (kind == RgbRepack::kBgr24AlphaToBgr32 && d.pSrcAlpha == nullptr) ||
      (kind == RgbRepack::kBgr32ToBgr24Alpha && d.pDstAlpha == nullptr)) {
    return imaging::kEPointer;
  }
  const KernelOverride k = ChooseKernel(AlignedForRepack(kind, d), d, forced);
  switch (kind) {
    case RgbRepack::kBgr32ToBgr32:
      Run<RgbRepack::kBgr32ToBgr32>(k, d, forced);
      break;
    case RgbRepack::kBgr32ToBgr24:
      Run<RgbRepack::kBgr32ToBgr24>(k, d, forced);
      break;
    case RgbRepack::kBgr32ToBgr24Alpha:
      Run<RgbRepack::kBgr32ToBgr24Alpha>(k, d, forced);
      break;
    case RgbRepack::kBgr32ToAlpha:
      Run<RgbRepack::kBgr32ToAlpha>(k, d, forced);
      break;
    case RgbRepack::kBgr24AlphaToBgr32:
      Run<RgbRepack::kBgr24AlphaToBgr32>(k, d, forced);
      break;
    case RgbRepack::kBgr24ToBgr32:
      Run<RgbRepack::kBgr24ToBgr32>(k, d, forced);
      break;
    case RgbRepack::kBgr24ToBgr24:
      Run<RgbRepack::kBgr24ToBgr24>(k, d, forced);
      break;
  }
  return imaging::kSOk;
}

}  // namespace chromant

using chromant::RgbRepack;
using chromant::TranscodeDescriptor;

namespace {

// Passes no override, so the descriptor alone determines the kernel.
std::int32_t ExportRepack(const TranscodeDescriptor* d, RgbRepack kind) {
  return chromant::GuardedExport(
      d, [&](const TranscodeDescriptor& desc) { return chromant::RepackRgb(kind, desc); });
}

}  // namespace

std::int32_t ZEBK_SSE2_BGR32I_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr32ToBgr32);
}
std::int32_t ZEBK_SSE2_BGR32I_BGR24IA8P_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr32ToBgr24Alpha);
}
std::int32_t ZEBK_SSE2_BGR32I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr32ToBgr24);
}
std::int32_t ZEBK_SSE2_BGR32I_A8P_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr32ToAlpha);
}
// A non-empty image without pSrcAlpha is refused, not filled from ulConstantAlpha; the BGR24I
// export below is the one that uses the constant.
std::int32_t ZEBK_SSE2_BGR24IA8P_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr24AlphaToBgr32);
}
std::int32_t ZEBK_SSE2_BGR24I_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr24ToBgr32);
}
// Equal pixel sizes make this a plain line copy unless streaming stores are chosen.
std::int32_t ZEBK_SSE2_BGR24I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRepack(d, RgbRepack::kBgr24ToBgr24);
}
