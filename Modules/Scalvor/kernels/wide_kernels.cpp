#include "Modules/Scalvor/kernels/wide_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace scalvor {

#define SCALVOR_AVX2 __attribute__((target("avx2")))

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2") != 0;
  return have;
}

namespace {

// The source pair of one output (its pixel and the next, eight bytes) in every 64-bit lane: a
// load alone, which leaves the shuffle unit to the interpolation.
SCALVOR_AVX2 inline __m256i WidePairEverywhere(const std::uint8_t* src, std::int32_t offset) {
  std::int64_t pair;
  std::memcpy(&pair, src + offset, 8);
  return _mm256_set1_epi64x(pair);
}

// Four outputs' pairs, in the 64-bit lanes in the order given.
SCALVOR_AVX2 inline __m256i WideFourPairs(const std::uint8_t* src, std::int32_t q0, std::int32_t q1,
                                          std::int32_t q2, std::int32_t q3) {
  const __m256i low =
      _mm256_blend_epi32(WidePairEverywhere(src, q0), WidePairEverywhere(src, q1), 0x0C);
  const __m256i high =
      _mm256_blend_epi32(WidePairEverywhere(src, q2), WidePairEverywhere(src, q3), 0xC0);
  return _mm256_blend_epi32(low, high, 0xF0);
}

// Four outputs from their pairs (two in each lane) and their doubled fractions (a word per
// byte): s0 + (d x 2f + 16384) >> 15 with d = s1 - s0, which is (s0 x 16384 + f x d + 8192) >> 14
// exactly, since s0 x 16384 leaves the rounding and the shift alone.
SCALVOR_AVX2 inline __m256i WideInterpolate4(__m256i pairs, __m256i fractions) {
  // Each pixel's s0 and s1 bytes of one channel side by side in a 16-bit lane.
  const __m256i side_by_side =
      _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                       8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i t = _mm256_shuffle_epi8(pairs, side_by_side);
  const __m256i s0 = _mm256_and_si256(t, _mm256_set1_epi16(0xFF));
  const __m256i s1 = _mm256_srli_epi16(t, 8);
  return _mm256_add_epi16(s0, _mm256_mulhrs_epi16(_mm256_sub_epi16(s1, s0), fractions));
}

SCALVOR_AVX2 inline std::int32_t WideAdvance(std::int32_t acc, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(acc) +
                                   static_cast<std::uint32_t>(step));
}

}  // namespace

SCALVOR_AVX2 int LinearPixels4Avx2(const std::uint8_t* src, std::uint8_t* dst, int count,
                                   std::int32_t start, std::int32_t step) {
  // The accumulators of the eight outputs of a group, one per 32-bit lane: outputs 0-3 in the
  // low lane, 4-7 in the high one.
  std::int32_t first[8];
  std::int32_t acc = start;
  for (int k = 0; k < 8; ++k) {
    first[k] = acc;
    acc = WideAdvance(acc, step);
  }
  __m256i accs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i eight_steps =
      _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(step) * 8u));
  // The doubled fraction of outputs (0, 1 | 4, 5) and (2, 3 | 6, 7), four words each.
  const __m256i spread_a = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0,
                                            1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
  const __m256i spread_b = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,
                                            8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
  int j = 0;
  for (; j + 8 <= count; j += 8) {
    // The byte offsets of the eight source pairs, through memory into the address registers.
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_slli_epi32(_mm256_srai_epi32(accs, 14), 2));
    const __m256i doubled = _mm256_slli_epi32(_mm256_and_si256(accs, _mm256_set1_epi32(0x3FFF)), 1);
    const __m256i x = WideInterpolate4(WideFourPairs(src, at[0], at[1], at[4], at[5]),
                                       _mm256_shuffle_epi8(doubled, spread_a));
    const __m256i y = WideInterpolate4(WideFourPairs(src, at[2], at[3], at[6], at[7]),
                                       _mm256_shuffle_epi8(doubled, spread_b));
    // Lane by lane: outputs 0-3, then 4-7.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * j), _mm256_packus_epi16(x, y));
    accs = _mm256_add_epi32(accs, eight_steps);
  }
  return j;
}

