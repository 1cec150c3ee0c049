#include "Modules/Chromant/rgb_to_ycbcr.h"

#include "Modules/Chromant/pixel_422.h"
#include "Modules/Chromant/ycbcr_rgb_math.h"

namespace chromant {
namespace {

// ---- The arithmetic: Q15 weights, sums rounded by adding 16384 and shifting by 15. ----

struct RgbToYcbcr {
  __m128i luma;    // (B, G, R, 0) luma weights for both pixels of a pair
  __m128i chroma;  // (B, G, R, 0) Cb weights of the left pixel, Cr weights of the right one
  __m128i offset, low, high;
  int kb, kg, kr, cb_b, cb_g, cb_r, cr_b, cr_g, cr_r;
  int offset_s, low_s, high_s;

  RgbToYcbcr(const TranscodeDescriptor& d, const CinemaRangeSource& setting) {
    CoefficientVector v[7];
    ColourCoefficientRecord record = PairedRecordFor(d, v);
    SetUpRgbToYcbcr(record, setting);
    // The set-up lays its weights out for the words (B0, G0, R0, B1) and (R0, B1, G1, R1) of a
    // pair; the block code here spreads pixels to (B, G, R, x) words and takes them back out.
    offset_s = v[0].lane[0];
    kb = v[1].lane[0], kg = v[1].lane[1], kr = v[2].lane[0];
    cb_b = v[3].lane[0], cb_g = v[3].lane[1], cr_b = v[3].lane[3];
    cb_r = v[4].lane[0], cr_g = v[4].lane[2], cr_r = v[4].lane[3];
    low_s = v[5].lane[0], high_s = v[6].lane[0];
    const auto s = [](int x) { return static_cast<short>(x); };
    luma = _mm_set_epi16(0, s(kr), s(kg), s(kb), 0, s(kr), s(kg), s(kb));
    chroma = _mm_set_epi16(0, s(cr_r), s(cr_g), s(cr_b), 0, s(cb_r), s(cb_g), s(cb_b));
    offset = _mm_set1_epi16(s(offset_s));
    low = _mm_set1_epi16(s(low_s));
    high = _mm_set1_epi16(s(high_s));
  }
};

inline int Q15(int sum) { return (sum + 16384) >> 15; }

// One pair from two pixels whose bytes 0, 1, 2 are B, G, R.
inline Pair422 ConvertRgbPair(const std::uint8_t* p0, const std::uint8_t* p1, const RgbToYcbcr& c) {
  const auto luma = [&](const std::uint8_t* p) {
    const int y = Q15(c.kr * p[2] + c.kg * p[1] + c.kb * p[0]) + c.offset_s;
    return y < c.low_s ? c.low_s : (y > c.high_s ? c.high_s : y);
  };
  const int u = Q15(c.cb_r * p0[2] + c.cb_g * p0[1] + c.cb_b * p0[0]) + 128;
  const int v = Q15(c.cr_r * p1[2] + c.cr_g * p1[1] + c.cr_b * p1[0]) + 128;
  return {ClampByte(u), luma(p0), ClampByte(v), luma(p1)};
}

// Sums of four pixels, two in each of x and y as (B, G, R, x) words, against the weights k:
// one multiply-add gives two partial sums a pixel, which the two shuffles bring side by side.
[[gnu::always_inline]] inline __m128i RoundedSums(__m128i x, __m128i y, __m128i k) {
  const __m128 mx = _mm_castsi128_ps(_mm_madd_epi16(x, k));
  const __m128 my = _mm_castsi128_ps(_mm_madd_epi16(y, k));
  const __m128i first = _mm_castps_si128(_mm_shuffle_ps(mx, my, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i second = _mm_castps_si128(_mm_shuffle_ps(mx, my, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(first, second), _mm_set1_epi32(16384)), 15);
}

// Eight pixels as (B, G, R, x) bytes in p0 (pixels 0..3) and p1 (4..7). Out: eight 16-bit luma
// samples and the four (U, V) pairs as 16-bit words, all within 0..255.
[[gnu::always_inline]] inline void ConvertEightRgb(__m128i p0, __m128i p1, const RgbToYcbcr& c,
                                                   __m128i& y, __m128i& uv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a0 = _mm_unpacklo_epi8(p0, zero);
  const __m128i a1 = _mm_unpackhi_epi8(p0, zero);
  const __m128i a2 = _mm_unpacklo_epi8(p1, zero);
  const __m128i a3 = _mm_unpackhi_epi8(p1, zero);
  y = _mm_packs_epi32(RoundedSums(a0, a1, c.luma), RoundedSums(a2, a3, c.luma));
  y = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(y, c.offset), c.low), c.high);
  uv = _mm_packs_epi32(RoundedSums(a0, a1, c.chroma), RoundedSums(a2, a3, c.chroma));
  uv = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(uv, _mm_set1_epi16(128)), zero),
                     _mm_set1_epi16(255));
}

