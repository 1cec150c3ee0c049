/*
 * Checks the fixed-point vectors that the colour set-up functions write through the pointers of a
 * record. A test makes a local Vectors, has MatrixRecord or ColourRecord point the record's fields
 * into it, runs the set-up and reads the lanes back; the Vectors must outlive that call, as the
 * record owns nothing. FakeCinemaRange supplies the setting and counts its reads, so the tests
 * also pin when the setting is consulted. The last two tests cover the real source of that
 * setting.
 */
#include "Modules/Chromant/colour_setup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "Modules/Chromant/test_frames.h"

namespace chromant {
namespace {

using testing_frames::FakeCinemaRange;

// Backing store for one record. A matrix record uses slots 0 to 4 with its bounds in 3 and 4; a
// colour record uses all seven with its bounds in 5 and 6.
struct Vectors {
  CoefficientVector v[7];
};

std::array<int, 2> PairOf(const CoefficientVector& v) { return {v.lane[0], v.lane[1]}; }

// Compares each lane with the one a period earlier, so equality chains back to the first period.
// With period 2, lanes 2 to 7 must repeat lanes 0 and 1, which is why checking PairOf beside it
// covers the whole vector.
bool Repeats(const CoefficientVector& v, int period) {
  for (int i = period; i < 8; ++i) {
    if (v.lane[i] != v.lane[i - period]) return false;
  }
  return true;
}

MatrixChangeRecord MatrixRecord(std::uint32_t src_sd, std::uint32_t dst_sd, bool clamp,
                                Vectors& out) {
  MatrixChangeRecord r{};
  r.ulSrcStandardDefinition = src_sd;
  r.ulDstStandardDefinition = dst_sd;
  r.ulBitDepth = 8;
  r.bPairedLayout = 1;
  r.bClampLuma = clamp ? 1 : 0;
  r.pLumaDelta = &out.v[0];
  r.pCbCoefficients = &out.v[1];
  r.pCrCoefficients = &out.v[2];
  r.pLow = &out.v[3];
  r.pHigh = &out.v[4];
  return r;
}

// The pair 1 to 0 has a table of its own. Any other pair listed, equal codes such as 1 to 1
// included, must fall to the second table.
TEST(SetUpMatrixChangeTest, OnlySourceOneToDestinationZeroSelectsBt601ToBt709) {
  struct Case {
    std::uint32_t src, dst;
    std::array<int, 2> luma, cb, cr;
  };
  const std::array<int, 2> l601{-1893, -3407}, cb601{16689, 1878}, cr601{1230, 16799};
  const std::array<int, 2> l709{1627, 3141}, cb709{16218, -1813}, cr709{-1187, 16112};
  const Case cases[] = {
      {1, 0, l601, cb601, cr601}, {1, 2, l709, cb709, cr709}, {0, 1, l709, cb709, cr709},
      {1, 1, l709, cb709, cr709}, {2, 0, l709, cb709, cr709},
  };
  for (const Case& c : cases) {
    Vectors v;
    MatrixChangeRecord r = MatrixRecord(c.src, c.dst, false, v);
    SetUpMatrixChange(r);
    EXPECT_EQ(PairOf(v.v[0]), c.luma) << c.src << "->" << c.dst;
    EXPECT_EQ(PairOf(v.v[1]), c.cb) << c.src << "->" << c.dst;
    EXPECT_EQ(PairOf(v.v[2]), c.cr) << c.src << "->" << c.dst;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Repeats(v.v[i], 2));
  }
}

TEST(SetUpMatrixChangeTest, BoundsFollowClampByte) {
  for (bool clamp : {false, true}) {
    Vectors v;
    MatrixChangeRecord r = MatrixRecord(1, 0, clamp, v);
    SetUpMatrixChange(r);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(v.v[3].lane[i], clamp ? 16 : 0);
      EXPECT_EQ(v.v[4].lane[i], clamp ? 235 : 255);
    }
  }
}