namespace {

// Sixteen bytes of each 128-bit lane picked from that lane's 32-byte window, split over `low`
// (bytes 0-15) and `high` (16-31): every index below 32.
SCALVOR_AVX2 inline __m256i WidePick32(__m256i low, __m256i high, __m256i index) {
  // Bit 4 of each index, moved to bit 7, chooses the half.
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(low, index), _mm256_shuffle_epi8(high, index),
                            _mm256_slli_epi16(index, 3));
}

SCALVOR_AVX2 inline __m256i WideLoadLanes(const std::uint8_t* low_lane,
                                          const std::uint8_t* high_lane) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low_lane))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high_lane)), 1);
}

// Where eight groups of a 4:2:2 line read, and with what weights: each 128-bit lane's sixteen
// byte indices into its 32-byte window (the first sample of each output byte), the same for the
// samples after them, and the doubled fractions, a word per output byte, in the two halves
// that unpacking the bytes gives.
struct Wide422Block {
  __m256i first;
  __m256i second;
  __m256i fractions_low;
  __m256i fractions_high;
};

// Each position's sample (positions >> 14) as a byte offset into its lane's window: the sample
// times 2^shift, plus `offset`, less the window's start.
SCALVOR_AVX2 inline __m256i WideSampleBytes(__m256i positions, int shift, int offset,
                                            __m256i bases) {
  return _mm256_sub_epi32(_mm256_slli_epi32(_mm256_srai_epi32(positions, 14), shift),
                          _mm256_sub_epi32(bases, _mm256_set1_epi32(offset)));
}

// From the positions of the eight groups (lumas (0-3 | 8-11) in `luma_a`, (4-7 | 12-15) in
// `luma_b`, pairs (0-3 | 4-7) in `pairs`) and each lane's window start in `bases`.
template <bool kLumaFirst>
SCALVOR_AVX2 inline Wide422Block Wide422Positions(__m256i luma_a, __m256i luma_b, __m256i pairs,
                                                  __m256i bases) {
  // Byte offsets of luma 0 and of the first pair's Cb; Cr follows Cb by two bytes.
  constexpr int kLuma = kLumaFirst ? 0 : 1;
  constexpr int kCb = kLumaFirst ? 1 : 0;
  const __m256i fraction = _mm256_set1_epi32(0x7FFE);
  // One signed pack puts each lane's eight lumas in order, a word each: a 32-bit lane holds the
  // two lumas of one group.
  const __m256i lumas = _mm256_packs_epi32(WideSampleBytes(luma_a, 1, kLuma, bases),
                                           WideSampleBytes(luma_b, 1, kLuma, bases));
  const __m256i cb = WideSampleBytes(pairs, 2, kCb, bases);
  const __m256i chroma =
      _mm256_or_si256(cb, _mm256_slli_epi32(_mm256_add_epi32(cb, _mm256_set1_epi32(2)), 16));
  Wide422Block block;
  block.first = kLumaFirst ? _mm256_or_si256(lumas, _mm256_slli_epi32(chroma, 8))
                           : _mm256_or_si256(_mm256_slli_epi32(lumas, 8), chroma);
  // A sample's successor: the next luma two bytes on, the next pair's Cb or Cr four.
  block.second =
      _mm256_add_epi8(block.first, _mm256_set1_epi32(kLumaFirst ? 0x04020402 : 0x02040204));
  const __m256i luma_f =
      _mm256_packs_epi32(_mm256_and_si256(_mm256_slli_epi32(luma_a, 1), fraction),
                         _mm256_and_si256(_mm256_slli_epi32(luma_b, 1), fraction));
  const __m256i pair_once = _mm256_and_si256(_mm256_slli_epi32(pairs, 1), fraction);
  const __m256i pair_f = _mm256_or_si256(pair_once, _mm256_slli_epi32(pair_once, 16));
  block.fractions_low =
      kLumaFirst ? _mm256_unpacklo_epi16(luma_f, pair_f) : _mm256_unpacklo_epi16(pair_f, luma_f);
  block.fractions_high =
      kLumaFirst ? _mm256_unpackhi_epi16(luma_f, pair_f) : _mm256_unpackhi_epi16(pair_f, luma_f);
  return block;
}

