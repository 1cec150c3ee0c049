#include "Modules/Chromant/ycbcr_to_rgb.h"

#include <cstdint>
#include <limits>
#include <type_traits>

#include "Modules/Chromant/pixel_422.h"
#include "Modules/Chromant/ycbcr_rgb_math.h"
#include "Modules/Chromant/ycbcr_rgb_wide.h"

namespace chromant {
namespace {

// ---- Sources: where the samples of the next pixels lie. ----

template <Layout422 kLayout>
struct InterleavedSource {
  const std::uint8_t* p;
  std::int32_t skip;

  void Eight(__m128i& y, __m128i& uv) const {
    const __m128i low_byte = _mm_set1_epi16(0x00FF);
    if constexpr (kLayout == Layout422::kYuyv) {
      const __m128i x = Load16(p);
      y = _mm_and_si128(x, low_byte);
      uv = _mm_srli_epi16(x, 8);
    } else {
      const __m128i x = ReorderUyvy<kLayout>(Load16(p));
      y = _mm_srli_epi16(x, 8);
      uv = _mm_and_si128(x, low_byte);
    }
  }
  void NextEight() { p += 16; }
  // The bytes of the next sixteen pixels, in U Y V Y order or, for Y U Y V, as they are.
  static constexpr bool kLumaFirst = kLayout == Layout422::kYuyv;
  [[gnu::target("avx2"), gnu::always_inline]] __m256i SixteenBytes() const {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (kLayout == Layout422::kUvyy) {
      // U V Y0 Y1 to U Y0 V Y1.
      return _mm256_shuffle_epi8(
          x, _mm256_setr_epi8(0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15, 0, 2, 1, 3, 4,
                              6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15));
    } else {
      return x;
    }
  }
  void NextSixteen() { p += 32; }
  [[CHROMANT_512]] void ThirtyTwo(__m512i& y, __m512i& uv) const {
    const __m512i low_byte = _mm512_set1_epi16(0x00FF);
    __m512i x = _mm512_loadu_si512(p);
    if constexpr (kLayout == Layout422::kYuyv) {
      y = _mm512_and_si512(x, low_byte);
      uv = _mm512_srli_epi16(x, 8);
      return;
    } else if constexpr (kLayout == Layout422::kUvyy) {
      x = _mm512_shuffle_epi8(
          x, _mm512_maskz_broadcast_i32x4(
                 kAll16, _mm_setr_epi8(0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15)));
    }
    y = _mm512_srli_epi16(x, 8);
    uv = _mm512_and_si512(x, low_byte);
  }
  void NextThirtyTwo() { p += 64; }
  Pair422 PairSamples() const { return ReadPair<kLayout>(p); }
  void NextPair() { p += 4; }
  void EndLine(std::uint32_t width) { p = Step(p + (width & 1) * 2, skip); }
};

// Luma plane followed by a chroma plane of (U, V) pairs at a fixed distance.
struct PlanarSource {
  const std::uint8_t* luma;
  std::int64_t chroma_offset;
  std::int32_t skip;

  const std::uint8_t* Chroma() const { return Step(luma, chroma_offset); }
  void Eight(__m128i& y, __m128i& uv) const {
    const __m128i zero = _mm_setzero_si128();
    y = _mm_unpacklo_epi8(Load8(luma), zero);
    uv = _mm_unpacklo_epi8(Load8(Chroma()), zero);
  }
  void NextEight() { luma += 8; }
  static constexpr bool kLumaFirst = false;
  [[gnu::target("avx2"), gnu::always_inline]] __m256i SixteenBytes() const {
    const __m128i y = Load16(luma);
    const __m128i uv = Load16(Chroma());
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi8(uv, y)),
                                   _mm_unpackhi_epi8(uv, y), 1);
  }
  void NextSixteen() { luma += 16; }
  [[CHROMANT_512]] void ThirtyTwo(__m512i& y, __m512i& uv) const {
    y = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma)));
    uv = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Chroma())));
  }
  void NextThirtyTwo() { luma += 32; }
  Pair422 PairSamples() const {
    const std::uint8_t* c = Chroma();
    return {c[0], luma[0], c[1], luma[1]};
  }
  void NextPair() { luma += 2; }
  void EndLine(std::uint32_t width) { luma = Step(luma + (width & 1), skip); }
};

// Pure decimation of a U Y V Y line: output pixel x takes the luma of source pixel f * x and
// output pair j the chroma of source pair f * j.
template <int kFactor>
struct DecimatedUyvySource {
  const std::uint8_t* p;

