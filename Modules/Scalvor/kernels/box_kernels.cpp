#include "Modules/Scalvor/kernels/box_kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Modules/Scalvor/kernels/simd_common.h"

#if SCALVOR_HAVE_SSE2
#include <immintrin.h>
#endif

namespace scalvor {
namespace {

// One component of a layout: its first sample position and the step to the next, or the
// U V Y Y luma, which takes the positions 2, 3, 6, 7, ... in order.
struct BoxComponent {
  int first;
  int step;  // 0: the U V Y Y luma sequence
};

struct BoxLayout {
  int count;
  BoxComponent components[4];
};

constexpr BoxLayout kLayouts[12] = {
    {3, {{0, 4}, {1, 2}, {2, 4}}},          // U Y V Y
    {3, {{0, 4}, {1, 4}, {2, 0}}},          // U V Y Y
    {3, {{0, 2}, {1, 4}, {3, 4}}},          // Y U Y V
    {4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},  // four bytes a pixel
    {3, {{0, 3}, {1, 3}, {2, 3}}},          // B G R
    {4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},  // B G R A
    {1, {{0, 1}}},                          // one plane
    {3, {{0, 4}, {1, 2}, {2, 4}}},          // the same in words
    {3, {{0, 2}, {1, 4}, {3, 4}}},
    {3, {{0, 3}, {1, 3}, {2, 3}}},
    {4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
    {1, {{0, 1}}},
};

// A window's value: (S x factor + 2^22) >> 23 from plain sums, or (T + 2^22) >> 23 from scaled
// sums, whose window adds up to T = S x factor (modulo 2^32, which S x factor + 2^22 never
// reaches).
template <bool kScaled>
inline std::uint32_t BoxValue(std::uint32_t sum, std::uint32_t factor, std::uint32_t limit) {
  if constexpr (kScaled) {
    return std::min((sum + 4194304u) >> 23, limit);
  } else {
    return std::min((sum * factor + 4194304u) >> 23, limit);
  }
}

template <bool kWide>
inline void StoreSample(std::uint8_t* dst, int position, std::uint32_t value) {
  if constexpr (kWide) {
    dst[2 * position] = static_cast<std::uint8_t>(value);
    dst[2 * position + 1] = static_cast<std::uint8_t>(value >> 8);
  } else {
    dst[position] = static_cast<std::uint8_t>(value);
  }
}

// The running window along one component whose n samples lie at Position(i).
template <bool kWide, bool kScaled, class Position>
void SlideComponent(const std::uint32_t* sums, std::uint8_t* dst, int n, Position position,
                    int left, int right, std::uint32_t factor) {
  if (n <= 0) return;
  const auto column = [&](int i) { return sums[position(std::clamp(i, 0, n - 1))]; };
  std::uint32_t sum = static_cast<std::uint32_t>(left + 1) * column(0);
  for (int i = 1; i <= right; ++i) sum += column(i);
  constexpr std::uint32_t kLimit = kWide ? 65535u : 255u;
  StoreSample<kWide>(dst, position(0), BoxValue<kScaled>(sum, factor, kLimit));
  for (int i = 1; i < n; ++i) {
    sum += column(i + right) - column(i - 1 - left);
    StoreSample<kWide>(dst, position(i), BoxValue<kScaled>(sum, factor, kLimit));
  }
}

template <int kIndex, bool kScaled = false>
void BoxEntryScalar(const std::uint32_t* sums, std::uint8_t* dst, int count, int left, int right,
                    std::uint32_t factor) {
  constexpr bool kWide = kIndex >= 7;
  constexpr BoxLayout kLayout = kLayouts[kIndex];
  for (int c = 0; c < kLayout.count; ++c) {
    const BoxComponent component = kLayout.components[c];
    if (component.step == 0) {
      const int n = count / 4 * 2 + std::clamp(count % 4 - 2, 0, 2);
      SlideComponent<kWide, kScaled>(
          sums, dst, n, [](int i) { return 4 * (i >> 1) + 2 + (i & 1); }, left, right, factor);
    } else {
      const int n = count > component.first
                        ? (count - component.first + component.step - 1) / component.step
                        : 0;
      SlideComponent<kWide, kScaled>(
          sums, dst, n, [&](int i) { return component.first + component.step * i; }, left, right,
          factor);
    }
  }
}

#if SCALVOR_HAVE_SSE2

// Low 32 bits of each lane's product, as unsigned 32-bit arithmetic gives them. Shifts and masks
// recombine the two halves, which keeps the shuffle port free for the packs.
inline __m128i MulLo32(__m128i a, __m128i factor) {
  const __m128i even = _mm_mul_epu32(a, factor);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), factor);
  return _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
}

// Four components of four samples a pixel slide together, one vector of four sums. Results are
// at most 511 (a 32-bit value shifted right by 23), so the packs below only ever clamp to 255.
template <bool kWide, bool kScaled = false>
void BoxFourComponents(const std::uint32_t* sums, std::uint8_t* dst, int count, int left, int right,
                       std::uint32_t factor) {
  const int n = count / 4;
  if (n <= 0 || count % 4 != 0) {
    BoxEntryScalar<kWide ? 10 : 5, kScaled>(sums, dst, count, left, right, factor);
    return;
  }
  const auto column = [&](int i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4 * std::clamp(i, 0, n - 1)));
  };
  [[maybe_unused]] const __m128i f = _mm_set1_epi32(static_cast<int>(factor));
  const __m128i round = _mm_set1_epi32(4194304);
  std::uint32_t first[4];
  for (int c = 0; c < 4; ++c) {
    std::uint32_t s = static_cast<std::uint32_t>(left + 1) * sums[c];
    for (int i = 1; i <= right; ++i) s += sums[4 * std::min(i, n - 1) + c];
    first[c] = s;
  }
  __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
  const auto value = [&](__m128i s) {
    if constexpr (kScaled) {
      return _mm_srli_epi32(_mm_add_epi32(s, round), 23);
    } else {
      return _mm_srli_epi32(_mm_add_epi32(MulLo32(s, f), round), 23);
    }
  };
  constexpr int kOut = kWide ? 8 : 4;  // bytes a pixel
  const auto store4 = [&](std::uint8_t* out, __m128i r0, __m128i r1, __m128i r2, __m128i r3) {
    const __m128i w01 = _mm_packs_epi32(r0, r1);
    const __m128i w23 = _mm_packs_epi32(r2, r3);
    if constexpr (kWide) {
      simd::StoreAt(out, w01);
      simd::StoreAt(out + 16, w23);
    } else {
      simd::StoreAt(out, _mm_packus_epi16(w01, w23));
    }
  };
  const auto store1 = [&](std::uint8_t* out, __m128i r) {
    const __m128i w = _mm_packs_epi32(r, _mm_setzero_si128());
    if constexpr (kWide) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), w);
    } else {
      const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
      std::memcpy(out, &bytes, 4);
    }
  };
  // Where neither end of the window reaches past the line, the entering and the leaving column
  // move one pixel a step without any clamping.
  const int middle_begin = std::min(n, left + 1);
  const int middle_end = std::max(middle_begin, n - right);
  int i = 0;
  store1(dst, value(sum));
  for (i = 1; i < middle_begin; ++i) {
    sum = _mm_sub_epi32(_mm_add_epi32(sum, column(i + right)), column(i - 1 - left));
    store1(dst + kOut * i, value(sum));
  }
  const __m128i* enter = reinterpret_cast<const __m128i*>(sums + 4 * (i + right));
  const __m128i* leave = reinterpret_cast<const __m128i*>(sums + 4 * (i - 1 - left));
  const auto step = [&]() {
    sum = _mm_sub_epi32(_mm_add_epi32(sum, _mm_loadu_si128(enter++)), _mm_loadu_si128(leave++));
    return value(sum);
  };
  // Each pixel's sum depends on the one before it. The changes of four pixels are formed apart
  // from that chain and joined pairwise, so that the chain holds one addition for two pixels;
  // the sums are the same modulo 2^32.
  for (; i + 4 <= middle_end; i += 4) {
    const auto change = [&](int k) {
      return _mm_sub_epi32(_mm_loadu_si128(enter + k), _mm_loadu_si128(leave + k));
    };
    const __m128i d0 = change(0);
    const __m128i d2 = change(2);
    const __m128i s0 = _mm_add_epi32(sum, d0);
    const __m128i s1 = _mm_add_epi32(sum, _mm_add_epi32(d0, change(1)));
    const __m128i s2 = _mm_add_epi32(s1, d2);
    sum = _mm_add_epi32(s1, _mm_add_epi32(d2, change(3)));
    enter += 4;
    leave += 4;
    store4(dst + kOut * i, value(s0), value(s1), value(s2), value(sum));
  }
  for (; i < middle_end; ++i) store1(dst + kOut * i, step());
  for (; i < n; ++i) {
    sum = _mm_sub_epi32(_mm_add_epi32(sum, column(i + right)), column(i - 1 - left));
    store1(dst + kOut * i, value(sum));
  }
}