// The 32 output bytes of eight groups whose lanes' windows start at `low` and `high`.
SCALVOR_AVX2 inline __m256i Wide422Interpolate(const std::uint8_t* low, const std::uint8_t* high,
                                               const Wide422Block& block) {
  const __m256i window_low = WideLoadLanes(low, high);
  const __m256i window_high = WideLoadLanes(low + 16, high + 16);
  const __m256i s0 = WidePick32(window_low, window_high, block.first);
  const __m256i s1 = WidePick32(window_low, window_high, block.second);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a_low = _mm256_unpacklo_epi8(s0, zero);
  const __m256i a_high = _mm256_unpackhi_epi8(s0, zero);
  const __m256i r_low = _mm256_add_epi16(
      a_low, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(s1, zero), a_low),
                                 block.fractions_low));
  const __m256i r_high = _mm256_add_epi16(
      a_high, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(s1, zero), a_high),
                                  block.fractions_high));
  return _mm256_packus_epi16(r_low, r_high);
}

template <bool kLumaFirst>
SCALVOR_AVX2 int Linear422GroupsAvx2(const std::uint8_t* src, std::uint8_t* dst, int groups,
                                     int src_bytes, std::int32_t start, std::int32_t step) {
  constexpr int kLuma = kLumaFirst ? 0 : 1;
  constexpr int kCb = kLumaFirst ? 1 : 0;
  // Positions are unsigned sums, which wrap as WideAdvance's do; the lambdas below use them
  // rather than WideAdvance, which a lambda (compiled without the function's target) could not
  // inline.
  const std::uint32_t u = static_cast<std::uint32_t>(step);
  const __m256i first = _mm256_set1_epi32(start);
  const __m256i s = _mm256_set1_epi32(step);
  // The low 128-bit lane makes groups 0-3 of each eight (lumas 0-7, pairs 0-3), the high lane
  // groups 4-7.
  __m256i luma_a =
      _mm256_add_epi32(first, _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11), s));
  __m256i luma_b =
      _mm256_add_epi32(first, _mm256_mullo_epi32(_mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15), s));
  __m256i pairs =
      _mm256_add_epi32(first, _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), s));
  const __m256i luma_advance = _mm256_set1_epi32(static_cast<std::int32_t>(16 * u));
  const __m256i pair_advance = _mm256_set1_epi32(static_cast<std::int32_t>(8 * u));
  std::uint32_t luma_acc = static_cast<std::uint32_t>(start);  // luma 2g
  std::uint32_t pair_acc = luma_acc;                           // pair g
  const auto sample = [](std::uint32_t acc, std::uint32_t ahead) {
    return static_cast<int>(static_cast<std::int32_t>(acc + ahead) >> 14);
  };
  // A lane's window starts at the first byte it reads, and must hold the last one it reads (a
  // successor).
  const auto window = [&](std::uint32_t luma, std::uint32_t pair) {
    return std::min(2 * sample(luma_acc, luma * u), 4 * sample(pair_acc, pair * u));
  };
  const auto fits = [&](int base, std::uint32_t luma, std::uint32_t pair) {
    return 2 * sample(luma_acc, luma * u) + kLuma + 2 - base <= 31 &&
           4 * sample(pair_acc, pair * u) + kCb + 6 - base <= 31;
  };
  int g = 0;
  // A step of a whole number of eighths of a sample moves every eight groups by whole samples,
  // the same number of bytes for luma and chroma: every eight then read the same pattern at
  // windows a fixed distance on, up to the last window that lies inside the line.
  if ((u & 2047) == 0 && groups >= 8) {
    int low = window(0, 0);
    int high = window(8, 4);
    if (!fits(low, 7, 3) || !fits(high, 15, 7)) return 0;
    const int move = step >> 9;
    const Wide422Block block = Wide422Positions<kLumaFirst>(
        luma_a, luma_b, pairs, _mm256_set_m128i(_mm_set1_epi32(high), _mm_set1_epi32(low)));
    for (; g + 8 <= groups && high + 32 <= src_bytes; g += 8, low += move, high += move) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * g),
                          Wide422Interpolate(src + low, src + high, block));
    }
    const std::uint32_t blocks = static_cast<std::uint32_t>(g / 8);
    luma_a =
        _mm256_add_epi32(luma_a, _mm256_set1_epi32(static_cast<std::int32_t>(blocks * 16 * u)));
    luma_b =
        _mm256_add_epi32(luma_b, _mm256_set1_epi32(static_cast<std::int32_t>(blocks * 16 * u)));
    pairs = _mm256_add_epi32(pairs, _mm256_set1_epi32(static_cast<std::int32_t>(blocks * 8 * u)));
    luma_acc += blocks * 16 * u;
    pair_acc += blocks * 8 * u;
  }
  // Near the line's end a window that would pass it starts early enough to end with it.
  for (; g + 8 <= groups; g += 8) {
    const int low = std::min(window(0, 0), src_bytes - 32);
    const int high = std::min(window(8, 4), src_bytes - 32);
    if (low < 0 || !fits(low, 7, 3) || !fits(high, 15, 7)) break;
    const Wide422Block block = Wide422Positions<kLumaFirst>(
        luma_a, luma_b, pairs, _mm256_set_m128i(_mm_set1_epi32(high), _mm_set1_epi32(low)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * g),
                        Wide422Interpolate(src + low, src + high, block));
    luma_a = _mm256_add_epi32(luma_a, luma_advance);
    luma_b = _mm256_add_epi32(luma_b, luma_advance);
    pairs = _mm256_add_epi32(pairs, pair_advance);
    luma_acc += 16 * u;
    pair_acc += 8 * u;
  }
  return g;
}

}  // namespace