ColourCoefficientRecord ColourRecord(std::uint32_t sd, bool full, bool clamp, Vectors& out) {
  ColourCoefficientRecord r{};
  r.ulStandardDefinition = sd;
  r.ulBitDepth = 8;
  r.bPairedLayout = 1;
  r.bClampLuma = clamp ? 1 : 0;
  r.bFullRange = full ? 1 : 0;
  r.pLumaOffset = &out.v[0];
  r.pVectorA = &out.v[1];
  r.pVectorB = &out.v[2];
  r.pVectorC = &out.v[3];
  r.pVectorD = &out.v[4];
  r.pLow = &out.v[5];
  r.pHigh = &out.v[6];
  return r;
}

// The limited-range rows expect no read of the setting, even where it is 1; the full-range rows
// expect exactly one. Code 0 must give the same table as code 2.
TEST(SetUpYcbcrToRgbTest, TablesBySdRangeAndSetting) {
  struct Case {
    std::uint32_t sd;
    bool full;
    std::uint32_t setting;
    int offset, gain, cb_b, cr_r, cb_g, cr_g;
    int setting_reads;
  };
  // Limited range takes offset 16 and gain 19073, about 1.164 times the 16384 of full range. A
  // non-zero setting, 7 as well as 1, shrinks the full-range chroma factors to about seven
  // eighths, 16525 to 14460 for instance, and leaves the gain alone.
  const Case cases[] = {
      {1, false, 1, 16, 19073, 16525, 13075, -3209, -6660, 0},
      {2, false, 1, 16, 19073, 17305, 14686, -1747, -4366, 0},
      {0, false, 0, 16, 19073, 17305, 14686, -1747, -4366, 0},
      {1, true, 0, 0, 16384, 16525, 13075, -3209, -6660, 1},
      {2, true, 0, 0, 16384, 17305, 14686, -1747, -4366, 1},
      {1, true, 1, 0, 16384, 14460, 11440, -2808, -5827, 1},
      {2, true, 7, 0, 16384, 15142, 12850, -1529, -3820, 1},
  };
  for (const Case& c : cases) {
    Vectors v;
    FakeCinemaRange setting(c.setting);
    ColourCoefficientRecord r = ColourRecord(c.sd, c.full, false, v);
    SetUpYcbcrToRgb(r, setting);
    EXPECT_EQ(setting.calls(), c.setting_reads);
    EXPECT_EQ(v.v[0].lane[0], c.offset);
    EXPECT_EQ(PairOf(v.v[1]), (std::array<int, 2>{c.gain, 0}));
    // Blue takes a Cb factor alone in the even lanes, red a Cr factor alone in the odd lanes, and
    // green takes both.
    EXPECT_EQ(PairOf(v.v[2]), (std::array<int, 2>{c.cb_b, 0}));
    EXPECT_EQ(PairOf(v.v[3]), (std::array<int, 2>{0, c.cr_r}));
    EXPECT_EQ(PairOf(v.v[4]), (std::array<int, 2>{c.cb_g, c.cr_g}));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(Repeats(v.v[i], 2));
    EXPECT_EQ(v.v[5].lane[7], 0);
    EXPECT_EQ(v.v[6].lane[7], 255);
  }
}