template <int kIndex>
void BoxEntrySimd(const std::uint32_t* sums, std::uint8_t* dst, int count, int left, int right,
                  std::uint32_t factor) {
  if constexpr (kIndex == 3 || kIndex == 5) {
    BoxFourComponents<false>(sums, dst, count, left, right, factor);
  } else if constexpr (kIndex == 10) {
    BoxFourComponents<true>(sums, dst, count, left, right, factor);
  } else {
    BoxEntryScalar<kIndex>(sums, dst, count, left, right, factor);
  }
}

template <int kIndex>
void ScaledBoxEntrySimd(const std::uint32_t* sums, std::uint8_t* dst, int count, int left,
                        int right, std::uint32_t factor) {
  if constexpr (kIndex == 3 || kIndex == 5) {
    BoxFourComponents<false, true>(sums, dst, count, left, right, factor);
  } else {
    BoxEntryScalar<kIndex, true>(sums, dst, count, left, right, factor);
  }
}

#endif  // SCALVOR_HAVE_SSE2

template <bool kSimd, int... kI>
constexpr BoxFilterKernelArray MakeTable(std::integer_sequence<int, kI...>) {
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) return {&BoxEntrySimd<kI>...};
#endif
  return {&BoxEntryScalar<kI>...};
}

template <bool kSimd, int... kI>
constexpr ScaledBoxFilterKernelArray MakeScaledTable(std::integer_sequence<int, kI...>) {
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) return {&ScaledBoxEntrySimd<kI>...};
#endif
  return {&BoxEntryScalar<kI, true>...};
}

