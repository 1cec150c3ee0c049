/*
 * Reduces rows by two, with a 256-bit kernel taking the front of a row and a scalar loop the rest.
 * Each function with `ahead` uses the count its wide kernel returns as the first output the scalar
 * loop still has to write; without 256-bit vectors that count is 0 and the loop does the whole
 * row. The Scalar functions run the same loops from 0, so tails and twins share one set of
 * formulas.
 */
#include "Modules/Scalvor/kernels/exact_ratio_kernels.h"

#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Scalvor/kernels/wide_kernels.h"

namespace scalvor {
namespace {

// Adding 2 before the shift rounds halves up: 1, 1, 2, 2 gives 8 >> 2 = 2. Four samples of 255
// give 1022 >> 2 = 255, so the cast loses nothing.
inline std::uint8_t MeanOfFour(int a, int b, int c, int d) {
  return static_cast<std::uint8_t>((a + b + c + d + 2) >> 2);
}

// Byte offsets of the two lumas in a four-byte group.
struct LumaOffsets {
  int first;
  int second;
};
inline LumaOffsets LumasOf(bool luma_first) {
  return luma_first ? LumaOffsets{0, 2} : LumaOffsets{1, 3};
}

// The scalar rows from output pixel (group) `from` on.
void HalvePlaneFrom(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* dst, int from,
                    int pixels) {
  for (int j = from; j < pixels; ++j) {
    dst[j] = MeanOfFour(s0[2 * j], s0[2 * j + 1], s1[2 * j], s1[2 * j + 1]);
  }
}

void Halve422From(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* dst, int from,
                  int groups, bool luma_first) {
  const LumaOffsets y = LumasOf(luma_first);
  for (int g = from; g < groups; ++g) {
    // Two source groups, eight bytes, make one output group of four.
    const std::uint8_t* a = s0 + 8 * g;
    const std::uint8_t* b = s1 + 8 * g;
    std::uint8_t* d = dst + 4 * g;
    for (int c = 0; c < 4; ++c) {
      if (c == y.first || c == y.second) continue;
      d[c] = MeanOfFour(a[c], a[4 + c], b[c], b[4 + c]);  // Cb or Cr of the two groups
    }
    d[y.first] = MeanOfFour(a[y.first], a[y.second], b[y.first], b[y.second]);
    // The second output luma comes from source group 2g + 1 alone: in UYVY order, bytes 5 and 7 of
    // both rows.
    d[y.second] = MeanOfFour(a[4 + y.first], a[4 + y.second], b[4 + y.first], b[4 + y.second]);
  }
}

void Decimate422From(const std::uint8_t* src, std::uint8_t* dst, int from, int groups,
                     bool luma_first) {
  const LumaOffsets y = LumasOf(luma_first);
  for (int g = from; g < groups; ++g) {
    const std::uint8_t* s = src + 8 * g;
    std::uint8_t* d = dst + 4 * g;
    // This also copies the second luma of source group 2g, which the next line must then replace.
    for (int c = 0; c < 4; ++c) d[c] = s[c];
    d[y.second] = s[4 + y.first];  // luma 4g + 2: the first luma of source group 2g + 1
  }
}

bool Wide() { return simd::WidestVectorBits() >= 256; }

}  // namespace

void HalvePlaneRow(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                   int pixels, std::ptrdiff_t ahead) {
  const int done = Wide() ? HalvePlaneAvx2(upper, lower, dst, pixels, ahead) : 0;
  HalvePlaneFrom(upper, lower, dst, done, pixels);
}

void Halve422Row(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                 int pixels, bool luma_first, std::ptrdiff_t ahead) {
  // The wide kernel's count and `from` are both in groups, hence pixels / 2. An odd last pixel is
  // not written: 7 pixels give 3 groups.
  const int done = Wide() ? Halve422Avx2(upper, lower, dst, pixels / 2, luma_first, ahead) : 0;
  Halve422From(upper, lower, dst, done, pixels / 2, luma_first);
}

void Decimate422Row(const std::uint8_t* src, std::uint8_t* dst, int pixels, bool luma_first,
                    std::ptrdiff_t ahead) {
  const int done = Wide() ? Decimate422Avx2(src, dst, pixels / 2, luma_first, ahead) : 0;
  Decimate422From(src, dst, done, pixels / 2, luma_first);
}

void HalvePlaneRowScalar(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                         int pixels) {
  HalvePlaneFrom(upper, lower, dst, 0, pixels);
}

void Halve422RowScalar(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* dst,
                       int pixels, bool luma_first) {
  Halve422From(upper, lower, dst, 0, pixels / 2, luma_first);
}

void Decimate422RowScalar(const std::uint8_t* src, std::uint8_t* dst, int pixels, bool luma_first) {
  Decimate422From(src, dst, 0, pixels / 2, luma_first);
}

}  // namespace scalvor