// ---- Sources: where the next pixels lie. ----

struct Bgr32Reader {
  static constexpr std::uint32_t kBytes = 4;
  const std::uint8_t* p;
  std::int32_t skip;

  void Eight(__m128i& p0, __m128i& p1) const { p0 = Load16(p), p1 = Load16(p + 16); }
  const std::uint8_t* Pixel(int i) const { return p + 4 * i; }
  void NextEight() { p += 32; }
  void NextPair() { p += 8; }
  void EndLine(std::uint32_t width) { p = Step(p + (width & 1) * 4, skip); }
};

struct Bgr24Reader {
  static constexpr std::uint32_t kBytes = 3;
  const std::uint8_t* p;
  std::int32_t skip;

  // Both loads stay inside the block's 24 bytes.
  void Eight(__m128i& p0, __m128i& p1) const {
    p0 = SpreadBgr24(Load16(p));
    p1 = SpreadBgr24(_mm_srli_si128(Load16(p + 8), 4));
  }
  const std::uint8_t* Pixel(int i) const { return p + 3 * i; }
  void NextEight() { p += 24; }
  void NextPair() { p += 6; }
  void EndLine(std::uint32_t width) { p = Step(p + (width & 1) * 3, skip); }
};

// Output pixel i is source pixel f * i. A block reads the 8 f pixels it spans and no more.
template <int kFactor>
struct DecimatedBgr32Reader {
  static constexpr std::uint32_t kBytes = 4;
  const std::uint8_t* p;

  void Eight(__m128i& p0, __m128i& p1) const {
    if constexpr (kFactor == 2) {
      const auto evens = [](__m128i a, __m128i b) __attribute__((always_inline)) {
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
      };
      p0 = evens(Load16(p), Load16(p + 16));
      p1 = evens(Load16(p + 32), Load16(p + 48));
    } else {
      const auto firsts = [&](const std::uint8_t* q) __attribute__((always_inline)) {
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(Load16(q), Load16(q + 16)),
                                  _mm_unpacklo_epi32(Load16(q + 32), Load16(q + 48)));
      };
      p0 = firsts(p);
      p1 = firsts(p + 64);
    }
  }
  const std::uint8_t* Pixel(int i) const { return p + 4 * kFactor * i; }
  void NextEight() { p += 32 * kFactor; }
  void NextPair() { p += 8 * kFactor; }
  void EndLine(std::uint32_t) {}
};

// ---- The line family: one source, one destination layout, with or without an alpha plane. ----

template <YcbcrTarget kTarget>
constexpr Layout422 LayoutOf() {
  if constexpr (kTarget == YcbcrTarget::kYuyv) return Layout422::kYuyv;
  if constexpr (kTarget == YcbcrTarget::kUvyy) return Layout422::kUvyy;
  return Layout422::kUyvy;
}

template <class Reader, YcbcrTarget kTarget, bool kAlpha>
struct YcbcrLine {
  static constexpr std::uint32_t kBlockPixels = 8;
  static constexpr std::uint32_t kThreshold = 16;
  static constexpr bool kPlanar = kTarget == YcbcrTarget::kPlanar;