// Scaled column sums: sum k += (entering - leaving) x factor for the samples of one line, in
// unsigned 32-bit arithmetic (modulo 2^32). Adding a line is sliding against a line of zeros.
template <bool kFromZero>
void SlideScaledSamples(const std::uint8_t* leaving, const std::uint8_t* entering,
                        std::uint32_t* sums, int begin, int end, std::uint32_t factor) {
  for (int b = begin; b < end; ++b) {
    const int delta = entering[b] - (kFromZero ? 0 : leaving[b]);
    sums[b] += static_cast<std::uint32_t>(delta) * factor;
  }
}

#if SCALVOR_HAVE_SSE2
// SlideScaledSamples sixteen bytes at a time in 512-bit vectors: each difference and product
// in a 32-bit lane of its own, which is the sum's own modulo-2^32 arithmetic. Returns where it
// stopped (the last whole sixteen before `end`).
template <bool kFromZero>
[[gnu::target("avx512f")]] int SlideScaledSixteens(const std::uint8_t* leaving,
                                                   const std::uint8_t* entering,
                                                   std::uint32_t* sums, int begin, int end,
                                                   std::uint32_t factor) {
  // The masked form with every lane set: the plain one of this compiler's headers starts from
  // an undefined vector and sets off its uninitialised-use warning.
  constexpr __mmask16 kAll = 0xFFFF;
  const __m512i f = _mm512_set1_epi32(static_cast<int>(factor));
  int b = begin;
  for (; b + 16 <= end; b += 16) {
    if constexpr (!kFromZero) {
      if ((b & 63) == (begin & 63)) {
        _mm_prefetch(reinterpret_cast<const char*>(leaving + b + 512), _MM_HINT_T0);
      }
    }
    __m512i delta = _mm512_maskz_cvtepu8_epi32(
        kAll, _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + b)));
    if constexpr (!kFromZero) {
      delta = _mm512_sub_epi32(
          delta, _mm512_maskz_cvtepu8_epi32(
                     kAll, _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + b))));
    }
    std::uint32_t* at = sums + b;
    _mm512_storeu_si512(at, _mm512_add_epi32(_mm512_loadu_si512(at), _mm512_mullo_epi32(delta, f)));
  }
  return b;
}
#endif

