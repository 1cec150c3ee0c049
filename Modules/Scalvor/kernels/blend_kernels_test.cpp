/*
 * Runs the vector and scalar forms of the line blend and the alpha-clearing tables over random
 * bytes and compares each output byte with a plain formula. Lengths around and between multiples
 * of 16 exercise the block loops and their leftovers. Source bytes outside the line are poisoned
 * during most calls to catch stray reads, and guards around the destination catch stray writes.
 */
#include "Modules/Scalvor/kernels/blend_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"

namespace scalvor {
namespace {

using testing::GuardedBuffer;

TEST(BlendLinesQ14, BothPathsMatchThePerByteFormula) {
  std::mt19937 rng(4);
  for (auto blend : {&BlendLinesQ14, &BlendLinesQ14Scalar}) {
    for (int phase = 0; phase < 16; ++phase) {
      for (int total : {0, 3, 15, 16, 17, 40, 100, 1000}) {
        // The modulus 16385 lets the weight reach both ends, 0 and 16384.
        const int weight_b = static_cast<int>(rng() % 16385);
        const int weight_a = 16384 - weight_b;
        // Head and tail are chosen so that the body is a multiple of 16 and the block path is
        // taken: phase 5 with total 40 gives head 11, tail 13 and body 16.
        const int head = std::min((16 - phase) % 16, total);
        const int tail = (total - head) % 16;
        GuardedBuffer a(total, static_cast<int>(rng() % 16));
        GuardedBuffer b(total, static_cast<int>(rng() % 16));
        GuardedBuffer out(total, phase);
        a.Fill(rng);
        b.Fill(rng);
        a.PoisonOutside(0, total);
        b.PoisonOutside(0, total);
        blend(a.data(), b.data(), out.data(), weight_b, weight_a, head, tail, total);
        a.Unpoison();
        b.Unpoison();
        for (int i = 0; i < total; ++i) {
          ASSERT_EQ(out.data()[i], (a.data()[i] * weight_a + b.data()[i] * weight_b + 8192) >> 14)
              << "total " << total << " byte " << i;
        }
        ASSERT_TRUE(out.GuardsIntact());
      }
    }
  }
}

TEST(BlendLinesQ14, WorkedExamples) {
  std::vector<std::uint8_t> a(40);
  std::vector<std::uint8_t> b(40);
  std::mt19937 rng(8);
  for (auto& x : a) x = static_cast<std::uint8_t>(rng());
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> out(40);
  BlendLinesQ14(a.data(), b.data(), out.data(), 16384, 0, 8, 0, 40);
  EXPECT_EQ(out, b);
  // Weight 16384 on A has no copy branch, so this shows the rounding term leaves a byte unchanged:
  // (a x 16384 + 8192) >> 14 = a.
  BlendLinesQ14(a.data(), b.data(), out.data(), 0, 16384, 8, 0, 40);
  EXPECT_EQ(out, a);
  const std::uint8_t hi[2] = {255, 1};
  const std::uint8_t lo[2] = {0, 0};
  std::uint8_t mid[2];
  BlendLinesQ14Scalar(hi, lo, mid, 8192, 8192, 0, 0, 2);
  // Exact halves round up: 127.5 becomes 128, and 0.5 becomes 1 below.
  EXPECT_EQ(mid[0], 128);
  EXPECT_EQ(mid[1], 1);
}

TEST(AlphaClearLineTable, EveryEntryOnWholePixelsOnly) {
  std::mt19937 rng(6);
  for (const auto* table : {&AlphaClearLineTable, &AlphaClearLineTableScalar}) {
    for (int index = 0; index < 12; ++index) {
      // Counts such as 7, 33 and 130 end inside a pixel for both pixel sizes, while 20 does so
      // only for 8-byte pixels.
      for (int bytes : {0, 7, 20, 33, 64, 130}) {
        GuardedBuffer src(bytes, static_cast<int>(rng() % 16));
        GuardedBuffer dst(bytes, static_cast<int>(rng() % 16));
        src.Fill(rng);
        dst.Fill(rng);
        // Starting from the destination's own random bytes makes the comparison also prove that
        // skipped rows and partial pixels stay as they were.
        std::vector<std::uint8_t> expected = dst.Bytes();
        const std::uint8_t* s = src.data();
        switch (index) {
          case 3:
          case 5:
            // Dividing and multiplying back drops the partial pixel: 33 bytes give 32.
            for (int i = 0; i < bytes / 4 * 4; ++i) expected[i] = i % 4 == 3 ? 0 : s[i];
            break;
          case 10:
            for (int i = 0; i < bytes / 8 * 8; ++i) expected[i] = i % 8 >= 6 ? 0 : s[i];
            break;
          case 6:
          case 11:
            // The zeroing rows cover the whole count, including bytes that would not fill a pixel.
            std::fill(expected.begin(), expected.end(), 0);
            break;
          default:
            break;
        }
        src.PoisonOutside(0, bytes);
        (*table)[index](src.data(), dst.data(), bytes);
        src.Unpoison();
        ASSERT_EQ(dst.Bytes(), expected) << "index " << index << " bytes " << bytes;
        ASSERT_TRUE(dst.GuardsIntact());
      }
    }
  }
}

}  // namespace
}  // namespace scalvor