  Reader src;
  std::uint8_t* dst;           // the luma plane for Y8PUV8I
  std::int64_t chroma_offset;  // Y8PUV8I only
  std::int32_t dst_skip;
  std::uint8_t* alpha;  // alpha members only
  std::int32_t alpha_skip;
  RgbToYcbcr colour;  // by value: a private copy keeps the constants out of reach of the stores

  std::uint32_t LeadingPairs() const {
    const std::uint32_t m = Misalignment16(dst);
    if (m == 0) return 0;
    return kPlanar ? (16 - m) / 2 : (16 - m) / 4;
  }
  // The planar stores are 8 bytes wide and need no alignment.
  bool DstAligned() const { return kPlanar || IsAligned16(dst); }

  void Pair() {
    const Pair422 q = ConvertRgbPair(src.Pixel(0), src.Pixel(1), colour);
    if constexpr (kPlanar) {
      std::uint8_t* c = Step(dst, chroma_offset);
      dst[0] = static_cast<std::uint8_t>(q.y0);
      dst[1] = static_cast<std::uint8_t>(q.y1);
      c[0] = static_cast<std::uint8_t>(q.u);
      c[1] = static_cast<std::uint8_t>(q.v);
      dst += 2;
    } else {
      PairBytes<LayoutOf<kTarget>()>(q, dst);
      dst += 4;
    }
    if constexpr (kAlpha) {
      alpha[0] = src.Pixel(0)[3];
      alpha[1] = src.Pixel(1)[3];
      alpha += 2;
    }
    src.NextPair();
  }

  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    __m128i p0, p1, y, uv;
    src.Eight(p0, p1);
    ConvertEightRgb(p0, p1, colour, y, uv);
    if constexpr (kPlanar) {
      const __m128i bytes = _mm_packus_epi16(y, uv);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), bytes);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(Step(dst, chroma_offset)),
                       _mm_unpackhi_epi64(bytes, bytes));
      dst += 8;
    } else {
      __m128i out;
      if constexpr (kTarget == YcbcrTarget::kUyvy) {
        out = _mm_or_si128(uv, _mm_slli_epi16(y, 8));
      } else if constexpr (kTarget == YcbcrTarget::kYuyv) {
        out = _mm_or_si128(y, _mm_slli_epi16(uv, 8));
      } else {
        out = _mm_unpacklo_epi16(_mm_packus_epi16(uv, uv), _mm_packus_epi16(y, y));
      }
      Put16<kStore>(dst, out);
      dst += 16;
    }
    if constexpr (kAlpha) {
      const __m128i a = _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha), _mm_packus_epi16(a, a));
      alpha += 8;
    }
    src.NextEight();
  }

  void EndLine(std::uint32_t width) {
    // An unpaired last pixel is left alone, but the next line still starts in its place.
    const std::uint32_t odd = width & 1;
    src.EndLine(width);
    dst = Step(dst + (kPlanar ? odd : 2 * odd), dst_skip);
    if constexpr (kAlpha) alpha = Step(alpha + odd, alpha_skip);
  }
};

template <class Reader, YcbcrTarget kTarget, bool kAlpha>
struct EqualSizeKernel {
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d, const CinemaRangeSource& setting) {
      YcbcrLine<Reader, kTarget, kAlpha> f{Reader{d.pSrc, d.lSrcLineSkip},
                                           d.pDst,
                                           DstChromaOffset(d),
                                           d.lDstLineSkip,
                                           d.pDstAlpha,
                                           d.lDstAlphaLineSkip,
                                           RgbToYcbcr(d, setting)};
      Prefetch(d.pSrc);
      WalkPairLines<kWalk, kStream>(f, d.ulSrcLines, d.ulDstWidth);
    }
  };
};