int Linear422Avx2(const std::uint8_t* src, std::uint8_t* dst, int groups, int src_bytes,
                  std::int32_t start, std::int32_t step, bool luma_first) {
  return luma_first ? Linear422GroupsAvx2<true>(src, dst, groups, src_bytes, start, step)
                    : Linear422GroupsAvx2<false>(src, dst, groups, src_bytes, start, step);
}

namespace {

SCALVOR_AVX2 inline __m256i WideLoad(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The rows of a reduction are read one after the other, each in one pass: the 64 bytes `ahead`
// bytes on from `p` (the same place in the next rows read) are asked into the cache while these
// are worked on, since the processor's own prefetch only follows a row once it is being read
// (a tenth off a frame that comes from beyond the second-level cache). The sum is taken as a
// number: the address may lie outside the image, and a prefetch never faults.
SCALVOR_AVX2 inline void WideFetch(const std::uint8_t* p, std::ptrdiff_t ahead) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) +
                                             static_cast<std::uintptr_t>(ahead)),
               _MM_HINT_T0);
}

// The four 2 x 2 sums of 64 source bytes of two rows, already paired in 16-bit lanes (each
// lane's two bytes are the samples of one output on one row), as 32 output bytes: with the
// rounding, shifted by two, packed, and the 64-bit quarters put back in order.
SCALVOR_AVX2 inline __m256i WideMeans(__m256i upper0, __m256i upper1, __m256i lower0,
                                      __m256i lower1) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i two = _mm256_set1_epi16(2);
  const __m256i first = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_maddubs_epi16(upper0, ones), _mm256_maddubs_epi16(lower0, ones)),
      two);
  const __m256i second = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_maddubs_epi16(upper1, ones), _mm256_maddubs_epi16(lower1, ones)),
      two);
  return _mm256_permute4x64_epi64(
      _mm256_packus_epi16(_mm256_srli_epi16(first, 2), _mm256_srli_epi16(second, 2)), 0xD8);
}

// The source bytes of each output byte of a group, side by side: Cb of both groups, the two
// lumas of the first, Cr of both, the two lumas of the second (in the group's own order).
SCALVOR_AVX2 inline __m256i Halve422Order(bool luma_first) {
  return luma_first ? _mm256_setr_epi8(0, 2, 1, 5, 4, 6, 3, 7, 8, 10, 9, 13, 12, 14, 11, 15, 0, 2,
                                       1, 5, 4, 6, 3, 7, 8, 10, 9, 13, 12, 14, 11, 15)
                    : _mm256_setr_epi8(0, 4, 1, 3, 2, 6, 5, 7, 8, 12, 9, 11, 10, 14, 13, 15, 0, 4,
                                       1, 3, 2, 6, 5, 7, 8, 12, 9, 11, 10, 14, 13, 15);
}

}  // namespace

SCALVOR_AVX2 int HalvePlaneAvx2(const std::uint8_t* upper, const std::uint8_t* lower,
                                std::uint8_t* dst, int pixels, std::ptrdiff_t ahead) {
  int j = 0;
  for (; j + 32 <= pixels; j += 32) {
    const std::uint8_t* a = upper + 2 * j;
    const std::uint8_t* b = lower + 2 * j;
    WideFetch(a, ahead);
    WideFetch(b, ahead);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j),
                        WideMeans(WideLoad(a), WideLoad(a + 32), WideLoad(b), WideLoad(b + 32)));
  }
  return j;
}

