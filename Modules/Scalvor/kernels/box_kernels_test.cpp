/*
 * Checks the box kernels, their scaled-sum forms and the column-sum builders byte for byte against
 * slow models written out here. Kernel tests make random sums for whole groups of a layout,
 * compute the expected line with the model, then run the vector and the portable table on the same
 * sums. Builder tests start two sets of sums from the same random values, move one through the
 * builder and the other by plain arithmetic modulo 2^32, and compare. Each random engine has a
 * fixed seed, so a failing case comes back on the next run.
 */
#include "Modules/Scalvor/kernels/box_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"
#include "Modules/Scalvor/kernels/simd_common.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// Which component a sample position belongs to, by the layout table of the box filter.
int ComponentOf(int kernel_index, int position) {
  // The numbers are only labels: positions with the same label share a window. Indexes 3, 5 and 10
  // fall to the default, four components of one sample per group.
  switch (kernel_index) {
    case 0:
    case 7: {
      constexpr int kC[] = {0, 1, 2, 1};
      return kC[position % 4];
    }
    case 1: {
      constexpr int kC[] = {0, 1, 2, 2};
      return kC[position % 4];
    }
    case 2:
    case 8: {
      constexpr int kC[] = {0, 1, 0, 2};
      return kC[position % 4];
    }
    case 4:
    case 9:
      return position % 3;
    case 6:
    case 11:
      return 0;
    default:
      return position % 4;
  }
}

// Samples in the smallest repeating unit of each layout. Line lengths must be multiples of it,
// because the kernels take whole groups.
int GroupSamples(int kernel_index) {
  constexpr int kGroup[] = {4, 4, 4, 4, 3, 4, 1, 4, 4, 3, 4, 1};
  return kGroup[kernel_index];
}