  void Eight(__m128i& y, __m128i& uv) const {
    __m128i x;
    if constexpr (kFactor == 2) {
      // Each 64-bit lane holds source pairs 2j and 2j + 1: keep U Y V of the first and move the
      // first luma of the second into byte 3.
      const __m128i keep = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
      const __m128i top =
          _mm_set_epi32(0, static_cast<int>(0xFF000000u), 0, static_cast<int>(0xFF000000u));
      const auto half = [&](__m128i v) __attribute__((always_inline)) {
        v = _mm_or_si128(_mm_and_si128(v, keep), _mm_and_si128(_mm_srli_epi64(v, 16), top));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0));
      };
      x = _mm_unpacklo_epi64(half(Load16(p)), half(Load16(p + 16)));
    } else {
      alignas(16) std::uint8_t pairs[16];
      for (int j = 0; j < 4; ++j) {
        const Pair422 q = PairSamples(j);
        pairs[4 * j] = static_cast<std::uint8_t>(q.u);
        pairs[4 * j + 1] = static_cast<std::uint8_t>(q.y0);
        pairs[4 * j + 2] = static_cast<std::uint8_t>(q.v);
        pairs[4 * j + 3] = static_cast<std::uint8_t>(q.y1);
      }
      x = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs));
    }
    y = _mm_srli_epi16(x, 8);
    uv = _mm_and_si128(x, _mm_set1_epi16(0x00FF));
  }
  void NextEight() { p += 16 * kFactor; }
  Pair422 PairSamples(int j = 0) const {
    const std::uint8_t* q = p + 4 * kFactor * j;
    // The second output pixel is source pixel 2j * f + f, whose luma is byte 1 of pair
    // f * j + f / 2, or byte 3 of pair f * j when f is 1.
    return {q[0], q[1], q[2], q[2 * kFactor + 1]};
  }
  void NextPair() { p += 4 * kFactor; }
  void EndLine(std::uint32_t) {}
};

template <int kFactor>
struct DecimatedPlanarSource {
  const std::uint8_t* luma;
  std::int64_t chroma_offset;

  void Eight(__m128i& y, __m128i& uv) const {
    alignas(16) std::int16_t ys[8];
    alignas(16) std::int16_t uvs[8];
    for (int j = 0; j < 4; ++j) {
      const Pair422 q = PairSamples(j);
      ys[2 * j] = static_cast<std::int16_t>(q.y0);
      ys[2 * j + 1] = static_cast<std::int16_t>(q.y1);
      uvs[2 * j] = static_cast<std::int16_t>(q.u);
      uvs[2 * j + 1] = static_cast<std::int16_t>(q.v);
    }
    y = _mm_load_si128(reinterpret_cast<const __m128i*>(ys));
    uv = _mm_load_si128(reinterpret_cast<const __m128i*>(uvs));
  }
  void NextEight() { luma += 8 * kFactor; }
  Pair422 PairSamples(int j = 0) const {
    const std::uint8_t* l = luma + 2 * kFactor * j;
    const std::uint8_t* c = Step(l, chroma_offset);
    return {c[0], l[0], c[1], l[kFactor]};
  }
  void NextPair() { luma += 2 * kFactor; }
  void EndLine(std::uint32_t) {}
};

// ---- The fourth byte of BGRA. ----

struct ConstantAlpha {
  __m128i vector;
  int value;

  explicit ConstantAlpha(std::uint32_t constant) {
    // The low 16 bits as a signed number, saturated to a byte: 300 gives 255, 32768 gives 0.
    const auto low16 = static_cast<std::int16_t>(constant & 0xFFFF);
    vector = _mm_set1_epi16(low16);
    value = ClampByte(low16);
  }
  __m128i Eight() const { return vector; }
  [[gnu::target("avx2"), gnu::always_inline]] __m256i Sixteen() const {
    return _mm256_broadcastsi128_si256(vector);
  }
  void NextSixteen() {}
  [[CHROMANT_512]] __m512i ThirtyTwo() const {
    return _mm512_maskz_broadcast_i32x4(kAll16, vector);
  }
  void NextThirtyTwo() {}
  int PairAlpha(int) const { return value; }
  void NextEight() {}
  void NextPair() {}
  void EndLine(std::uint32_t) {}
};

struct PlaneAlpha {
  const std::uint8_t* p;
  std::int32_t skip;

