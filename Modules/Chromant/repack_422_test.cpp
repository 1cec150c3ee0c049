/*
 * Checks the 4:2:2 conversions on exact bytes. Repack lays one line into padded planes, runs
 * Convert422 and returns the written bytes, so a case is just an input pair, the expected pair and
 * the flags. The block kernels are held against hand-worked values and against the pair-by-pair
 * kernel that kScalar forces. The frame, odd-width and refusal cases call the exports directly,
 * and the last test covers two positional exports that must refuse their arguments.
 */
#include "Modules/Chromant/repack_422.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Chromant/test_frames.h"

namespace chromant {
namespace {

using testing_frames::Describe;
using testing_frames::Plane;

// Takes two bytes per pixel, so line must hold whole four-byte pairs. A failed status or a stray
// write is reported here, and the bytes are still returned for the caller's own comparison.
std::vector<std::uint8_t> Repack(Layout422 from, Layout422 to,
                                 const std::vector<std::uint8_t>& line, std::uint32_t src_sd,
                                 std::uint32_t dst_sd, bool clamp = false,
                                 const Override& forced = std::nullopt,
                                 std::size_t dst_offset = 0) {
  const auto width = static_cast<std::uint32_t>(line.size() / 2);
  // The 32 spare bytes leave room for an overrun to show. Being a multiple of 16, they also keep
  // the line skip acceptable to a forced aligned kernel.
  Plane src(line.size() + 32, 1);
  Plane dst(line.size() + 32, 1, dst_offset);
  std::copy(line.begin(), line.end(), src.data());
  TranscodeDescriptor d = Describe(src, 2 * width, dst, 2 * width, width, 1);
  d.ulSrcStandardDefinition = src_sd;
  d.ulDstStandardDefinition = dst_sd;
  d.bClampLegal = clamp ? 1 : 0;
  EXPECT_EQ(Convert422(from, to, d, forced), imaging::kSOk);
  EXPECT_TRUE(dst.OnlyLinesWritten(2 * width));
  return dst.Content(2 * width);
}

std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> pair, std::size_t pairs) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < pairs; ++i) out.insert(out.end(), pair.begin(), pair.end());
  return out;
}

// Forces the pair-by-pair walk with ordinary stores, the reference for the block kernels.
const Override kScalar = KernelOverride{Walk::kScalar, false};

TEST(Repack422Test, EqualFlagsPermuteBytesInEveryKernel) {
  using L = Layout422;
  struct Case {
    L from, to;
    std::vector<std::uint8_t> in, out;
  };
  const Case cases[] = {
      {L::kYuyv, L::kUyvy, {10, 20, 30, 40}, {20, 10, 40, 30}},
      {L::kUyvy, L::kYuyv, {10, 20, 30, 40}, {20, 10, 40, 30}},
      {L::kUvyy, L::kUyvy, {10, 20, 30, 40}, {10, 30, 20, 40}},
      {L::kUyvy, L::kUvyy, {10, 20, 30, 40}, {10, 30, 20, 40}},
      {L::kUyvy, L::kUyvy, {0, 255, 3, 250}, {0, 255, 3, 250}},  // no clamping in a copy
      {L::kYuyv, L::kYuyv, {1, 2, 254, 255}, {1, 2, 254, 255}},
  };
  // Both flags are equal in each run below, so bytes may only change places. The first group asks
  // for clamping as well, and 0 and 255 must still come through.
  for (const Case& c : cases) {
    // 40 pixels: aligned blocks, and at +4 bytes three head pairs, two blocks and one tail pair.
    for (std::size_t offset : {0, 4, 8, 12}) {
      for (bool stream : {false, true}) {
        for (Walk walk : {Walk::kGeneral, Walk::kScalar}) {
          EXPECT_EQ(Repack(c.from, c.to, Repeat(c.in, 20), 1, 1, true, KernelOverride{walk, stream},
                           offset),
                    Repeat(c.out, 20));
        }
      }
    }
    // Sixteen pairs are 32 pixels, or 64 bytes: whole blocks with no tail, at the default offset,
    // as the aligned walk needs.
    EXPECT_EQ(
        Repack(c.from, c.to, Repeat(c.in, 16), 2, 2, false, KernelOverride{Walk::kAligned, true}),
        Repeat(c.out, 16));
  }
}

