/*
 * Checks the reduction rows byte for byte against a slow model that treats each kind of sample as
 * a base offset and a stride. Both tests walk the same table of layouts and operations, let
 * ReductionModel compute the expected row, and send the call through ReduceRow. The first varies
 * width, alignment, vector limit and prefetch distance, and watches the bytes around the buffers;
 * the second puts the end of each source row against a guard page.
 */
#include "Modules/Scalvor/kernels/exact_ratio_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"
#include "Modules/Scalvor/kernels/simd_common.h"
#include "Modules/Shared/guard_page_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

enum class ReductionRow { kPlane, kUyvy, kYuyv };

// Written out again here so that the model does not depend on the code under test.
int MeanOfFourSamples(int a, int b, int c, int d) { return (a + b + c + d + 2) >> 2; }

// The rows from the rules: samples of one kind at byte offset base + stride x index.
struct SampleRun {
  int base;
  int stride;
};
// The first run is the luma, one sample every 2 bytes; Cb and Cr follow, one every 4 bytes. UYVY
// gives {1, 2}, {0, 4}, {2, 4}, which together cover each byte of a group once.
std::vector<SampleRun> SampleRunsOf(ReductionRow row) {
  if (row == ReductionRow::kPlane) return {{0, 1}};
  const bool luma_first = row == ReductionRow::kYuyv;
  return {{luma_first ? 0 : 1, 2}, {luma_first ? 1 : 0, 4}, {luma_first ? 3 : 2, 4}};
}

// Output sample i of each kind from source samples 2i and 2i + 1 of both rows (the mean) or
// from sample 2i of the upper row (the decimation), over `bytes` output bytes.
std::vector<std::uint8_t> ReductionModel(ReductionRow row, bool halve, const std::uint8_t* upper,
                                         const std::uint8_t* lower, std::vector<std::uint8_t> dst) {
  const int bytes = static_cast<int>(dst.size());
  for (const SampleRun& k : SampleRunsOf(row)) {
    // With an empty `dst` no run has a sample to write, so zero pixels leave the model empty.
    for (int i = 0; k.base + k.stride * i < bytes; ++i) {
      // For Cr in UYVY order, i = 1 writes byte 6 from bytes 10 and 14 of each row. For luma, i =
      // 1 writes byte 3 from bytes 5 and 7, or from byte 5 alone when decimating.
      const int a = k.base + k.stride * 2 * i;
      const int b = a + k.stride;
      dst[k.base + k.stride * i] = static_cast<std::uint8_t>(
          halve ? MeanOfFourSamples(upper[a], upper[b], lower[a], lower[b]) : upper[a]);
    }
  }
  return dst;
}

void ReduceRow(ReductionRow row, bool halve, bool scalar, const std::uint8_t* upper,
               const std::uint8_t* lower, std::uint8_t* dst, int pixels, std::ptrdiff_t ahead) {
  const bool luma_first = row == ReductionRow::kYuyv;
  // The plane branches ignore `halve`, because a plane is only ever halved; kReductionCases
  // therefore pairs kPlane with true alone.
  if (row == ReductionRow::kPlane && scalar) {
    HalvePlaneRowScalar(upper, lower, dst, pixels);
  } else if (row == ReductionRow::kPlane) {
    HalvePlaneRow(upper, lower, dst, pixels, ahead);
  } else if (halve && scalar) {
    Halve422RowScalar(upper, lower, dst, pixels, luma_first);
  } else if (halve) {
    Halve422Row(upper, lower, dst, pixels, luma_first, ahead);
  } else if (scalar) {
    // Decimation takes one source row, so `lower` goes unused here, as it does in the model.
    Decimate422RowScalar(upper, dst, pixels, luma_first);
  } else {
    Decimate422Row(upper, dst, pixels, luma_first, ahead);
  }
}

struct ReductionCase {
  ReductionRow row;
  bool halve;
};
constexpr ReductionCase kReductionCases[] = {
    {ReductionRow::kPlane, true}, {ReductionRow::kUyvy, true},  {ReductionRow::kYuyv, true},
    {ReductionRow::kUyvy, false}, {ReductionRow::kYuyv, false},
};