template <class Reader, YcbcrTarget kTarget, bool kAlpha>
void RunEqualSize(const KernelOverride& k, const TranscodeDescriptor& d,
                  const CinemaRangeSource& setting) {
  Dispatch<EqualSizeKernel<Reader, kTarget, kAlpha>::template K>(k, d, setting);
}

template <class Reader, YcbcrTarget kTarget>
void RunTarget(bool alpha, const KernelOverride& k, const TranscodeDescriptor& d,
               const CinemaRangeSource& setting) {
  if (alpha) {
    RunEqualSize<Reader, kTarget, true>(k, d, setting);
  } else {
    RunEqualSize<Reader, kTarget, false>(k, d, setting);
  }
}

template <class Reader>
void RunSource(const YcbcrConversion& c, const KernelOverride& k, const TranscodeDescriptor& d,
               const CinemaRangeSource& setting) {
  switch (c.target) {
    case YcbcrTarget::kYuyv:
      RunTarget<Reader, YcbcrTarget::kYuyv>(c.alpha_plane, k, d, setting);
      break;
    case YcbcrTarget::kUyvy:
      RunTarget<Reader, YcbcrTarget::kUyvy>(c.alpha_plane, k, d, setting);
      break;
    case YcbcrTarget::kUvyy:
      RunTarget<Reader, YcbcrTarget::kUvyy>(c.alpha_plane, k, d, setting);
      break;
    case YcbcrTarget::kPlanar:
      RunTarget<Reader, YcbcrTarget::kPlanar>(c.alpha_plane, k, d, setting);
      break;
  }
}

// The reductions pick samples without filtering: output line j from the plan's source line,
// output pixel i from source pixel f * i, and pairs formed from the output pixels.
template <int kFactor, YcbcrTarget kTarget>
void RunReduction(const TranscodeDescriptor& d, const CinemaRangeSource& setting) {
  const RgbToYcbcr colour(d, setting);
  const bool stream = d.bStreamingStores != 0 && kTarget != YcbcrTarget::kPlanar;
  std::uint8_t* dst = d.pDst;
  Prefetch(d.pSrc);
  WalkReducedLines(d, [&](const std::uint8_t* start) {
    YcbcrLine<DecimatedBgr32Reader<kFactor>, kTarget, false> f{
        {start}, dst, DstChromaOffset(d), d.lDstLineSkip, nullptr, 0, colour};
    if (stream) {
      WalkPairLines<Walk::kGeneral, true>(f, 1, d.ulDstWidth);
    } else {
      WalkPairLines<Walk::kGeneral, false>(f, 1, d.ulDstWidth);
    }
    dst = f.dst;
  });
  if (stream) _mm_sfence();
}

template <YcbcrTarget kTarget>
void RunReductionOf(std::uint32_t mode, const TranscodeDescriptor& d,
                    const CinemaRangeSource& setting) {
  mode == 1 ? RunReduction<2, kTarget>(d, setting) : RunReduction<4, kTarget>(d, setting);
}

bool IsTableDispatched(const YcbcrConversion& c) {
  return c.source == RgbSource::kBgr32 && !c.alpha_plane && c.target != YcbcrTarget::kYuyv;
}

// The alignment tests of each converter. Every one also requires the destination skip to keep
// line starts on 16-byte boundaries, which the aligned kernels rely on.
bool AlignedForYcbcr(const YcbcrConversion& c, const TranscodeDescriptor& d) {
  if (!Multiple(d.lDstLineSkip, 16)) return false;
  if (IsTableDispatched(c)) return ClassifyKernel(d).kernel_class <= 1;
  const bool destination =
      IsAligned16(d.pDst) && Multiple(d.lDstStride, 16) && Multiple(d.ulDstWidth, 8u);
  if (c.source == RgbSource::kBgr24) return destination;
  return destination && IsAligned16(d.pSrc) && Multiple(d.lSrcStride, 32) &&
         Multiple(d.ulDstWidth, 4u);
}

}  // namespace