TEST(Repack422Test, MatrixChangeWorkedValues) {
  // BT.601 to BT.709 of U 128, Y 100, V 64: luma 113, chroma U 120, V 61.
  EXPECT_EQ(Repack(Layout422::kUyvy, Layout422::kUyvy, Repeat({128, 100, 64, 100}, 3), 1, 0),
            Repeat({120, 113, 61, 113}, 3));
  // The forwarding of equal-flag calls must not carry a matrix change into the wrong layout.
  EXPECT_EQ(Repack(Layout422::kYuyv, Layout422::kYuyv, Repeat({100, 128, 100, 64}, 10), 1, 0),
            Repeat({113, 120, 113, 61}, 10));
  EXPECT_EQ(Repack(Layout422::kYuyv, Layout422::kUyvy, Repeat({100, 128, 100, 64}, 10), 1, 0),
            Repeat({120, 113, 61, 113}, 10));
  EXPECT_EQ(Repack(Layout422::kUvyy, Layout422::kUyvy, Repeat({128, 64, 100, 100}, 10), 1, 0),
            Repeat({120, 113, 61, 113}, 10));
  // Neutral chroma changes nothing but the luma clamp, in either direction.
  for (auto [src_sd, dst_sd] : {std::pair{1u, 0u}, std::pair{0u, 1u}, std::pair{1u, 2u}}) {
    EXPECT_EQ(Repack(Layout422::kYuyv, Layout422::kUyvy, Repeat({4, 128, 250, 128}, 8), src_sd,
                     dst_sd, true),
              Repeat({128, 16, 128, 235}, 8));
    EXPECT_EQ(Repack(Layout422::kYuyv, Layout422::kUyvy, Repeat({4, 128, 250, 128}, 8), src_sd,
                     dst_sd, false),
              Repeat({128, 4, 128, 250}, 8));
  }
}

TEST(Repack422Test, MatrixChangeBlocksMatchPairsForEveryChroma) {
  // Every (U, V) with luma near both ends, both directions, both clamp settings: the 16-pixel
  // blocks must give exactly the bytes of the pair-by-pair reference.
  std::vector<std::uint8_t> frame;
  // Builds 65536 UYVY pairs, one for each (U, V). The two lumas, u ^ v and 255 - u, vary with the
  // chroma, so they sweep the range without further loops.
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      frame.insert(frame.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u ^ v),
                                 static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - u)});
    }
  }
  for (auto [src_sd, dst_sd] : {std::pair{1u, 0u}, std::pair{0u, 1u}}) {
    for (bool clamp : {false, true}) {
      const auto blocks = Repack(Layout422::kUyvy, Layout422::kYuyv, frame, src_sd, dst_sd, clamp,
                                 KernelOverride{Walk::kAligned, false});
      const auto pairs =
          Repack(Layout422::kUyvy, Layout422::kYuyv, frame, src_sd, dst_sd, clamp, kScalar);
      ASSERT_EQ(blocks, pairs);
      if (clamp) {
        // The two outputs are already known to be equal, so checking the luma range of one covers
        // both.
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
          ASSERT_GE(pairs[i], 16);  // luma bytes of YUYV
          ASSERT_LE(pairs[i], 235);
        }
      }
    }
  }
}

TEST(Repack422Test, RoundingIsNotSymmetric) {
  EXPECT_EQ(RoundCorrection(100), 0);
  EXPECT_EQ(RoundCorrection(-100), -1);
  // The counter is an int because a short could never exceed 32767 to end the loop. The extracted
  // lane is cast back to short since _mm_extract_epi16 zero-extends: -1 would otherwise read as
  // 65535.
  for (int t = -32768; t <= 32767; ++t) {
    const __m128i r = RoundCorrection(_mm_set1_epi16(static_cast<short>(t)));
    ASSERT_EQ(static_cast<short>(_mm_extract_epi16(r, 3)), RoundCorrection(t)) << t;
  }
}

