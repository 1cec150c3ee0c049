/*
 * Checks the frame-rate converter in three steps: which configurations it accepts, how it fills a
 * mip chain, and which motion vectors its block search finds. One fixture owns the images of a
 * chain; another joins two such chains with the per-level fields, vectors and parameters of a
 * search. The search reads coarser levels that the mip-map call has to write first, so a test
 * fills level 0, builds the rest, then searches. Known values placed in the outputs beforehand
 * show whether a refused call wrote anything.
 */
#include "Modules/Scalvor/frame_rate.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "Modules/Scalvor/engine_test_support.h"

namespace scalvor {
namespace {

using testing::TestImage;

DspFrameRateConverterConfig ValidConfig() {
  DspFrameRateConverterConfig c{};
  c.ulFirstWord = 25;
  c.lWidth = 64;
  c.lHeight = 48;
  return c;
}

TEST(FrameRateConverter, ConfigurationChecksAndDefaults) {
  DspFrameRateConverter converter;
  // ValidConfig leaves the step, block, range and threshold fields at zero, so the values expected
  // below are the defaults that replace a zero.
  ASSERT_EQ(ConfigureFrameRateConverter(converter, ValidConfig()), imaging::kSOk);
  EXPECT_EQ(converter.config.ulStepX, 16u);
  EXPECT_EQ(converter.config.ulBlockHeight[4], 16u);
  EXPECT_EQ(converter.config.ulRangeY[2], 1u);
  EXPECT_EQ(converter.config.ulThreshold[0], 8u);
  struct Case {
    const char* name;
    void (*change)(DspFrameRateConverterConfig&);
    HResult expected;
  };
  // Each case changes a valid configuration, so its result comes from that change alone. The
  // lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Case.
  const Case cases[] = {
      {"first word 0", [](DspFrameRateConverterConfig& c) { c.ulFirstWord = 0; },
       imaging::kEInvalidArg},
      {"flag without second word", [](DspFrameRateConverterConfig& c) { c.bFlag = 1; },
       imaging::kEInvalidArg},
      {"flag with second word",
       [](DspFrameRateConverterConfig& c) { c.bFlag = 1, c.ulSecondWord = 2; }, imaging::kSOk},
      {"mode 5", [](DspFrameRateConverterConfig& c) { c.ulMode = 5; }, imaging::kSOk},
      {"mode 6", [](DspFrameRateConverterConfig& c) { c.ulMode = 6; }, imaging::kEInvalidArg},
      {"range 1, width 3",
       [](DspFrameRateConverterConfig& c) {
         c.lWidth = 3;
         c.ulRangeX[0] = 1;
       },
       imaging::kEInvalidArg},
      {"any range, width -8",
       [](DspFrameRateConverterConfig& c) {
         c.lWidth = -8;
         c.ulRangeX[3] = 99;
       },
       imaging::kSOk},
      {"block 7", [](DspFrameRateConverterConfig& c) { c.ulBlockWidth[1] = 7; },
       imaging::kEInvalidArg},
      {"block 33", [](DspFrameRateConverterConfig& c) { c.ulBlockHeight[4] = 33; },
       imaging::kEInvalidArg},
      {"step 40", [](DspFrameRateConverterConfig& c) { c.ulStepY = 40; }, imaging::kEInvalidArg},
      {"threshold 256", [](DspFrameRateConverterConfig& c) { c.ulThreshold[2] = 256; },
       imaging::kEInvalidArg},
  };
  for (const Case& c : cases) {
    DspFrameRateConverterConfig config = ValidConfig();
    c.change(config);
    DspFrameRateConverter other;
    EXPECT_EQ(ConfigureFrameRateConverter(other, config), c.expected) << c.name;
  }
}

// A mip chain over test images of format 263, `levels` long, halving from 64 x 48.
struct Chain {
  // The sizes come from shifts: three levels give 64 x 48, 32 x 24 and 16 x 12. Every level starts
  // at zero, so a later non-zero pixel was written by the test or by the call under test.
  explicit Chain(int levels) {
    chain.ulCount = static_cast<std::uint32_t>(levels);
    for (int k = 0; k < levels; ++k) {
      images.push_back(std::make_unique<TestImage>(64 >> k, 48 >> k, imaging::kPixelFormat263));
      images.back()->FillWith(0);
      chain.Level[k] = images.back()->Record();
    }
  }
  // Held by pointer so that each TestImage keeps its address while the vector grows.
  std::vector<std::unique_ptr<TestImage>> images;
  DspMipChain chain{};
};

DspHandle NewConverter() {
  DspFrameRateConverterConfig config = ValidConfig();
  DspHandle handle = nullptr;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns a handle. The handle is never released; no export does that.
  EXPECT_EQ(DspCreateFrameRateConverter(&config, &handle), imaging::kSOk);
  return handle;
}

TEST(MipMaps, LevelsFromLevelZeroAndRefusals) {
  const DspHandle handle = NewConverter();
  Chain c(3);
  c.images[0]->Fill(7);
  DspMipMapParams p{};
  p.Image = c.chain.Level[0];
  p.pChain = &c.chain;
  ASSERT_EQ(DspCreateMipMaps(handle, &p), imaging::kSOk);
  for (int k = 1; k < 3; ++k) {
    for (int y = 0; y < (48 >> k); ++y) {
      for (int x = 0; x < (64 >> k); ++x) {
        // Levels are picked samples, not averages: pixel (3, 5) of level 2 must equal pixel (12,
        // 20) of level 0.
        ASSERT_EQ(c.images[k]->Line(y)[x], c.images[0]->Line(y << k)[x << k]) << k;
      }
    }
  }
  // Six levels, or a level of another format, refuse the call before any level is written.
  Chain d(3);
  d.images[0]->Fill(8);
  p.Image = d.chain.Level[0];
  p.pChain = &d.chain;
  d.chain.ulCount = 6;
  EXPECT_EQ(DspCreateMipMaps(handle, &p), imaging::kEInvalidArg);
  d.chain.ulCount = 3;
  // Only the last level is wrong. Code that checked each level just before writing it would
  // already have filled level 1, which the zero pixel below rules out.
  d.chain.Level[2].ePixelFormat = imaging::kA8P;
  EXPECT_EQ(DspCreateMipMaps(handle, &p), imaging::kEInvalidArg);
  EXPECT_EQ(d.images[1]->Line(3)[3], 0);
  // Level 2 still carries the wrong format here, but a count of 1 puts it outside the chain, so
  // the call succeeds.
  d.chain.ulCount = 1;  // level 0 checked, nothing written
  EXPECT_EQ(DspCreateMipMaps(handle, &p), imaging::kSOk);
  EXPECT_EQ(d.images[1]->Line(3)[3], 0);
}

// Two chains and everything a search over them needs. The parameters and fields hold addresses of
// this object's own members, so it must stay where it was built. The height goes only into the
// parameters; the images are 64 x 48 whatever it is.
struct Search {
  explicit Search(int levels, int height = 48) : a(levels), b(levels), height(height) {
    for (int k = 0; k < levels; ++k) {
      fields[k].lThreshold = 0;
      fields[k].lBlockWidth = fields[k].lBlockHeight = k == 0 ? 16 : 8;
      fields[k].lRangeX = fields[k].lRangeY = 1;
      fields[k].lStepX = fields[k].lStepY = 16;
      // One vector per 16 x 16 step of the full picture, 64 / 16 by 48 / 16, and the same twelve
      // at each level. The value -99 marks a vector that nothing has written.
      vectors[k].assign(4 * 3, DspMotionVector{-99, -99, -99, -99, -99, -99});
      fields[k].pVectors = vectors[k].data();
    }
    params.pChainA = &a.chain;
    params.pChainB = &b.chain;
    for (int k = 0; k < 5; ++k) params.pField[k] = &fields[k];
    params.lWidth = 64;
    params.lHeight = height;
  }
  Chain a;
  Chain b;
  int height;
  DspMotionVectorField fields[5]{};
  std::vector<DspMotionVector> vectors[5];
  DspMotionVectorParams params{};
};

TEST(MotionVectors, APictureMovedByAKnownVector) {
  const DspHandle handle = NewConverter();
  Search s(3);
  // B is A moved by (4, -4): A's block at p matches B's block at p + (4, -4).
  std::mt19937 rng(12);
  // Random pixels make an accidental exact match very unlikely, so a cost of zero points to the
  // true displacement.
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) s.a.images[0]->Line(y)[x] = static_cast<std::uint8_t>(rng());
  }
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int sy = y - 4;
      const int sx = x + 4;
      // Where the shifted position falls outside A, in the top four lines and the last four
      // columns of B, fresh random pixels stand in.
      s.b.images[0]->Line(y)[x] =
          sy >= 0 && sx < 64 ? s.a.images[0]->Line(sy)[sx] : static_cast<std::uint8_t>(rng());
    }
  }
  // A shift of 4 survives the sampling exactly: level 2 of B at (x, y) is level 0 of A at (4x + 4,
  // 4y - 4), which is level 2 of A at (x + 1, y - 1). A shift that is no multiple of 4 would leave
  // no exact match there.
  for (Chain* c : {&s.a, &s.b}) {
    DspMipMapParams p{};
    p.Image = c->chain.Level[0];
    p.pChain = &c->chain;
    ASSERT_EQ(DspCreateMipMaps(handle, &p), imaging::kSOk);
  }
  ASSERT_EQ(DspCreateMotionVectors(handle, &s.params), imaging::kSOk);
  for (int i = 0; i < 12; ++i) {
    const DspMotionVector& v = s.vectors[0][i];
    EXPECT_EQ(v.lDy, 4) << "block " << i;
    EXPECT_EQ(v.lDx, -4) << "block " << i;
    EXPECT_EQ(v.lLength, 5);  // sqrt(32) rounded toward zero
    // Four blocks to a row, so i / 4 is the block row: block 9 gives 2 * 16 + 4 = 36.
    EXPECT_EQ(v.lRow, (i / 4) * 16 + 4);
    EXPECT_EQ(v.lCost, 0);
  }
  // At a quarter of the size the shift of 4 becomes 1. Index 5 is the second block of the second
  // row.
  EXPECT_EQ(s.vectors[2][5].lDy, 1);
  EXPECT_EQ(s.vectors[2][5].lDx, -1);
}