template <bool kFromZero, bool kSimd>
void SlideScaled(const std::uint8_t* leaving, const std::uint8_t* entering, std::uint32_t* sums,
                 int bytes, int head, int tail, std::uint32_t factor) {
#if SCALVOR_HAVE_SSE2
  const int middle = bytes - head - tail;
  if (kSimd && head >= 0 && tail >= 0 && middle >= 0 && middle % 16 == 0) {
    SlideScaledSamples<kFromZero>(leaving, entering, sums, 0, head, factor);
    if (simd::WidestVectorBits() >= 512) {
      const int b = SlideScaledSixteens<kFromZero>(leaving, entering, sums, head, bytes, factor);
      SlideScaledSamples<kFromZero>(leaving, entering, sums, b, bytes, factor);
      return;
    }
    // delta x factor modulo 2^32 from 16-bit multiplies, delta a signed 16-bit difference of two
    // bytes: with factor = high x 2^16 + low, the product's low half is the low half of
    // delta x low, and its high half is the high half of delta x low plus delta x high (modulo
    // 2^16). _mm_mulhi_epi16 reads a low word of 2^15 or more as low - 2^16, which takes delta
    // off that high half: the high word it is paired with carries one more.
    const std::uint32_t low = factor & 0xFFFFu;
    const std::uint32_t high = (factor >> 16) + (low >= 0x8000u ? 1u : 0u);
    const __m128i low_word = _mm_set1_epi16(static_cast<std::int16_t>(low));
    const __m128i high_word = _mm_set1_epi16(static_cast<std::int16_t>(high));
    const __m128i zero = _mm_setzero_si128();
    const auto apply = [&](std::uint32_t* at, __m128i delta) {
      const __m128i lo = _mm_mullo_epi16(delta, low_word);
      const __m128i hi =
          _mm_add_epi16(_mm_mulhi_epi16(delta, low_word), _mm_mullo_epi16(delta, high_word));
      __m128i* p = reinterpret_cast<__m128i*>(at);
      _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), _mm_unpacklo_epi16(lo, hi)));
      _mm_storeu_si128(p + 1, _mm_add_epi32(_mm_loadu_si128(p + 1), _mm_unpackhi_epi16(lo, hi)));
    };
    for (int b = head; b < head + middle; b += 16) {
      if constexpr (!kFromZero) {
        // The leaving line was read a window's height ago and has left the first-level cache:
        // asking for it early keeps the slide from waiting on it.
        if ((b & 63) == (head & 63)) {
          _mm_prefetch(reinterpret_cast<const char*>(leaving + b + 512), _MM_HINT_T0);
        }
      }
      const __m128i in = simd::LoadAt(entering + b);
      __m128i in_lo = _mm_unpacklo_epi8(in, zero);
      __m128i in_hi = _mm_unpackhi_epi8(in, zero);
      if constexpr (!kFromZero) {
        const __m128i out = simd::LoadAt(leaving + b);
        in_lo = _mm_sub_epi16(in_lo, _mm_unpacklo_epi8(out, zero));
        in_hi = _mm_sub_epi16(in_hi, _mm_unpackhi_epi8(out, zero));
      }
      apply(sums + b, in_lo);
      apply(sums + b + 8, in_hi);
    }
    SlideScaledSamples<kFromZero>(leaving, entering, sums, head + middle, bytes, factor);
    return;
  }
#endif
  SlideScaledSamples<kFromZero>(leaving, entering, sums, 0, bytes, factor);
}