TEST(ExactRatioKernels, RowsMatchTheModelAtEveryWidthAndVectorWidth) {
  // Around the 32 output bytes of a wide block (and none at all), rows read from inside larger
  // lines at every distance from a 16-byte boundary, prefetches pointed anywhere, and the
  // portable twins.
  std::mt19937 rng(91);
  for (const ReductionCase& v : kReductionCases) {
    const int pixel_bytes = v.row == ReductionRow::kPlane ? 1 : 2;
    const int step = v.row == ReductionRow::kPlane ? 1 : 2;  // whole 4:2:2 groups
    for (int pixels : {0, 2, 14, 16, 18, 30, 32, 34, 62, 64, 66, 96, 960}) {
      if (pixels % step != 0) continue;
      for (int variant = 0; variant < 3; ++variant) {
        const bool scalar = variant == 2;
        // Variant 1 sets a limit below the 256 bits the row functions ask for, to send the public
        // functions down their scalar path; variant 2 calls the twins directly.
        simd::LimitVectorBits(variant == 1 ? 128 : 512);
        // A source row holds twice the output: 34 pixels of 4:2:2 read 136 bytes and write 68,
        // which is two 32-byte blocks and one group for the tail.
        const int row_bytes = 2 * pixels * pixel_bytes;
        // 0, 4 or 8 spare bytes on either side of the row.
        const int margin = 4 * static_cast<int>(rng() % 3);
        GuardedBuffer upper(row_bytes + 2 * margin, static_cast<int>(rng() % 16));
        GuardedBuffer lower(row_bytes + 2 * margin, static_cast<int>(rng() % 16));
        GuardedBuffer dst(pixels * pixel_bytes, static_cast<int>(rng() % 16));
        upper.Fill(rng);
        lower.Fill(rng);
        dst.Fill(rng);
        const std::uint8_t* u = upper.data() + margin;
        const std::uint8_t* l = lower.data() + margin;
        // The model has to run before the margins are poisoned and before `dst` is overwritten,
        // since it starts from a copy of the random bytes in `dst`.
        const std::vector<std::uint8_t> expected =
            ReductionModel(v.row, v.halve, u, l, dst.Bytes());
        upper.PoisonOutside(margin, margin + row_bytes);
        lower.PoisonOutside(margin, margin + row_bytes);
        // A power of two from 1 to 2^39, sent with either sign: the distance may only steer
        // prefetching, so the result must not change with it.
        const std::ptrdiff_t ahead = std::ptrdiff_t{1} << (rng() % 40);
        ReduceRow(v.row, v.halve, scalar, u, l, dst.data(), pixels,
                  rng() % 2 == 0 ? ahead : -ahead);
        upper.Unpoison();
        lower.Unpoison();
        ASSERT_EQ(dst.Bytes(), expected)
            << static_cast<int>(v.row) << (v.halve ? " halve " : " decimate ") << pixels
            << " pixels, variant " << variant;
        ASSERT_TRUE(dst.GuardsIntact());
      }
    }
  }
  simd::LimitVectorBits(512);
}

TEST(ExactRatioKernels, RowsEndingAtAGuardPageReadNothingPastThem) {
  std::mt19937 rng(92);
  for (const ReductionCase& v : kReductionCases) {
    const int pixel_bytes = v.row == ReductionRow::kPlane ? 1 : 2;
    // 32 and 960 are whole numbers of 32-pixel blocks, so a wide loop can run right up to the
    // guard page; 46 leaves 14 pixels over.
    for (int pixels : {32, 46, 960}) {
      const int row_bytes = 2 * pixels * pixel_bytes;
      modules::testing::BytesBeforeGuardPage upper(static_cast<std::size_t>(row_bytes));
      modules::testing::BytesBeforeGuardPage lower(static_cast<std::size_t>(row_bytes));
      ASSERT_NE(upper.data(), nullptr);
      ASSERT_NE(lower.data(), nullptr);
      std::generate(upper.data(), upper.data() + row_bytes, [&] { return rng(); });
      std::generate(lower.data(), lower.data() + row_bytes, [&] { return rng(); });
      // The model overwrites every one of these bytes, so an output byte the kernel skips shows up
      // as a leftover 0xA5.
      std::vector<std::uint8_t> dst(static_cast<std::size_t>(pixels * pixel_bytes), 0xA5);
      const std::vector<std::uint8_t> expected =
          ReductionModel(v.row, v.halve, upper.data(), lower.data(), dst);
      // The rows after these would lie past the guard page.
      ReduceRow(v.row, v.halve, false, upper.data(), lower.data(), dst.data(), pixels, row_bytes);
      ASSERT_EQ(dst, expected) << static_cast<int>(v.row) << " " << pixels;
    }
  }
}

}  // namespace
}  // namespace scalvor