// The pattern here is four lanes long, so four lanes are compared and Repeats is asked for period
// 4. The luma weights 3208, 16519 and 8414 add up to 28141, about 219/255 of 32768. One set of
// chroma weights, 14392, -9535 and -4857, adds up to 0, which keeps grey neutral.
TEST(SetUpRgbToYcbcrTest, VectorsFollowPairLayout) {
  Vectors v;
  FakeCinemaRange setting(1);
  ColourCoefficientRecord r = ColourRecord(1, false, true, v);
  SetUpRgbToYcbcr(r, setting);
  EXPECT_EQ(setting.calls(), 0);
  const CoefficientVector a = v.v[1], b = v.v[2], c = v.v[3], d = v.v[4];
  EXPECT_EQ((std::array<int, 4>{a.lane[0], a.lane[1], a.lane[2], a.lane[3]}),
            (std::array<int, 4>{3208, 16519, 0, 3208}));
  EXPECT_EQ((std::array<int, 4>{b.lane[0], b.lane[1], b.lane[2], b.lane[3]}),
            (std::array<int, 4>{8414, 0, 16519, 8414}));
  EXPECT_EQ((std::array<int, 4>{c.lane[0], c.lane[1], c.lane[2], c.lane[3]}),
            (std::array<int, 4>{14392, -9535, 0, -2340}));
  EXPECT_EQ((std::array<int, 4>{d.lane[0], d.lane[1], d.lane[2], d.lane[3]}),
            (std::array<int, 4>{-4857, 0, -12051, 14392}));
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(Repeats(v.v[i], 4));
  EXPECT_EQ(v.v[0].lane[0], 16);
  EXPECT_EQ(v.v[5].lane[0], 16);
  EXPECT_EQ(v.v[6].lane[0], 235);
}

TEST(SetUpRgbToYcbcrTest, Bt709FullRangeSettingChangesOnlyChroma) {
  Vectors off, on;
  FakeCinemaRange zero(0), one(1);
  ColourCoefficientRecord r0 = ColourRecord(2, true, false, off);
  ColourCoefficientRecord r1 = ColourRecord(2, true, false, on);
  SetUpRgbToYcbcr(r0, zero);
  SetUpRgbToYcbcr(r1, one);
  EXPECT_EQ(zero.calls(), 1);
  EXPECT_EQ(one.calls(), 1);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(off.v[1].lane[i], on.v[1].lane[i]);
    EXPECT_EQ(off.v[2].lane[i], on.v[2].lane[i]);
  }
  EXPECT_EQ(off.v[3].lane[0], 14392);
  // 16448 is 8/7 of 14392, the inverse of the seven eighths applied in the other direction.
  EXPECT_EQ(on.v[3].lane[0], 16448);
  EXPECT_EQ(on.v[4].lane[2], -14940);
}

TEST(SystemObjectCinemaRangeTest, AnswersDefaultWithoutObjectAndReadsSetting128) {
  // The reader is null here, so the default has to be answered without calling it.
  SystemObjectCinemaRange none([]() -> void* { return nullptr; }, nullptr);
  EXPECT_EQ(none.IsCinemaRangeGamutOn(), 1u);

  // Lambdas without captures can reach static variables but not locals. The counter is reset by
  // hand because a static keeps its value if the test runs again in one process.
  static int fetches;
  static std::uint32_t last_index;
  static int object;
  fetches = 0;
  SystemObjectCinemaRange present(
      []() -> void* {
        ++fetches;
        return &object;
      },
      [](void* o, std::uint32_t index) -> std::uint32_t {
        last_index = index;
        // 99 would reveal a wrong object, and 0 differs from the default of 1, so the answer can
        // only come from the reader.
        return o == &object ? 0u : 99u;
      });
  EXPECT_EQ(present.IsCinemaRangeGamutOn(), 0u);
  EXPECT_EQ(present.IsCinemaRangeGamutOn(), 0u);
  EXPECT_EQ(last_index, 128u);
  EXPECT_EQ(fetches, 1);  // the object is kept once it was had
}

TEST(SystemObjectCinemaRangeTest, LibraryReadsTheSharedServicesSetting) {
  // The shared services library keeps its registry under the data root: give it a private one.
  char dir[] = "/tmp/chromant_setting_XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so dir must be a writable array and not
  // a literal.
  ASSERT_NE(::mkdtemp(dir), nullptr);
  ::setenv("VORTAN_DATA", dir, 1);
  EXPECT_EQ(SystemCinemaRangeSource().IsCinemaRangeGamutOn(), 1u);  // the setting's default
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace chromant