// Column-sum builders. kSign +1 adds, -1 subtracts; kWide reads whole little-endian words.
template <int kSign, bool kWide>
void SumSamples(const std::uint8_t* line, std::uint32_t* sums, int begin, int end) {
  if constexpr (kWide) {
    for (int b = begin & ~1; b + 1 < end; b += 2) {
      const std::uint32_t word = line[b] | (static_cast<std::uint32_t>(line[b + 1]) << 8);
      sums[b / 2] += kSign > 0 ? word : 0u - word;
    }
  } else {
    for (int b = begin; b < end; ++b) sums[b] += kSign > 0 ? line[b] : 0u - line[b];
  }
}

template <int kSign, bool kWide, bool kSimd>
void BuildSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head, int tail) {
#if SCALVOR_HAVE_SSE2
  if constexpr (kSimd) {
    const int middle = bytes - head - tail;
    if (head >= 0 && tail >= 0 && middle >= 0 && middle % 16 == 0 && (!kWide || head % 2 == 0)) {
      SumSamples<kSign, kWide>(line, sums, 0, head);
      const __m128i zero = _mm_setzero_si128();
      const auto apply = [](std::uint32_t* at, __m128i v) {
        __m128i* p = reinterpret_cast<__m128i*>(at);
        const __m128i s = _mm_loadu_si128(p);
        _mm_storeu_si128(p, kSign > 0 ? _mm_add_epi32(s, v) : _mm_sub_epi32(s, v));
      };
      for (int b = head; b < head + middle; b += 16) {
        const __m128i x = simd::LoadAt(line + b);
        if constexpr (kWide) {
          std::uint32_t* at = sums + b / 2;
          apply(at, _mm_unpacklo_epi16(x, zero));
          apply(at + 4, _mm_unpackhi_epi16(x, zero));
        } else {
          const __m128i lo = _mm_unpacklo_epi8(x, zero);
          const __m128i hi = _mm_unpackhi_epi8(x, zero);
          std::uint32_t* at = sums + b;
          apply(at, _mm_unpacklo_epi16(lo, zero));
          apply(at + 4, _mm_unpackhi_epi16(lo, zero));
          apply(at + 8, _mm_unpacklo_epi16(hi, zero));
          apply(at + 12, _mm_unpackhi_epi16(hi, zero));
        }
      }
      SumSamples<kSign, kWide>(line, sums, head + middle, bytes);
      return;
    }
  }
#endif
  SumSamples<kSign, kWide>(line, sums, 0, bytes);
}

// One line leaves the window and one enters it: the sums change by their difference in one pass,
// which gives the same sums as a subtraction followed by an addition (arithmetic modulo 2^32).
template <bool kWide>
void SlideSums(const std::uint8_t* leaving, const std::uint8_t* entering, std::uint32_t* sums,
               int bytes, int head, int tail) {
#if SCALVOR_HAVE_SSE2
  const int middle = bytes - head - tail;
  if (head >= 0 && tail >= 0 && middle >= 0 && middle % 16 == 0 && (!kWide || head % 2 == 0)) {
    SumSamples<-1, kWide>(leaving, sums, 0, head);
    SumSamples<1, kWide>(entering, sums, 0, head);
    const __m128i zero = _mm_setzero_si128();
    const auto apply = [](std::uint32_t* at, __m128i delta) {
      __m128i* p = reinterpret_cast<__m128i*>(at);
      _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), delta));
    };
    // Sign-extends eight 16-bit differences to 32 bits, low and high four.
    const auto widen = [&](__m128i d, std::uint32_t* at) {
      const __m128i sign = _mm_cmpgt_epi16(zero, d);
      apply(at, _mm_unpacklo_epi16(d, sign));
      apply(at + 4, _mm_unpackhi_epi16(d, sign));
    };
    for (int b = head; b < head + middle; b += 16) {
      const __m128i out = simd::LoadAt(leaving + b);
      const __m128i in = simd::LoadAt(entering + b);
      if constexpr (kWide) {
        // Whole words: the difference of two words needs 32 bits.
        const __m128i lo =
            _mm_sub_epi32(_mm_unpacklo_epi16(in, zero), _mm_unpacklo_epi16(out, zero));
        const __m128i hi =
            _mm_sub_epi32(_mm_unpackhi_epi16(in, zero), _mm_unpackhi_epi16(out, zero));
        apply(sums + b / 2, lo);
        apply(sums + b / 2 + 4, hi);
      } else {
        widen(_mm_sub_epi16(_mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(out, zero)), sums + b);
        widen(_mm_sub_epi16(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(out, zero)),
              sums + b + 8);
      }
    }
    SumSamples<-1, kWide>(leaving, sums, head + middle, bytes);
    SumSamples<1, kWide>(entering, sums, head + middle, bytes);
    return;
  }