SCALVOR_AVX2 int Halve422Avx2(const std::uint8_t* upper, const std::uint8_t* lower,
                              std::uint8_t* dst, int groups, bool luma_first,
                              std::ptrdiff_t ahead) {
  const __m256i order = Halve422Order(luma_first);
  int g = 0;
  for (; g + 8 <= groups; g += 8) {
    const std::uint8_t* a = upper + 8 * g;
    const std::uint8_t* b = lower + 8 * g;
    WideFetch(a, ahead);
    WideFetch(b, ahead);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * g),
                        WideMeans(_mm256_shuffle_epi8(WideLoad(a), order),
                                  _mm256_shuffle_epi8(WideLoad(a + 32), order),
                                  _mm256_shuffle_epi8(WideLoad(b), order),
                                  _mm256_shuffle_epi8(WideLoad(b + 32), order)));
  }
  return g;
}

SCALVOR_AVX2 int Decimate422Avx2(const std::uint8_t* src, std::uint8_t* dst, int groups,
                                 bool luma_first, std::ptrdiff_t ahead) {
  // The four bytes each group keeps of every eight, packed into the low half of each lane: its
  // own Cb, Cr and first luma, and the next group's first luma as its second.
  const __m256i keep =
      luma_first ? _mm256_setr_epi8(0, 1, 4, 3, 8, 9, 12, 11, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                    4, 3, 8, 9, 12, 11, -1, -1, -1, -1, -1, -1, -1, -1)
                 : _mm256_setr_epi8(0, 1, 2, 5, 8, 9, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                                    2, 5, 8, 9, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  int g = 0;
  for (; g + 8 <= groups; g += 8) {
    const std::uint8_t* s = src + 8 * g;
    WideFetch(s, ahead);
    const __m256i first = _mm256_shuffle_epi8(WideLoad(s), keep);
    const __m256i second = _mm256_shuffle_epi8(WideLoad(s + 32), keep);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * g),
                        _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(first, second), 0xD8));
  }
  return g;
}

SCALVOR_AVX2 int BlendBlocksAvx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                                 int weight_b, int weight_a, int bytes) {
  // The SSE2 blocks' sums, two 16-byte blocks a step: every step stays within its 16-byte lane.
  int i = 0;
  if (weight_a + weight_b == 16384 && weight_b >= 0 && weight_b < 16384) {
    // With the weights adding up to one, a x weight_a + b x weight_b = a x 16384 + weight_b x
    // (b - a): the result is a + (weight_b x (b - a) + 8192) >> 14, one rounding multiply of the
    // difference by 2 x weight_b, on the even and the odd bytes in their 16-bit lanes.
    const __m256i doubled = _mm256_set1_epi16(static_cast<std::int16_t>(2 * weight_b));
    const __m256i even = _mm256_set1_epi16(0xFF);
    for (; i + 32 <= bytes; i += 32) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
      const __m256i xe = _mm256_and_si256(x, even);
      const __m256i xo = _mm256_srli_epi16(x, 8);
      const __m256i re = _mm256_add_epi16(
          xe, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_and_si256(y, even), xe), doubled));
      const __m256i ro = _mm256_add_epi16(
          xo, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_epi16(y, 8), xo), doubled));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          _mm256_or_si256(re, _mm256_slli_epi16(ro, 8)));
    }
    return i;
  }
  const __m256i weights = _mm256_set1_epi32(static_cast<int>(
      (static_cast<std::uint32_t>(weight_b) << 16) | static_cast<std::uint16_t>(weight_a)));
  const __m256i round = _mm256_set1_epi32(8192);
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 32 <= bytes; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo = _mm256_unpacklo_epi8(x, y);
    const __m256i hi = _mm256_unpackhi_epi8(x, y);
    const __m256i l0 = _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), weights);
    const __m256i l1 = _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), weights);
    const __m256i h0 = _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), weights);
    const __m256i h1 = _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), weights);
    const __m256i w0 = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(l0, round), 14),
                                          _mm256_srai_epi32(_mm256_add_epi32(l1, round), 14));
    const __m256i w1 = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(h0, round), 14),
                                          _mm256_srai_epi32(_mm256_add_epi32(h1, round), 14));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(w0, w1));
  }
  return i;
}

#undef SCALVOR_AVX2

}  // namespace scalvor
