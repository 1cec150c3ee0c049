/*
 * Checks the pruning and indexing of ReferenceChain and the conversions of the media helpers
 * against fixed expected values. The chain and raster tests run tables of cases through one loop,
 * and the time-code tests build their inputs from frame counts, so expected sample counts can be
 * worked out by hand.
 */
#include "Modules/Brennic/media_helpers.h"

#include <gtest/gtest.h>

#include "Modules/Brennic/reference_chain.h"
#include "Modules/Brennic/rirade_test_support.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/timecode.h"

namespace brennic {
namespace {

// The bytes of `p` serve only as distinct addresses: comparing pointers shows which picture stands
// at an index after pruning. The later steps depend on the three pictures Prune leaves.
TEST(ReferenceChainTest, IndexesAndPrune) {
  const std::uint8_t p[4] = {};
  ReferenceChain chain;
  EXPECT_EQ(chain.PictureAt(0), nullptr) << "not valid yet";
  chain.Create(p + 0, 10, 2);
  chain.Append(p + 1, 11, 3);
  chain.Append(p + 2, 12, 0);
  chain.Append(p + 3, 13, 3);
  EXPECT_EQ(chain.Count(), 4);
  EXPECT_EQ(chain.PictureAt(-1), nullptr);
  EXPECT_EQ(chain.PictureAt(4), nullptr);
  EXPECT_EQ(chain.SizeAt(2), 12u);
  chain.Prune();
  // Head first: 2, 3, 0, 3 loses only the type-3 picture at index 1.
  ASSERT_EQ(chain.Count(), 3);
  EXPECT_EQ(chain.PictureAt(0), p + 0);
  EXPECT_EQ(chain.PictureAt(1), p + 2);
  EXPECT_EQ(chain.PictureAt(2), p + 3);

  struct Case {
    std::vector<std::uint32_t> types;
    std::vector<std::uint32_t> kept;
  };
  const Case cases[] = {
      {{2}, {2}},
      {{2, 0, 0, 2}, {2, 0, 2}},        // an entry point met before a reference cuts what precedes
      {{0, 3, 3}, {0, 3, 3}},           // trailing type-3 pictures met first stay
      {{1, 3, 1, 2, 1}, {1, 1, 2, 1}},  // a type-3 picture after other types goes
  };
  // Each case is built with Append alone, without Create, so this also covers appending to an
  // empty chain.
  for (const Case& c : cases) {
    ReferenceChain r;
    for (std::uint32_t t : c.types) r.Append(p, 1, t);
    r.Prune();
    std::vector<std::uint32_t> kept;
    for (std::int32_t i = 0; i < r.Count(); ++i) kept.push_back(r.TypeAt(i));
    EXPECT_EQ(kept, c.kept);
  }
  // This call has no effect, so RemoveLast starts from three pictures and leaves two.
  chain.RemoveAt(0);
  EXPECT_EQ(chain.Count(), 3) << "the head is never removed";
  chain.RemoveLast();
  EXPECT_EQ(chain.Count(), 2);
  chain.Clear();
  EXPECT_FALSE(chain.Valid());
}

// `flag` goes to RasterSize as `half` and to FullRasterSize as `reduced`. Code 4 with the flag set
// shows the difference: 1280 wide from the first, 960 from the second. Code 9 exercises the
// default branch.
TEST(MediaHelpersTest, RasterTables) {
  struct Case {
    std::uint32_t code, kind;
    bool flag, variant;
    RasterDimensions raster, full;
  };
  const Case cases[] = {
      {0, 1, false, false, {720, 480}, {720, 480}},
      {0, 10, true, false, {352, 240}, {352, 240}},
      {1, 1, false, false, {720, 480}, {720, 512}},
      {2, 10, true, false, {352, 288}, {352, 288}},
      {2, 1, true, false, {720, 576}, {720, 576}},
      {3, 1, false, false, {720, 576}, {720, 608}},
      {4, 10, true, false, {1280, 720}, {960, 720}},
      {5, 1, false, false, {1920, 1080}, {1920, 1080}},
      {5, 6, true, true, {1920, 1080}, {1280, 1080}},
      {5, 6, true, false, {1920, 1080}, {1440, 1080}},
      {9, 1, false, false, {720, 480}, {720, 480}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterSize(c.code, c.kind, c.flag), c.raster) << c.code << " " << c.kind;
    EXPECT_EQ(FullRasterSize(c.code, c.kind, c.flag, c.variant), c.full) << c.code << " " << c.kind;
  }
}

TEST(MediaHelpersTest, AudioSamplesAcrossMidnight) {
  auto tc625 = [](std::int64_t f) { return FramesToTimecode(f, kStandard625, false); };
  EXPECT_EQ(AudioSamplesBetween(tc625(101), tc625(100), 10, kStandard625), 1920);
  // Five frames at 8008 * 2 / 10 samples each come to a whole 8008, so no rounding enters the
  // check.
  EXPECT_EQ(AudioSamplesBetween(FramesToTimecode(105, kStandard525, false),
                                FramesToTimecode(100, kStandard525, false), 10, kStandard525),
            8008);
  // A range from 23:59:59:00 over 100 frames; a start at 00:00:01:00 lies 50 frames on.
  EXPECT_EQ(AudioSamplesBetween(tc625(25), tc625(2160000 - 25), 100, kStandard625), 50 * 1920);
  // Without the range passing midnight the count stays negative.
  EXPECT_EQ(AudioSamplesBetween(tc625(25), tc625(100), 10, kStandard625), -75 * 1920);
}

TEST(MediaHelpersTest, ProcAmpAndText) {
  testing::RecordingRirade rirade;
  const Services services = testing::TestServices(rirade);
  EXPECT_EQ(ProcAmpValue(services, 0), 0u);
  rirade.SetBool(bool_option::kFixInlineProcamp, true);
  EXPECT_EQ(ProcAmpValue(services, 0), 180u);
  EXPECT_EQ(ProcAmpValue(services, 7), 7u);

  // The byte E9 has to come out as the single character U+00E9. The eight-character key below has
  // no zero byte to end it, so the length of the key must end the text.
  EXPECT_EQ(IdToText(ClipId::FromText("AB\xE9")), u"AB\u00e9");
  EXPECT_EQ(IdToText(ClipId::FromText("ABCDEFGH")), u"ABCDEFGH");
  char16_t name[37];
  // Forty characters are cut to 36, and the last unit of the array stays zero.
  TextToName(std::u16string(40, u'n'), name);
  EXPECT_EQ(NameToText(name), std::u16string(36, u'n'));
  EXPECT_EQ(name[36], 0);
  // Writing a shorter text over the full field shows that the old characters are cleared.
  TextToName(u"ab", name);
  EXPECT_EQ(NameToText(name), u"ab");
  EXPECT_EQ(name[2], 0);
}

}  // namespace
}  // namespace brennic