#endif
  SumSamples<-1, kWide>(leaving, sums, 0, bytes);
  SumSamples<1, kWide>(entering, sums, 0, bytes);
}

}  // namespace

constinit const BoxFilterKernelArray BoxFilterKernelTable =
    MakeTable<true>(std::make_integer_sequence<int, 12>{});
constinit const BoxFilterKernelArray BoxFilterKernelTableScalar =
    MakeTable<false>(std::make_integer_sequence<int, 12>{});
constinit const ScaledBoxFilterKernelArray ScaledBoxFilterKernelTable =
    MakeScaledTable<true>(std::make_integer_sequence<int, 7>{});
constinit const ScaledBoxFilterKernelArray ScaledBoxFilterKernelTableScalar =
    MakeScaledTable<false>(std::make_integer_sequence<int, 7>{});

void AddLineToScaledColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                               int tail, std::uint32_t factor) {
  SlideScaled<true, true>(line, line, sums, bytes, head, tail, factor);
}
void SlideScaledColumnSums(const std::uint8_t* leaving, const std::uint8_t* entering,
                           std::uint32_t* sums, int bytes, int head, int tail,
                           std::uint32_t factor) {
  SlideScaled<false, true>(leaving, entering, sums, bytes, head, tail, factor);
}
void AddLineToScaledColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                     int head, int tail, std::uint32_t factor) {
  SlideScaled<true, false>(line, line, sums, bytes, head, tail, factor);
}
void SlideScaledColumnSumsScalar(const std::uint8_t* leaving, const std::uint8_t* entering,
                                 std::uint32_t* sums, int bytes, int head, int tail,
                                 std::uint32_t factor) {
  SlideScaled<false, false>(leaving, entering, sums, bytes, head, tail, factor);
}

std::uint32_t BoxNormalisationFactor(int width, int height) {
  const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (n == 0) return 0;
  // floor(2^23 / n + 0.5) without rounding error.
  return static_cast<std::uint32_t>(((std::uint64_t{1} << 24) + n) / (2 * n));
}

void AddLineToColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                         int tail) {
  BuildSums<1, false, true>(line, sums, bytes, head, tail);
}
void SubtractLineFromColumnSums(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                                int tail) {
  BuildSums<-1, false, true>(line, sums, bytes, head, tail);
}
void AddLineToColumnSumsWide(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                             int tail) {
  BuildSums<1, true, true>(line, sums, bytes, head, tail);
}
void SubtractLineFromColumnSumsWide(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                    int head, int tail) {
  BuildSums<-1, true, true>(line, sums, bytes, head, tail);
}
void AddLineToColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes, int head,
                               int tail) {
  BuildSums<1, false, false>(line, sums, bytes, head, tail);
}
void SubtractLineFromColumnSumsScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                      int head, int tail) {
  BuildSums<-1, false, false>(line, sums, bytes, head, tail);
}
void AddLineToColumnSumsWideScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                   int head, int tail) {
  BuildSums<1, true, false>(line, sums, bytes, head, tail);
}
void SubtractLineFromColumnSumsWideScalar(const std::uint8_t* line, std::uint32_t* sums, int bytes,
                                          int head, int tail) {
  BuildSums<-1, true, false>(line, sums, bytes, head, tail);
}

void SlideColumnSums(const std::uint8_t* leaving, const std::uint8_t* entering, std::uint32_t* sums,
                     int bytes, int head, int tail) {
  SlideSums<false>(leaving, entering, sums, bytes, head, tail);
}

void SlideColumnSumsWide(const std::uint8_t* leaving, const std::uint8_t* entering,
                         std::uint32_t* sums, int bytes, int head, int tail) {
  SlideSums<true>(leaving, entering, sums, bytes, head, tail);
}

}  // namespace scalvor
