#include "Modules/Scalvor/kernels/wide_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/blend_kernels.h"
#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"
#include "Modules/Scalvor/kernels/resample_kernels.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

// The linear rule for one byte, as written for the resamplers.
std::uint8_t Linear(int s0, int s1, int f) {
  return static_cast<std::uint8_t>((s0 * (16384 - f) + s1 * f + 8192) >> 14);
}

// Four-byte pixels of a line at a constant step from `start`, output k reading pixel acc >> 14
// and the next: the whole groups of eight the kernel writes, the rest left as it was.
std::vector<std::uint8_t> LinearModel(const std::vector<std::uint8_t>& src,
                                      std::vector<std::uint8_t> dst, int count, std::int32_t start,
                                      std::int32_t step) {
  std::int64_t acc = start;
  for (int k = 0; k < count / 8 * 8; ++k) {
    const auto i = static_cast<std::size_t>(acc >> 14);
    const int f = static_cast<int>(acc & 0x3FFF);
    for (int c = 0; c < 4; ++c) dst[4 * k + c] = Linear(src[4 * i + c], src[4 * i + 4 + c], f);
    acc += step;
  }
  return dst;
}

TEST(WideKernels, LinearFourBytePixelsFollowTheRuleAtEveryStepAndEdge) {
  if (!HaveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(71);
  struct Case {
    int src_pixels;
    int count;
    std::int32_t start;
    std::int32_t step;
  };
  // Halving and two-thirds, enlargements, a step of one, a step of zero, phases, odd counts,
  // outputs that read the line's last pair, and lines cut from the middle of larger images.
  const Case cases[] = {
      {1920, 1280, 0, 24576},  {1920, 1279, 0, 24576}, {1281, 1920, 0, 10917},
      {64, 63, 0, 16384},      {9, 8, 0, 16384},       {9, 15, 8191, 8192},
      {33, 8, 16383, 65536},   {5, 17, 123, 0},        {100, 7, 0, 16384},
      {720, 1280, 5000, 9200}, {2, 8, 0, 2047},        {17, 24, 16383, 10000},
  };
  for (const Case& c : cases) {
    for (int margin : {0, 3}) {
      // The region read lies `margin` pixels inside a larger line; nothing around it is read.
      const int line_bytes = 4 * (c.src_pixels + 2 * margin);
      GuardedBuffer line(line_bytes, static_cast<int>(rng() % 16));
      line.Fill(rng);
      const std::uint8_t* region = line.data() + 4 * margin;
      const std::vector<std::uint8_t> region_bytes(region, region + 4 * c.src_pixels);
      const std::int64_t end = c.start + static_cast<std::int64_t>(c.step) * (c.count - 1);
      ASSERT_LE((end >> 14) + 1, c.src_pixels - 1);
      GuardedBuffer dst(4 * c.count, static_cast<int>(rng() % 16));
      dst.Fill(rng);
      const std::vector<std::uint8_t> expected =
          LinearModel(region_bytes, dst.Bytes(), c.count, c.start, c.step);
      line.PoisonOutside(4 * margin, 4 * (margin + c.src_pixels));
      const int done = LinearPixels4Avx2(region, dst.data(), c.count, c.start, c.step);
      line.Unpoison();
      EXPECT_EQ(done, c.count / 8 * 8);
      ASSERT_EQ(dst.Bytes(), expected)
          << c.src_pixels << " -> " << c.count << " step " << c.step << " start " << c.start;
      ASSERT_TRUE(dst.GuardsIntact());
    }
  }
}

TEST(WideKernels, FourByteLinearEntriesGiveThePortableTwinsBytes) {
  // The entries that take the wide kernel where the processor has it (indexes 3 and 5), on
  // full-size lines, against their portable twins: uniform and sub-pixel stepping.
  std::mt19937 rng(72);
  const int widths[][2] = {{1920, 1280}, {1280, 1920}, {1921, 1279}, {721, 1440}, {37, 11}};
  for (int index : {3, 5}) {
    for (const auto& w : widths) {
      const int src_bytes = 4 * w[0];
      const int dst_bytes = 4 * w[1];
      std::vector<std::uint8_t> src(static_cast<std::size_t>(src_bytes));
      for (auto& b : src) b = static_cast<std::uint8_t>(rng());
      const int step = static_cast<int>((static_cast<std::int64_t>(src_bytes) << 14) / dst_bytes);
      std::vector<std::uint8_t> wide(static_cast<std::size_t>(dst_bytes), 1);
      std::vector<std::uint8_t> twin(static_cast<std::size_t>(dst_bytes), 1);
      UniformResampleLinearTable[index](src.data(), wide.data(), step, src_bytes, dst_bytes);
      UniformResampleLinearTableScalar[index](src.data(), twin.data(), step, src_bytes, dst_bytes);
      ASSERT_EQ(wide, twin) << "uniform index " << index << " " << w[0] << " -> " << w[1];
      const int phase = static_cast<int>(rng() % 16384);
      SubPixelResampleLinearTable[index](src.data(), wide.data(), step, src_bytes, dst_bytes, phase,
                                         8, 4, 12, 0);
      SubPixelResampleLinearTableScalar[index](src.data(), twin.data(), step, src_bytes, dst_bytes,
                                               phase, 8, 4, 12, 0);
      ASSERT_EQ(wide, twin) << "sub-pixel index " << index << " " << w[0] << " -> " << w[1];
    }
  }
}

// A 4:2:2 line (UYVY16I, or YUYV16I when `luma_first`) at a constant step from `start`: luma k
// reads lumas acc >> 14 and the next at start + k x step, the pair of group g pairs acc >> 14 and
// the next at start + g x step; the first `groups` groups are written, the rest left as it was.
std::vector<std::uint8_t> Linear422Model(const std::vector<std::uint8_t>& src,
                                         std::vector<std::uint8_t> dst, int groups,
                                         std::int32_t start, std::int32_t step, bool luma_first) {
  const int luma = luma_first ? 0 : 1;
  const int cb = luma_first ? 1 : 0;
  for (int k = 0; k < 2 * groups; ++k) {
    const std::int64_t acc = start + static_cast<std::int64_t>(step) * k;
    const auto i = static_cast<std::size_t>(acc >> 14);
    dst[2 * k + luma] =
        Linear(src[2 * i + luma], src[2 * i + 2 + luma], static_cast<int>(acc & 0x3FFF));
  }
  for (int g = 0; g < groups; ++g) {
    const std::int64_t acc = start + static_cast<std::int64_t>(step) * g;
    const auto i = static_cast<std::size_t>(acc >> 14);
    const int f = static_cast<int>(acc & 0x3FFF);
    for (int c : {cb, cb + 2}) dst[4 * g + c] = Linear(src[4 * i + c], src[4 * i + 4 + c], f);
  }
  return dst;
}

TEST(WideKernels, Linear422GroupsFollowTheRuleAtEveryStepAndEdge) {
  if (!HaveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(74);
  struct Case {
    int src_pixels;
    int groups;
    std::int32_t start;
    std::int32_t step;
    bool whole;  // every whole eight of groups fits its windows
  };
  // Steps of whole eighths of a sample (2/3, 3/8, 1/2, 3/4, 1, 1.5), steps that are not (1280 ->
  // 1920, a phase), steps past the widest a window holds (16/9, 2), group counts that are not
  // whole eights, the last group reading the line's last pair, and lines too short for a window.
  const Case cases[] = {
      {1920, 640, 0, 24576, true},  {1920, 639, 0, 24576, true},    {720, 958, 0, 6144, true},
      {1440, 959, 0, 12288, true},  {1920, 959, 0, 16384, true},    {641, 480, 0, 8192, true},
      {1280, 959, 0, 10922, true},  {1281, 950, 5000, 10922, true}, {64, 20, 0, 24576, true},
      {1920, 540, 0, 29127, false}, {1920, 479, 0, 32768, false},   {33, 15, 0, 16384, true},
      {32, 8, 16383, 16000, true},  {15, 12, 0, 8192, false},       {4, 9, 0, 0, false},
  };
  for (const Case& c : cases) {
    for (bool luma_first : {false, true}) {
      for (int margin : {0, 6}) {
        // The region read lies `margin` pixels inside a larger line; nothing around it is read.
        const int src_bytes = 2 * c.src_pixels;
        GuardedBuffer line(src_bytes + 4 * margin, static_cast<int>(rng() % 16));
        line.Fill(rng);
        const std::uint8_t* region = line.data() + 2 * margin;
        const std::vector<std::uint8_t> region_bytes(region, region + src_bytes);
        const std::int64_t last_luma = c.start + std::int64_t{c.step} * (2 * c.groups - 1);
        const std::int64_t last_pair = c.start + std::int64_t{c.step} * (c.groups - 1);
        ASSERT_LE((last_luma >> 14) + 1, c.src_pixels - 1);
        ASSERT_LE((last_pair >> 14) + 1, c.src_pixels / 2 - 1);
        GuardedBuffer dst(4 * c.groups, static_cast<int>(rng() % 16));
        dst.Fill(rng);
        const std::vector<std::uint8_t> before = dst.Bytes();
        line.PoisonOutside(2 * margin, 2 * margin + src_bytes);
        const int done =
            Linear422Avx2(region, dst.data(), c.groups, src_bytes, c.start, c.step, luma_first);
        line.Unpoison();
        ASSERT_EQ(done % 8, 0);
        ASSERT_LE(done, c.groups);
        if (c.whole) {
          EXPECT_EQ(done, c.groups / 8 * 8) << c.src_pixels << " step " << c.step;
        }
        ASSERT_EQ(dst.Bytes(),
                  Linear422Model(region_bytes, before, done, c.start, c.step, luma_first))
            << c.src_pixels << " -> " << c.groups << " groups, step " << c.step << " start "
            << c.start << (luma_first ? " luma first" : "");
        ASSERT_TRUE(dst.GuardsIntact());
      }
    }
  }
}

TEST(WideKernels, BlendBlocksFollowTheRule) {
  if (!HaveAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(73);
  for (int bytes : {0, 16, 31, 32, 33, 64, 100, 5120}) {
    // Weights that add up to one (the scalers' blends) and two pairs that do not.
    const int weights[][2] = {{0, 16384}, {1, 16383},   {8192, 8192}, {16383, 1},
                              {16384, 0}, {5000, 3000}, {9000, 7000}};
    for (const auto& [weight_b, weight_a] : weights) {
      GuardedBuffer a(bytes, static_cast<int>(rng() % 16));
      GuardedBuffer b(bytes, static_cast<int>(rng() % 16));
      GuardedBuffer out(bytes, static_cast<int>(rng() % 16));
      a.Fill(rng);
      b.Fill(rng);
      out.Fill(rng);
      const std::vector<std::uint8_t> before = out.Bytes();
      a.PoisonOutside(0, bytes);
      b.PoisonOutside(0, bytes);
      const int done = BlendBlocksAvx2(a.data(), b.data(), out.data(), weight_b, weight_a, bytes);
      a.Unpoison();
      b.Unpoison();
      ASSERT_EQ(done, bytes / 32 * 32);
      for (int i = 0; i < bytes; ++i) {
        const int expected =
            i < done ? (a.data()[i] * weight_a + b.data()[i] * weight_b + 8192) >> 14 : before[i];
        ASSERT_EQ(out.data()[i], expected) << "bytes " << bytes << " at " << i;
      }
      ASSERT_TRUE(out.GuardsIntact());
    }
  }
}

}  // namespace
}  // namespace scalvor
