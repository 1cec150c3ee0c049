/*
 * Checks both conversions against expected bytes computed from the source, and the matrix-change
 * kernels against the scalar one. ToPlanar builds the descriptor, converts, verifies that nothing
 * outside the lines was written and splits the result into planes, so the planar tests only
 * compare samples.
 */
#include "Modules/Chromant/uyvy_to_planar.h"

#include <gtest/gtest.h>

#include "Modules/Chromant/test_frames.h"

namespace chromant {
namespace {

using testing_frames::Describe;
using testing_frames::Plane;

struct PlanarResult {
  std::vector<std::uint8_t> luma, chroma;
};

// A destination of `lines` luma lines followed by as many chroma lines, at `offset`.
PlanarResult ToPlanar(const Plane& src, std::uint32_t width, std::uint32_t lines,
                      std::uint32_t src_sd, std::uint32_t dst_sd, std::uint8_t clamp,
                      std::uint8_t stream, std::size_t offset, const Override& forced) {
  const std::size_t stride = 96;
  Plane dst(stride, 2 * lines, offset);
  // A source line has two bytes per pixel, a line of either destination plane one.
  TranscodeDescriptor d = Describe(src, 2 * width, dst, width, width, lines);
  d.ulSrcStandardDefinition = src_sd;
  d.ulDstStandardDefinition = dst_sd;
  d.bClampLegal = clamp;
  d.bStreamingStores = stream;
  EXPECT_EQ(ConvertUyvyToPlanar(d, forced), imaging::kSOk);
  EXPECT_TRUE(dst.OnlyLinesWritten(width));
  PlanarResult r;
  const auto all = dst.Content(width);
  r.luma.assign(all.begin(), all.begin() + width * lines);
  r.chroma.assign(all.begin() + width * lines, all.end());
  return r;
}

TEST(UyvyToPlanarTest, SameMatrixMovesSamplesUnchanged) {
  Plane src(96, 4);
  src.FillRandom(21);
  for (std::uint8_t clamp : {0, 1}) {
    // Equal standards select the plain path, so neither the clamp flag nor the streaming flag may
    // change a byte. A width of 40 is two blocks of 16 and four pairs, which also rules out the
    // aligned walk.
    const PlanarResult r = ToPlanar(src, 40, 4, 2, 2, clamp, 1, 0, std::nullopt);
    for (std::uint32_t l = 0; l < 4; ++l) {
      for (std::uint32_t x = 0; x < 40; x += 2) {
        const std::uint8_t* p = src.line(l) + 2 * x;
        EXPECT_EQ(r.luma[l * 40 + x], p[1]);
        EXPECT_EQ(r.luma[l * 40 + x + 1], p[3]);
        EXPECT_EQ(r.chroma[l * 40 + x], p[0]);
        EXPECT_EQ(r.chroma[l * 40 + x + 1], p[2]);
      }
    }
  }
}

TEST(UyvyToPlanarTest, MatrixChangeWorkedValueAndKernelsAgree) {
  Plane pair(96, 1);
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t q[4] = {128, 100, 64, 100};
    std::memcpy(pair.data() + 4 * i, q, 4);
  }
  // The off-neutral V of 64 lifts luma from 100 to 113 and pulls the neutral U from 128 to 120.
  // Twenty equal pairs make the block and pair code show the same numbers.
  const PlanarResult r = ToPlanar(pair, 40, 1, 1, 0, 0, 0, 0, std::nullopt);
  EXPECT_EQ(r.luma, std::vector<std::uint8_t>(40, 113));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(r.chroma[2 * i], 120);
    EXPECT_EQ(r.chroma[2 * i + 1], 61);
  }

  Plane src(96, 4);
  src.FillRandom(22);
  for (std::uint8_t clamp : {0, 1}) {
    const PlanarResult ref =
        ToPlanar(src, 40, 4, 1, 0, clamp, 0, 0, KernelOverride{Walk::kScalar, false});
    // Starts 2 and 6 bytes past a 16-byte boundary ask for 7 and 5 leading pairs, so the change
    // from pairs to blocks falls at different pixels while the output must stay equal to the
    // scalar one.
    for (std::size_t offset : {0, 2, 6}) {
      for (std::uint8_t stream : {0, 1}) {
        const PlanarResult got = ToPlanar(src, 40, 4, 1, 0, clamp, stream, offset, std::nullopt);
        EXPECT_EQ(got.luma, ref.luma) << offset;
        EXPECT_EQ(got.chroma, ref.chroma) << offset;
      }
    }
    // Forcing the aligned walk requires whole blocks, so the width drops to 32. The luma range is
    // asserted only when clamping is on.
    const PlanarResult aligned =
        ToPlanar(src, 32, 4, 1, 0, clamp, 1, 0, KernelOverride{Walk::kAligned, true});
    for (std::uint8_t y : aligned.luma) {
      if (clamp) {
        EXPECT_TRUE(y >= 16 && y <= 235);
      }
    }
  }
}

TEST(UyvyToVuyaTest, WidensWithConstantAlpha) {
  struct Case {
    std::uint32_t alpha;
    std::uint8_t expected;
  };
  // 256 must give 0, which tells masking to the low byte from saturation, where it would give 255.
  for (const Case c : {Case{511, 255}, Case{256, 0}, Case{77, 77}}) {
    // Offset 8 is the one misalignment that a single 8-byte pair can correct.
    for (std::size_t offset : {0, 8}) {
      Plane src(64, 2), dst(128, 2, offset);
      src.FillRandom(c.alpha);
      TranscodeDescriptor d = Describe(src, 44, dst, 88, 22, 2);
      d.ulConstantAlpha = c.alpha;
      d.bStreamingStores = 1;
      d.ulDstStandardDefinition = 0;  // no colour arithmetic whatever the flags
      ASSERT_EQ(ZEBK_SSE2_UYVY16I_V8U8Y8A8I_EX(&d), imaging::kSOk);
      EXPECT_TRUE(dst.OnlyLinesWritten(88));
      for (int l = 0; l < 2; ++l) {
        for (int x = 0; x < 22; ++x) {
          // Two neighbouring pixels share a source pair: x = 5 reads pair 2 at byte 8 and takes
          // its second luma, s[3].
          const std::uint8_t* s = src.line(l) + 4 * (x / 2);
          const std::uint8_t* p = dst.line(l) + 4 * x;
          ASSERT_EQ(p[0], s[2]);
          ASSERT_EQ(p[1], s[0]);
          ASSERT_EQ(p[2], s[x % 2 == 0 ? 1 : 3]);
          ASSERT_EQ(p[3], c.expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace chromant