// Filters each component by itself, summing the whole window anew for every sample, so no running
// sum can carry an error along the line. The result is in bytes, two per sample for the wide
// indexes.
std::vector<std::uint8_t> ModelBoxKernel(int kernel_index, const std::vector<std::uint32_t>& sums,
                                         int left, int right, std::uint32_t factor) {
  const bool wide = kernel_index >= 7;
  const int count = static_cast<int>(sums.size());
  std::vector<std::uint8_t> out(count * (wide ? 2 : 1));
  // Labels run up to 3. One that the layout lacks gathers no positions, so n is 0 and the clamp to
  // n - 1 below is never reached.
  for (int component = 0; component < 4; ++component) {
    std::vector<int> positions;
    for (int p = 0; p < count; ++p) {
      if (ComponentOf(kernel_index, p) == component) positions.push_back(p);
    }
    const int n = static_cast<int>(positions.size());
    for (int i = 0; i < n; ++i) {
      std::uint32_t s = 0;
      // The clamp repeats the component's end samples. With left 2 and right 1, sample 0 reads
      // indexes -2, -1, 0 and 1 as 0, 0, 0 and 1.
      for (int j = i - left; j <= i + right; ++j) s += sums[positions[std::clamp(j, 0, n - 1)]];
      const std::uint32_t v = std::min((s * factor + 4194304u) >> 23, wide ? 65535u : 255u);
      if (wide) {
        // Low byte first, as the wide layouts store a word.
        out[2 * positions[i]] = static_cast<std::uint8_t>(v);
        out[2 * positions[i] + 1] = static_cast<std::uint8_t>(v >> 8);
      } else {
        out[positions[i]] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return out;
}

// The line length comes from the sums, so `dst` must hold that many bytes, or twice as many for
// the wide indexes.
void RunBox(const BoxFilterKernelArray& table, int kernel_index,
            const std::vector<std::uint32_t>& sums, std::uint8_t* dst, int left, int right,
            std::uint32_t factor) {
  table[kernel_index](sums.data(), dst, static_cast<int>(sums.size()), left, right, factor);
}

TEST(BoxFilterKernels, EveryEntryMatchesTheModel) {
  std::mt19937 rng(11);
  struct Window {
    int w, h;
  };
  // The 256-wide window is longer than any component tested here (at most 128 samples), so every
  // output needs repeated end samples. The 1-wide ones need none.
  const Window windows[] = {{1, 1}, {2, 1}, {3, 3}, {4, 7}, {8, 2}, {31, 5}, {256, 256}, {1, 9}};
  for (int kernel_index = 0; kernel_index < 12; ++kernel_index) {
    const bool wide = kernel_index >= 7;
    for (int groups : {1, 2, 3, 5, 17, 64}) {
      const int count = groups * GroupSamples(kernel_index);
      for (const Window& window : windows) {
        std::vector<std::uint32_t> sums(count);
        // A sum never exceeds what h bytes of 255 can give. The window total times the factor then
        // stays near 255 x 2^23 at most, which fits in 32 bits with the rounding term added.
        for (auto& s : sums) s = rng() % (255u * window.h + 1);
        // An even width puts the extra sample on the left: width 4 gives left 2 and right 1. left
        // + 1 + right is always the width.
        const int left = window.w / 2;
        const int right = window.w - window.w / 2 - 1;
        const std::uint32_t factor = BoxNormalisationFactor(window.w, window.h);
        const auto expected = ModelBoxKernel(kernel_index, sums, left, right, factor);
        for (const auto* table : {&BoxFilterKernelTable, &BoxFilterKernelTableScalar}) {
          GuardedBuffer dst(count * (wide ? 2 : 1), static_cast<int>(rng() % 16));
          RunBox(*table, kernel_index, sums, dst.data(), left, right, factor);
          ASSERT_EQ(dst.Bytes(), expected)
              << "index " << kernel_index << " count " << count << " box " << window.w;
          ASSERT_TRUE(dst.GuardsIntact());
        }
        // The scaled tables have seven entries, so a wide index would run past their end.
        if (wide) continue;
        // The same window from the sums scaled by the factor.
        std::vector<std::uint32_t> scaled(sums);
        // Scaling each sum first gives the same window total modulo 2^32 as scaling the total, so
        // the expected bytes of the plain kernels hold here too.
        for (auto& x : scaled) x *= factor;
        for (const auto* table : {&ScaledBoxFilterKernelTable, &ScaledBoxFilterKernelTableScalar}) {
          // The factor passed below is 0. A kernel that used it would write zeros, since 2^22 >>
          // 23 is 0.
          GuardedBuffer dst(count, static_cast<int>(rng() % 16));
          (*table)[kernel_index](scaled.data(), dst.data(), count, left, right, 0);
          ASSERT_EQ(dst.Bytes(), expected)
              << "scaled index " << kernel_index << " count " << count << " box " << window.w;
          ASSERT_TRUE(dst.GuardsIntact());
        }
      }
    }
  }
}

TEST(BoxFilterKernels, WorkedExamples) {
  // 1 x 1 gives the input back; a flat 100 stays 100 under a 3-wide box.
  EXPECT_EQ(BoxNormalisationFactor(1, 1), 8388608u);
  // 8388608 / 3 is 2796202.67, and adding 0.5 before cutting gives 2796203. A flat 100 then makes
  // (300 x 2796203 + 2^22) >> 23 = 100, the slight excess being lost in the shift.
  EXPECT_EQ(BoxNormalisationFactor(3, 1), 2796203u);
  EXPECT_EQ(BoxNormalisationFactor(256, 256), 128u);
  std::vector<std::uint32_t> sums = {10, 20, 30, 40, 50, 60, 70, 80};
  std::vector<std::uint8_t> out(8);
  RunBox(BoxFilterKernelTable, 6, sums, out.data(), 0, 0, 8388608u);
  EXPECT_EQ(out, std::vector<std::uint8_t>({10, 20, 30, 40, 50, 60, 70, 80}));
  std::vector<std::uint32_t> flat(16, 100);
  std::vector<std::uint8_t> flat_out(16);
  RunBox(BoxFilterKernelTable, 5, flat, flat_out.data(), 1, 1, 2796203u);
  EXPECT_EQ(flat_out, std::vector<std::uint8_t>(16, 100));

  // Window left 1, right 2 over 10, 20, 30, 40, ...: the second sample is 25.
  RunBox(BoxFilterKernelTable, 6, sums, out.data(), 1, 2, BoxNormalisationFactor(4, 1));
  EXPECT_EQ(out[1], 25);
  // left 2, right 1 at the first sample of 10, 40: (3 x 10 + 40) / 4 = 17.5, stored as 18.
  std::vector<std::uint32_t> edge = {10, 40, 70, 90};
  // The exact half rounds up: 70 x 2097152 + 4194304 is 18 x 2^23. This line has four samples, so
  // only the first four bytes of `out` are written.
  RunBox(BoxFilterKernelTable, 6, edge, out.data(), 2, 1, BoxNormalisationFactor(4, 1));
  EXPECT_EQ(out[0], 18);

  // A window wider than the line gives the sample's mean over the box height (h = 3 here).
  std::vector<std::uint32_t> one_group = {30, 60, 90, 120};  // U Y V Y, one sample each of U, V
  std::vector<std::uint8_t> group_out(4);
  // All twelve window positions fall on the component's single sample, so U gives 12 x 30 / 36 =
  // 10 and V gives 12 x 90 / 36 = 30.
  RunBox(BoxFilterKernelTable, 0, one_group, group_out.data(), 5, 6, BoxNormalisationFactor(12, 3));
  EXPECT_EQ(group_out[0], 10);
  EXPECT_EQ(group_out[2], 30);
}

TEST(BoxFilterKernels, ComponentsStayApartAndIndexThreeEqualsFive) {
  std::mt19937 rng(5);
  for (int kernel_index = 0; kernel_index < 12; ++kernel_index) {
    const bool wide = kernel_index >= 7;
    const int count = 8 * GroupSamples(kernel_index);
    std::vector<std::uint32_t> sums(count);
    for (auto& s : sums) s = rng() % 256;
    std::vector<std::uint8_t> before(count * (wide ? 2 : 1));
    std::vector<std::uint8_t> after(before.size());
    // 2097152 is 2^23 / 4, the factor for the four samples of left 2 and right 1.
    RunBox(BoxFilterKernelTable, kernel_index, sums, before.data(), 2, 1, 2097152u);
    // In the layouts with several components this lands on component 1 (position 17 of 32, or 13
    // of 24). With one component every position shares it, and the comparison below skips them
    // all.
    const int changed = count / 2 + 1;
    sums[changed] += 200;
    RunBox(BoxFilterKernelTable, kernel_index, sums, after.data(), 2, 1, 2097152u);
    const int unit = wide ? 2 : 1;
    for (int p = 0; p < count; ++p) {
      if (ComponentOf(kernel_index, p) != ComponentOf(kernel_index, changed)) {
        ASSERT_EQ(before[p * unit], after[p * unit]) << kernel_index << " position " << p;
      }
      if (wide) {
        ASSERT_EQ(after[p * 2 + 1], 0);
      }
    }
  }
  std::vector<std::uint32_t> sums(64);
  for (auto& s : sums) s = rng() % 2000;
  std::vector<std::uint8_t> three(64);
  std::vector<std::uint8_t> five(64);
  RunBox(BoxFilterKernelTable, 3, sums, three.data(), 3, 3, BoxNormalisationFactor(7, 7));
  RunBox(BoxFilterKernelTable, 5, sums, five.data(), 3, 3, BoxNormalisationFactor(7, 7));
  EXPECT_EQ(three, five);
}

// The builders against a plain per-sample model: every head alignment, lines shorter than the
// head, one block and long ones, both directions, with the line poisoned outside its bytes and
// guard words around the sums.
TEST(ColumnSumBuilders, EveryAlignmentMatchesThePlainSum) {
  using Builder = void (*)(const std::uint8_t*, std::uint32_t*, int, int, int);
  struct Variant {
    Builder build;
    bool wide;
    // 1 for a builder that adds the line, -1 for one that subtracts it.
    int sign;
  };
  const Variant variants[] = {
      {AddLineToColumnSums, false, 1},          {SubtractLineFromColumnSums, false, -1},
      {AddLineToColumnSumsWide, true, 1},       {SubtractLineFromColumnSumsWide, true, -1},
      {AddLineToColumnSumsScalar, false, 1},    {SubtractLineFromColumnSumsScalar, false, -1},
      {AddLineToColumnSumsWideScalar, true, 1}, {SubtractLineFromColumnSumsWideScalar, true, -1},
  };
  std::mt19937 rng(9);
  for (const Variant& v : variants) {
    // The wide builders step by 2 so that `head` is even and ends between two words. The byte
    // counts below are even for the same reason.
    for (int phase = 0; phase < 16; phase += v.wide ? 2 : 1) {
      for (int bytes : {2, 6, 14, 16, 18, 32, 34, 100, 322}) {
        // Phase 5 with 100 bytes gives head 11 and tail 9, leaving five blocks of 16. The outer
        // remainder makes head 0, not 16, at phase 0, and the minimum covers lines that end before
        // the boundary.
        const int head = std::min((16 - phase) % 16, bytes);
        const int tail = (bytes - head) % 16;
        GuardedBuffer line(bytes, phase);
        line.Fill(rng);
        const int samples = v.wide ? bytes / 2 : bytes;
        // Offsets of 0, 4, 8 or 12 keep the sums aligned for 32-bit access but often not for 16
        // bytes, which the builders must accept.
        GuardedBuffer sum_bytes(4 * samples, 4 * static_cast<int>(rng() % 4));
        auto* sums = reinterpret_cast<std::uint32_t*>(sum_bytes.data());
        std::vector<std::uint32_t> expected(samples);
        for (int k = 0; k < samples; ++k) {
          // Starting values span all 32 bits, so sums that wrap past either end are covered as
          // well.
          sums[k] = expected[k] = rng();
          const std::uint32_t sample =
              v.wide ? line.data()[2 * k] | (line.data()[2 * k + 1] << 8) : line.data()[k];
          expected[k] += v.sign > 0 ? sample : 0u - sample;
        }
        line.PoisonOutside(0, bytes);
        v.build(line.data(), sums, bytes, head, tail);
        line.Unpoison();
        ASSERT_EQ(std::vector<std::uint32_t>(sums, sums + samples), expected)
            << "phase " << phase << " bytes " << bytes;
        ASSERT_TRUE(sum_bytes.GuardsIntact());
      }
    }
  }
}

// Scaled sums move by each byte (or difference of bytes) times the factor, modulo 2^32: factors
// of boxes of 1, 3, 25, 225 and 65536 samples, the 225 one with a low half of 2^15 or more.
// The vector builders at the widest vectors the processor has and at 128 bits, and the portable
// ones.
TEST(ColumnSumBuilders, ScaledSumsMoveByTheFactorTimesTheBytes) {
  std::mt19937 rng(41);
  for (int samples : {1, 3, 25, 225, 65536}) {
    // The factors for 3 and 225 samples, 2796203 and 37283, have low halves of 43691 and 37283. A
    // signed 16-bit multiply reads such halves as negative, so the vector code has to allow for
    // that.
    const std::uint32_t factor = BoxNormalisationFactor(samples, 1);
    // Variant 0 runs the vector builders with the 512-bit limit, 1 the same builders at 128 bits,
    // and 2 the portable ones.
    for (int variant = 0; variant < 3; ++variant) {
      const bool simd = variant < 2;
      simd::LimitVectorBits(variant == 1 ? 128 : 512);
      for (int phase = 0; phase < 16; phase += 3) {
        for (int bytes : {1, 15, 16, 33, 100, 322}) {
          const int head = std::min((16 - phase) % 16, bytes);
          const int tail = (bytes - head) % 16;
          GuardedBuffer leaving(bytes, phase);
          GuardedBuffer entering(bytes, phase);
          leaving.Fill(rng);
          entering.Fill(rng);
          std::vector<std::uint32_t> added(bytes), slid(bytes);
          for (auto& x : added) x = rng();
          slid = added;
          std::vector<std::uint32_t> want_added = added, want_slid = slid;
          for (int k = 0; k < bytes; ++k) {
            want_added[k] += entering.data()[k] * factor;
            // A falling byte wraps and still comes out right: entering 5, leaving 9 and factor 128
            // add 640 - 1152 modulo 2^32, which takes 512 off the sum.
            want_slid[k] += entering.data()[k] * factor - leaving.data()[k] * factor;
          }
          leaving.PoisonOutside(0, bytes);
          entering.PoisonOutside(0, bytes);
          (simd ? AddLineToScaledColumnSums : AddLineToScaledColumnSumsScalar)(
              entering.data(), added.data(), bytes, head, tail, factor);
          (simd ? SlideScaledColumnSums : SlideScaledColumnSumsScalar)(
              leaving.data(), entering.data(), slid.data(), bytes, head, tail, factor);
          leaving.Unpoison();
          entering.Unpoison();
          ASSERT_EQ(added, want_added) << samples << " bytes " << bytes << " phase " << phase;
          ASSERT_EQ(slid, want_slid)
              << samples << " bytes " << bytes << " phase " << phase << " variant " << variant;
        }
      }
    }
    simd::LimitVectorBits(512);
  }
}

// The reference is the portable subtract and add pair, which the alignment test above holds to the
// per-sample model. Phases and lengths are all even because the wide and narrow forms share them.
TEST(ColumnSumBuilders, SlidingEqualsSubtractingThenAdding) {
  std::mt19937 rng(31);
  for (bool wide : {false, true}) {
    for (int phase = 0; phase < 16; phase += 2) {
      for (int bytes : {4, 16, 18, 96, 250}) {
        const int head = std::min((16 - phase) % 16, bytes);
        const int tail = (bytes - head) % 16;
        GuardedBuffer leaving(bytes, phase);
        GuardedBuffer entering(bytes, phase);
        leaving.Fill(rng);
        entering.Fill(rng);
        const int samples = wide ? bytes / 2 : bytes;
        std::vector<std::uint32_t> slid(samples);
        for (auto& x : slid) x = rng();
        std::vector<std::uint32_t> twice = slid;
        if (wide) {
          SlideColumnSumsWide(leaving.data(), entering.data(), slid.data(), bytes, head, tail);
          // The sum may drop below zero and wrap here; the addition that follows brings it back
          // modulo 2^32, so the result equals that of the single pass.
          SubtractLineFromColumnSumsWideScalar(leaving.data(), twice.data(), bytes, head, tail);
          AddLineToColumnSumsWideScalar(entering.data(), twice.data(), bytes, head, tail);
        } else {
          SlideColumnSums(leaving.data(), entering.data(), slid.data(), bytes, head, tail);
          SubtractLineFromColumnSumsScalar(leaving.data(), twice.data(), bytes, head, tail);
          AddLineToColumnSumsScalar(entering.data(), twice.data(), bytes, head, tail);
        }
        ASSERT_EQ(slid, twice) << "wide " << wide << " bytes " << bytes;
      }
    }
  }
}

}  // namespace
}  // namespace scalvor