  __m128i Eight() const { return _mm_unpacklo_epi8(Load8(p), _mm_setzero_si128()); }
  [[gnu::target("avx2"), gnu::always_inline]] __m256i Sixteen() const {
    return _mm256_cvtepu8_epi16(Load16(p));
  }
  void NextSixteen() { p += 16; }
  [[CHROMANT_512]] __m512i ThirtyTwo() const {
    const __m256i order = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15));
    return _mm512_cvtepu8_epi16(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), order));
  }
  void NextThirtyTwo() { p += 32; }
  int PairAlpha(int i) const { return p[i]; }
  void NextEight() { p += 8; }
  void NextPair() { p += 2; }
  void EndLine(std::uint32_t width) { p = Step(p + (width & 1), skip); }
};

// ---- The line family: one source, one alpha, one destination format. ----

template <class Source, class Alpha, RgbTarget kTarget, std::uint32_t kPairThreshold>
struct RgbLine {
  static constexpr std::uint32_t kBytes = kTarget == RgbTarget::kBgr32 ? 4 : 3;
  static constexpr std::uint32_t kBlockPixels = kTarget == RgbTarget::kBgr32 ? 8 : 16;
  static constexpr std::uint32_t kThreshold = kPairThreshold;

  Source src;
  Alpha alpha;
  std::uint8_t* dst;
  std::int32_t dst_skip;
  YcbcrToRgb colour;  // by value: a private copy keeps the constants out of reach of the stores

  std::uint32_t LeadingPairs() const {
    if constexpr (kTarget == RgbTarget::kBgr32) {
      // One eight-byte pair brings a line 8 bytes past a boundary onto it. No number of pairs
      // brings other starts there, and a pair converted alone costs several times its share of
      // a block, so such lines start with blocks of unaligned stores (the same bytes).
      return Misalignment16(dst) == 8 ? 1 : 0;
    } else {
      // Six-byte pairs that bring an even address to the next 16-byte boundary.
      static constexpr std::uint32_t kPairs[8] = {0, 5, 2, 7, 4, 1, 6, 3};
      return kPairs[(reinterpret_cast<std::uintptr_t>(dst) >> 1) & 7];
    }
  }
  bool DstAligned() const { return IsAligned16(dst); }

  void Pair() {
    const Pair422 q = src.PairSamples();
    Bgr px[2];
    ConvertPair(q.y0, q.y1, q.u, q.v, colour, px);
    for (int i = 0; i < 2; ++i) {
      dst[0] = px[i].b;
      dst[1] = px[i].g;
      dst[2] = px[i].r;
      if constexpr (kBytes == 4) dst[3] = static_cast<std::uint8_t>(alpha.PairAlpha(i));
      dst += kBytes;
    }
    src.NextPair();
    alpha.NextPair();
  }

  template <Store kStore>
  [[gnu::always_inline]] void Block() {
    __m128i y, uv, b, g, r;
    if constexpr (kTarget == RgbTarget::kBgr32) {
      src.Eight(y, uv);
      ConvertEight(y, uv, colour, b, g, r);
      __m128i o0, o1;
      InterleaveBgra(b, g, r, alpha.Eight(), o0, o1);
      Put16<kStore>(dst, o0);
      Put16<kStore>(dst + 16, o1);
      src.NextEight();
      alpha.NextEight();
      dst += 32;
    } else {
      __m128i px[4];
      for (int half = 0; half < 2; ++half) {
        src.Eight(y, uv);
        src.NextEight();
        ConvertEight(y, uv, colour, b, g, r);
        InterleaveBgra(b, g, r, r, px[2 * half], px[2 * half + 1]);
      }
      __m128i out[3];
      PackBgr24(px[0], px[1], px[2], px[3], out);
      Put16<kStore>(dst, out[0]);
      Put16<kStore>(dst + 16, out[1]);
      Put16<kStore>(dst + 32, out[2]);
      dst += 48;
    }
  }