TEST(MotionVectors, RefusalsAndTheFirstRowsEdgeFallback) {
  const DspHandle handle = NewConverter();
  // A width that is no multiple of the step: refused before any vector is written.
  Search s(1);
  s.params.lWidth = 60;
  EXPECT_EQ(DspCreateMotionVectors(handle, &s.params), imaging::kEInvalidArg);
  EXPECT_EQ(s.vectors[0][0].lDy, -99);
  // The width is put back so that the empty chain is the only reason left for a refusal.
  s.params.lWidth = 64;
  s.a.chain.ulCount = 0;
  EXPECT_EQ(DspCreateMotionVectors(handle, &s.params), imaging::kEInvalidArg);

  // A picture one block high: every block reaches the last line, none has a block above, and
  // each keeps its own searched match.
  Search flat(1, 16);
  std::mt19937 rng(3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t v = static_cast<std::uint8_t>(rng());
      flat.a.images[0]->Line(y)[x] = v;
      // Column 0 of A has no place in B, and the guard keeps the index from reaching -1. The last
      // column of B stays zero.
      if (x >= 1) flat.b.images[0]->Line(y)[x - 1] = v;  // B is A moved one column left
    }
  }
  ASSERT_EQ(DspCreateMotionVectors(handle, &flat.params), imaging::kSOk);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(flat.vectors[0][c].lDy, 0) << c;
    EXPECT_EQ(flat.vectors[0][c].lDx, -1) << c;
  }
}

}  // namespace
}  // namespace scalvor