HResult ConvertRgbToYcbcr(const YcbcrConversion& c, const TranscodeDescriptor& d,
                          const CinemaRangeSource& setting, const Override& forced) {
  const std::uint32_t mode = ClassifyKernel(d).mode;
  if (mode != 0) {
    // Only the table-dispatched converters reduce. Their enlarging entries would get no
    // destination from the line plan, and no caller asks for them.
    if (!IsTableDispatched(c) || mode >= 3) return imaging::kENotImpl;
    if (d.ulScaleDirection != 1 && d.ulScaleDirection != 2) return imaging::kEInvalidArg;
    if (d.ulDstLines == 0 || d.ulDstWidth == 0) return imaging::kSOk;
    if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
    if (!SourceHoldsReduction(d, mode == 1 ? 2 : 4)) return imaging::kEInvalidArg;
    switch (c.target) {
      case YcbcrTarget::kUyvy:
        RunReductionOf<YcbcrTarget::kUyvy>(mode, d, setting);
        break;
      case YcbcrTarget::kUvyy:
        RunReductionOf<YcbcrTarget::kUvyy>(mode, d, setting);
        break;
      default:
        RunReductionOf<YcbcrTarget::kPlanar>(mode, d, setting);
        break;
    }
    return imaging::kSOk;
  }
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr || (c.alpha_plane && d.pDstAlpha == nullptr)) {
    return imaging::kEPointer;
  }
  KernelOverride k = ChooseKernel(AlignedForYcbcr(c, d), d, forced);
  // The planar stores are ordinary 8-byte stores whatever the streaming byte says.
  if (c.target == YcbcrTarget::kPlanar && !forced) k.streaming = false;
  if (c.source == RgbSource::kBgr24) {
    RunSource<Bgr24Reader>(c, k, d, setting);
  } else {
    RunSource<Bgr32Reader>(c, k, d, setting);
  }
  return imaging::kSOk;
}

}  // namespace chromant

using chromant::RgbSource;
using chromant::TranscodeDescriptor;
using chromant::YcbcrTarget;

namespace {

std::int32_t ExportYcbcr(const TranscodeDescriptor* d, RgbSource source, YcbcrTarget target,
                         bool alpha_plane) {
  return chromant::GuardedExport(d, [&](const TranscodeDescriptor& desc) {
    return chromant::ConvertRgbToYcbcr({source, target, alpha_plane}, desc,
                                       chromant::SystemCinemaRangeSource());
  });
}

}  // namespace

std::int32_t ZEBK_SSE2_BGR32I_YUYV16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kYuyv, false);
}
std::int32_t ZEBK_SSE2_BGR32I_YUYV16IA8P_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kYuyv, true);
}
std::int32_t ZEBK_SSE2_BGR32I_UYVY16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kUyvy, false);
}
std::int32_t ZEBK_SSE2_BGR32I_UYVY16IA8P_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kUyvy, true);
}
std::int32_t ZEBK_SSE2_BGR32I_UVYY16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kUvyy, false);
}
std::int32_t ZEBK_SSE2_BGR32I_UVYY16IA8P_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kUvyy, true);
}
std::int32_t ZEBK_SSE2_BGR24I_YUYV16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr24, YcbcrTarget::kYuyv, false);
}
std::int32_t ZEBK_SSE2_BGR24I_UYVY16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr24, YcbcrTarget::kUyvy, false);
}
std::int32_t ZEBK_SSE2_BGR24I_UVYY16I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr24, YcbcrTarget::kUvyy, false);
}
std::int32_t ZEBK_SSE2_BGR32I_Y8PUV8I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kPlanar, false);
}
std::int32_t ZEBK_SSE2_BGR32I_Y8PUV8IA8P_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr32, YcbcrTarget::kPlanar, true);
}
std::int32_t ZEBK_SSE2_BGR24I_Y8PUV8I_EX(const TranscodeDescriptor* d) {
  return ExportYcbcr(d, RgbSource::kBgr24, YcbcrTarget::kPlanar, false);
}