  // Pairs of BGRA blocks, n times (WideBlocks), two pairs at a time where there are two. The
  // pointers go into locals: stores of bytes may alias the members, which would be reloaded after
  // every store.
  template <Store kStore, bool kClamp>
  [[gnu::target("avx2"), gnu::always_inline]] void SixteenRun(const WideYcbcrToRgb& wide,
                                                              std::uint32_t n) {
    Source s = src;
    Alpha a = alpha;
    std::uint8_t* d = dst;
    const auto groups = [&](auto count) __attribute__((always_inline, target("avx2"))) {
      constexpr int kGroups = decltype(count)::value;
      __m256i x[kGroups], b[kGroups], g[kGroups], r[kGroups];
      for (int i = 0; i < kGroups; ++i) {
        x[i] = s.SixteenBytes();
        s.NextSixteen();
      }
      ConvertSixteens<kGroups, kClamp, Source::kLumaFirst>(x, wide, b, g, r);
      for (int i = 0; i < kGroups; ++i) {
        PutBgraSixteen<kStore>(d, b[i], g[i], r[i], a.Sixteen());
        a.NextSixteen();
        d += 64;
      }
    };
    for (; n >= 2; n -= 2) groups(std::integral_constant<int, 2>{});
    if (n != 0) groups(std::integral_constant<int, 1>{});
    src = s;
    alpha = a;
    dst = d;
  }

  // Two BGRA blocks in one (WiderBlocks).
  template <Store kStore>
  [[gnu::target("avx2"), gnu::always_inline]] void Sixteen(const WideYcbcrToRgb& wide) {
    SixteenRun<kStore, true>(wide, 1);
  }

  // Four BGRA blocks in one (WiderBlocks).
  template <Store kStore, bool kClamp>
  [[CHROMANT_512]] void ThirtyTwo(const WiderYcbcrToRgb& wider) {
    __m512i y, uv, b, g, r, o0, o1;
    src.ThirtyTwo(y, uv);
    ConvertThirtyTwo<kClamp>(y, uv, wider, b, g, r);
    InterleaveBgraThirtyTwo(b, g, r, alpha.ThirtyTwo(), o0, o1);
    Put64<kStore>(dst, o0);
    Put64<kStore>(dst + 64, o1);
    src.NextThirtyTwo();
    alpha.NextThirtyTwo();
    dst += 128;
  }

  void EndLine(std::uint32_t width) {
    src.EndLine(width);
    alpha.EndLine(width);
    dst = Step(dst + (width & 1) * kBytes, dst_skip);
  }
};

template <class Source>
Source MakeSource(const TranscodeDescriptor& d) {
  if constexpr (std::is_same_v<Source, PlanarSource>) {
    return {d.pSrc, SrcChromaOffset(d), d.lSrcLineSkip};
  } else {
    return {d.pSrc, d.lSrcLineSkip};
  }
}

template <class Alpha>
Alpha MakeAlpha(const TranscodeDescriptor& d) {
  if constexpr (std::is_same_v<Alpha, PlaneAlpha>) {
    return {d.pSrcAlpha, d.lSrcAlphaLineSkip};
  } else {
    return ConstantAlpha(d.ulConstantAlpha);
  }
}

struct LineShape {
  std::uint32_t lines, width;
};

// Lines that follow one another without a gap in every plane go as one long line: the same pairs
// in the same order, without a start and an end for each line. The aligned walk takes whole
// blocks of every line only, so its lines join only when they are whole blocks.
template <Walk kWalk, class Line>
LineShape ShapeOfWalk(const TranscodeDescriptor& d) {
  const bool gapless =
      d.lSrcLineSkip == 0 && d.lDstLineSkip == 0 &&
      (!std::is_same_v<decltype(Line::alpha), PlaneAlpha> || d.lSrcAlphaLineSkip == 0);
  const std::uint32_t unit = kWalk == Walk::kAligned ? Line::kBlockPixels : 2;
  const std::uint64_t pixels = std::uint64_t{d.ulSrcLines} * d.ulDstWidth;
  if (kWalk != Walk::kScalar && gapless && d.ulDstWidth % unit == 0 && d.ulSrcLines != 0 &&
      pixels <= std::numeric_limits<std::uint32_t>::max()) {
    return {1, static_cast<std::uint32_t>(pixels)};
  }
  return {d.ulSrcLines, d.ulDstWidth};
}