TEST(Repack422Test, FramesWithSkipsAndEveryAlignment) {
  // 70 x 5 frames with spare bytes at line ends; the exports choose their own kernels and must
  // agree with the pair reference whatever the offsets and the streaming byte.
  for (std::uint32_t src_sd : {1u, 0u}) {
    // A pair is four bytes, so offsets 4, 8 and 12 can reach a 16-byte boundary by whole pairs,
    // while 2 never can. The 176-byte stride is 11 * 16, which gives all five lines the same
    // offset.
    for (std::size_t offset : {0, 4, 8, 12, 2}) {
      for (std::uint8_t stream : {0, 1}) {
        Plane src(160, 5), dst(176, 5, offset), ref(176, 5);
        src.FillRandom(7);
        TranscodeDescriptor d = Describe(src, 140, dst, 140, 70, 5);
        d.ulSrcStandardDefinition = src_sd;
        d.bStreamingStores = stream;
        ASSERT_EQ(ZEBK_SSE2_UYVY16I_UVYY16I_EX(&d), imaging::kSOk);
        TranscodeDescriptor r = Describe(src, 140, ref, 140, 70, 5);
        r.ulSrcStandardDefinition = src_sd;
        // The reference goes through Convert422 with the same source flag but a forced kernel, so
        // only the walk and the stores can differ.
        ASSERT_EQ(Convert422(Layout422::kUyvy, Layout422::kUvyy, r, kScalar), imaging::kSOk);
        EXPECT_EQ(dst.Content(140), ref.Content(140)) << offset;
        EXPECT_TRUE(dst.OnlyLinesWritten(140));
      }
    }
  }
}

TEST(Repack422Test, EmptyOddAndRefusedRequests) {
  // Seven pixels take 14 bytes, of which three pairs fill 12. If the two bytes of the odd pixel
  // were not stepped over, the second line would start two bytes early.
  Plane src(64, 3), dst(64, 3);
  src.FillRandom(3);
  TranscodeDescriptor d = Describe(src, 14, dst, 14, 7, 3);
  // An odd width converts three pairs per line and still starts every line in its place.
  ASSERT_EQ(ZEBK_SSE2_UYVY16I_UYVY16I_EX(&d), imaging::kSOk);
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(0, std::memcmp(dst.line(line), src.line(line), 12)) << line;
    EXPECT_EQ(dst.line(line)[12], Plane::kFill);
  }

  Plane untouched(64, 3);
  TranscodeDescriptor scaled = Describe(src, 14, untouched, 14, 6, 3);
  scaled.ulScaleMode = 3;
  EXPECT_EQ(ZEBK_SSE2_YUYV16I_UYVY16I_EX(&scaled), imaging::kENotImpl);
  // Mode goes back to 0 so that the empty line count alone decides the next result.
  scaled.ulScaleMode = 0;
  scaled.ulSrcLines = 0;
  EXPECT_EQ(ZEBK_SSE2_YUYV16I_UYVY16I_EX(&scaled), imaging::kSOk);
  // One check serves both calls above, the refused one and the empty one.
  EXPECT_TRUE(untouched.OnlyLinesWritten(0));
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_YUYV16I_EX(nullptr), imaging::kEPointer);
}

TEST(PositionalExportTest, CarriesNoSizeSoNothingIsWritten) {
  Plane src(64, 2), dst(64, 2);
  src.FillRandom(5);
  // Both planes are valid, so the expected status has to come from the missing size and not from a
  // null pointer.
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_UYVY16I(src.data(), dst.data(), 64, 2, 1, 0), imaging::kEInvalidArg);
  EXPECT_EQ(ZEBK_SSE2_UYVY16I_BGR32I(src.data(), dst.data(), 64, 2, 1, 1, 255),
            imaging::kEInvalidArg);
  EXPECT_TRUE(dst.OnlyLinesWritten(0));
}

}  // namespace
}  // namespace chromant
