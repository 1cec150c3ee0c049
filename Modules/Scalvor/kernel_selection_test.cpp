/*
 * Checks the format, plane and tap lookups against literal tables of expected results, so
 * renumbering a row or an enumerator shows up here. The last checks of two tests chain the lookups
 * as an engine would: a split alpha plane into its row, and an even tap count into its coefficient
 * table.
 */
#include "Modules/Scalvor/kernel_selection.h"

#include <gtest/gtest.h>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

namespace scalvor {
namespace {

using imaging::ePixelFormat;

TEST(KernelSelection, KernelIndexOfEveryFormat) {
  // Raw numbers instead of enumerators let the list include codes such as 999 and 0xFFFFFFFF,
  // which must fall to row 0.
  const struct {
    std::uint32_t format;
    int index;
  } cases[] = {{0, 5},  {1, 4},  {17, 3},  {21, 0},   {22, 7},  {23, 9},
               {24, 1}, {25, 2}, {31, 8},  {129, 10}, {261, 6}, {262, 11},
               {5, 0},  {28, 0}, {263, 0}, {2, 0},    {999, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.index, KernelIndexOfFormat(static_cast<ePixelFormat>(c.format)))
        << "format " << c.format;
  }
}

TEST(KernelSelection, TwoPlaneFormatsSplitIntoColourAndAlpha) {
  // The last three cases are not two-plane codes, so both members must return the code unchanged.
  const struct {
    std::uint32_t format, colour, alpha;
  } cases[] = {{5, 1, 261},   {27, 23, 262}, {28, 21, 261},   {29, 22, 262},
               {30, 25, 261}, {0, 0, 0},     {261, 261, 261}, {12345, 12345, 12345}};
  for (const auto& c : cases) {
    const PlaneFormats planes = SplitTwoPlaneFormat(static_cast<ePixelFormat>(c.format));
    EXPECT_EQ(c.colour, static_cast<std::uint32_t>(planes.colour)) << "format " << c.format;
    EXPECT_EQ(c.alpha, static_cast<std::uint32_t>(planes.alpha)) << "format " << c.format;
  }
  // An alpha plane lands on the 8- or 16-bit plane rows.
  EXPECT_EQ(6, KernelIndexOfFormat(SplitTwoPlaneFormat(imaging::kUYVY16IA8P).alpha));
  EXPECT_EQ(11, KernelIndexOfFormat(SplitTwoPlaneFormat(imaging::kPixelFormat27).alpha));
}

TEST(KernelSelection, TapCountsMapToOddVariants) {
  const int expected[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6};  // taps 3..15
  for (int taps = 3; taps <= 15; ++taps) EXPECT_EQ(expected[taps - 3], TapVariantOfCount(taps));
  // Variant 0 is a valid result, so a refusal shows only as an empty optional, which is what the
  // check tests.
  for (int taps : {-1, 0, 1, 2, 16, 100}) EXPECT_FALSE(TapVariantOfCount(taps)) << taps;
  // An even count shares the odd count's entry and its coefficient table.
  EXPECT_EQ(TapVariantOfCount(13), TapVariantOfCount(14));
  EXPECT_EQ(SelectFilterCoefficients(13, 40), SelectFilterCoefficients(14, 40));
}

}  // namespace
}  // namespace scalvor