template <class Source, class Alpha, RgbTarget kTarget, std::uint32_t kThreshold>
struct RgbEqualSizeKernel {
  template <Walk kWalk, bool kStream>
  struct K {
    static void Run(const TranscodeDescriptor& d, const CinemaRangeSource& setting,
                    int widest_bits) {
      using Line = RgbLine<Source, Alpha, kTarget, kThreshold>;
      const YcbcrToRgb colour(d, setting);
      Line f{MakeSource<Source>(d), MakeAlpha<Alpha>(d), d.pDst, d.lDstLineSkip, colour};
      const LineShape shape = ShapeOfWalk<kWalk, Line>(d);
      Prefetch(d.pSrc);
      // The BGRA blocks also come sixteen pixels at a time where the processor allows (and the
      // 512-bit runner ends its lines with sixteen-pixel blocks).
      if constexpr (kTarget == RgbTarget::kBgr32 && kWalk != Walk::kScalar) {
        const VectorWidth widest =
            FitsSixteenPixelStep(colour) ? WidestVectors() : VectorWidth::k128;
        if (widest_bits >= 512 && widest == VectorWidth::k512) {
          WalkPairLines<kWalk, kStream>(f, shape.lines, shape.width, WiderBlocks{});
          return;
        }
        if (widest_bits >= 256 && widest != VectorWidth::k128) {
          WideYcbcrToRgb wide;
          FillWide(colour, wide);
          WalkPairLines<kWalk, kStream>(f, shape.lines, shape.width, WideBlocks{wide});
          return;
        }
      }
      WalkPairLines<kWalk, kStream>(f, shape.lines, shape.width);
    }
  };
};

template <class Source, class Alpha, RgbTarget kTarget, std::uint32_t kThreshold>
void RunRgbEqualSize(const KernelOverride& k, const TranscodeDescriptor& d,
                     const CinemaRangeSource& setting) {
  Dispatch<RgbEqualSizeKernel<Source, Alpha, kTarget, kThreshold>::template K>(k, d, setting,
                                                                               k.widest_bits);
}

template <class S>
constexpr bool kHasChromaPlane = requires(S s) {
  s.chroma_offset;
};

template <class Source>
void RunRgbReduction(const TranscodeDescriptor& d, const CinemaRangeSource& setting) {
  const YcbcrToRgb colour(d, setting);
  const std::int64_t chroma_offset = ReducedSrcChromaOffset(d);
  std::uint8_t* dst = d.pDst;
  Prefetch(d.pSrc);
  WalkReducedLines(d, [&](const std::uint8_t* start) {
    const Source src = [&] {
      if constexpr (kHasChromaPlane<Source>) {
        return Source{start, chroma_offset};
      } else {
        return Source{start};
      }
    }();
    RgbLine<Source, ConstantAlpha, RgbTarget::kBgr32, 8> f{src, ConstantAlpha(d.ulConstantAlpha),
                                                           dst, d.lDstLineSkip, colour};
    if (d.bStreamingStores != 0) {
      WalkPairLines<Walk::kGeneral, true>(f, 1, d.ulDstWidth);
    } else {
      WalkPairLines<Walk::kGeneral, false>(f, 1, d.ulDstWidth);
    }
    dst = f.dst;
  });
  if (d.bStreamingStores != 0) _mm_sfence();
}

bool IsRgbTableDispatched(const RgbConversion& c) {
  return c.target == RgbTarget::kBgr32 && !c.alpha_plane &&
         (c.source == YcbcrSource::kUyvy || c.source == YcbcrSource::kPlanar);
}

// The alignment tests of each converter. Every one also requires the destination skip to keep
// line starts on 16-byte boundaries, which the aligned kernels rely on.
bool AlignedForRgb(const RgbConversion& c, const TranscodeDescriptor& d) {
  if (!Multiple(d.lDstLineSkip, 16) || !IsAligned16(d.pDst)) return false;
  if (c.target == RgbTarget::kBgr24) {
    return Multiple(d.lDstStride, 48) && Multiple(d.ulDstWidth, 16u);
  }
  if (c.source == YcbcrSource::kPlanar && c.alpha_plane) {
    return Multiple(d.lDstStride, 16) && Multiple(d.ulDstWidth, 16u);
  }
  if (IsRgbTableDispatched(c)) {
    const KernelClass k = ClassifyKernel(d);
    return k.kernel_class <= 1;
  }
  return IsAligned16(d.pSrc) && Multiple(d.lSrcStride, 16) && Multiple(d.lDstStride, 32) &&
         Multiple(d.ulDstWidth, 8u);
}

template <class Source>
void RunRgbSource(const RgbConversion& c, const KernelOverride& k, const TranscodeDescriptor& d,
                  const CinemaRangeSource& setting) {
  if (c.target == RgbTarget::kBgr24) {
    RunRgbEqualSize<Source, ConstantAlpha, RgbTarget::kBgr24, 16>(k, d, setting);
  } else if (!c.alpha_plane) {
    RunRgbEqualSize<Source, ConstantAlpha, RgbTarget::kBgr32, 16>(k, d, setting);
  } else if constexpr (std::is_same_v<Source, PlanarSource>) {
    // This converter writes its blocks with ordinary stores whatever the streaming byte says.
    KernelOverride ordinary = k;
    ordinary.streaming = false;
    RunRgbEqualSize<Source, PlaneAlpha, RgbTarget::kBgr32, 16>(ordinary, d, setting);
  } else {
    RunRgbEqualSize<Source, PlaneAlpha, RgbTarget::kBgr32, 8>(k, d, setting);
  }
}

}  // namespace

HResult ConvertYcbcrToRgb(const RgbConversion& c, const TranscodeDescriptor& d,
                          const CinemaRangeSource& setting, const Override& forced) {
  const bool table = IsRgbTableDispatched(c);
  const std::uint32_t mode = ClassifyKernel(d).mode;
  if (mode != 0) {
    // Only the table-dispatched converters reduce, and none of them enlarges.
    if (!table || mode >= 3) return imaging::kENotImpl;
    if (d.ulScaleDirection != 1 && d.ulScaleDirection != 2) return imaging::kEInvalidArg;
    if (d.ulDstLines == 0 || d.ulDstWidth == 0) return imaging::kSOk;
    if (d.pSrc == nullptr || d.pDst == nullptr) return imaging::kEPointer;
    if (!SourceHoldsReduction(d, mode == 1 ? 2 : 4)) return imaging::kEInvalidArg;
    if (c.source == YcbcrSource::kUyvy) {
      mode == 1 ? RunRgbReduction<DecimatedUyvySource<2>>(d, setting)
                : RunRgbReduction<DecimatedUyvySource<4>>(d, setting);
    } else {
      mode == 1 ? RunRgbReduction<DecimatedPlanarSource<2>>(d, setting)
                : RunRgbReduction<DecimatedPlanarSource<4>>(d, setting);
    }
    return imaging::kSOk;
  }
  if (IsEmpty(d)) return imaging::kSOk;
  if (d.pSrc == nullptr || d.pDst == nullptr || (c.alpha_plane && d.pSrcAlpha == nullptr)) {
    return imaging::kEPointer;
  }
  const KernelOverride k = ChooseKernel(AlignedForRgb(c, d), d, forced);
  switch (c.source) {
    case YcbcrSource::kYuyv:
      RunRgbSource<InterleavedSource<Layout422::kYuyv>>(c, k, d, setting);
      break;
    case YcbcrSource::kUyvy:
      RunRgbSource<InterleavedSource<Layout422::kUyvy>>(c, k, d, setting);
      break;
    case YcbcrSource::kUvyy:
      RunRgbSource<InterleavedSource<Layout422::kUvyy>>(c, k, d, setting);
      break;
    case YcbcrSource::kPlanar:
      RunRgbSource<PlanarSource>(c, k, d, setting);
      break;
  }
  return imaging::kSOk;
}

}  // namespace chromant

using chromant::RgbConversion;
using chromant::RgbTarget;
using chromant::TranscodeDescriptor;
using chromant::YcbcrSource;

namespace {

std::int32_t ExportRgb(const TranscodeDescriptor* d, YcbcrSource source, bool alpha_plane,
                       RgbTarget target) {
  return chromant::GuardedExport(d, [&](const TranscodeDescriptor& desc) {
    return chromant::ConvertYcbcrToRgb({source, alpha_plane, target}, desc,
                                       chromant::SystemCinemaRangeSource());
  });
}

}  // namespace

std::int32_t ZEBK_SSE2_Y8PUV8I_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kPlanar, false, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_YUYV16I_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kYuyv, false, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_UYVY16I_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kUyvy, false, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kPlanar, true, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_YUYV16IA8P_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kYuyv, true, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_UYVY16IA8P_BGR32I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kUyvy, true, RgbTarget::kBgr32);
}
std::int32_t ZEBK_SSE2_Y8PUV8I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kPlanar, false, RgbTarget::kBgr24);
}
std::int32_t ZEBK_SSE2_UVYY16I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kUvyy, false, RgbTarget::kBgr24);
}
std::int32_t ZEBK_SSE2_YUYV16I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kYuyv, false, RgbTarget::kBgr24);
}
std::int32_t ZEBK_SSE2_UYVY16I_BGR24I_EX(const TranscodeDescriptor* d) {
  return ExportRgb(d, YcbcrSource::kUyvy, false, RgbTarget::kBgr24);
}
