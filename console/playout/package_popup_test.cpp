/*
 * Applies menu elements to a small stand-alone item and checks which fields change and which stay.
 * The item owns plain values and lends them out through Fields, so no package list is needed.
 */
#include "console/playout/package_popup.h"

#include <gtest/gtest.h>

namespace playout {
namespace {

struct PopupItem {
  std::uint8_t state = 0, transition = 0, mix_rate = 0, speed = 0;
  // Starts at -1, unlike the other fields, so that the speed test can see it being cleared.
  std::int16_t reverse = -1;
  std::array<std::uint8_t, 9> audio{};
  std::int16_t auto_play = 0, skip = 0;
  // The result refers into this object and must not outlive it.
  PackageItemFields Fields() {
    return {state, transition, mix_rate, speed, reverse, audio, auto_play, skip};
  }
};

TEST(PackagePopupTest, ItemMenuSetsItsFieldAndMarksTheState) {
  PopupItem item;
  ApplyPackageItemMenu(item.Fields(), 2);
  EXPECT_EQ(item.auto_play, -1);
  EXPECT_EQ(item.state, 2);
  ApplyPackageItemMenu(item.Fields(), 4);
  EXPECT_EQ(item.skip, -1);
  ApplyPackageItemMenu(item.Fields(), 8);
  ApplyPackageItemMenu(item.Fields(), 12);
  EXPECT_EQ(item.transition, 1);
  EXPECT_EQ(item.mix_rate, 2);
  // The entries before left 2 here, so another value is needed to show that a transition entry
  // does not write the state.
  item.state = 5;
  ApplyPackageItemMenu(item.Fields(), 7);  // a transition leaves the state alone
  EXPECT_EQ(item.state, 5);
  EXPECT_EQ(item.transition, 0);
}

TEST(PackagePopupTest, SpeedMutesTheTracksUnlessNormal) {
  PopupItem item;
  // A marker value that no menu writes: if it is still 7 at the end, the speed menu has left the
  // spare element alone.
  item.audio[0] = 7;
  ApplyPackageSpeedMenu(item.Fields(), 11);  // 125 %
  EXPECT_EQ(item.speed, 125);
  EXPECT_EQ(item.reverse, 0);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(item.audio[static_cast<std::size_t>(k)], 0);
  ApplyPackageSpeedMenu(item.Fields(), 10);  // 100 %: all on again
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(item.audio[static_cast<std::size_t>(k)], 100);
  EXPECT_EQ(item.audio[0], 7);
  ApplyPackageSpeedMenu(item.Fields(), 0);
  EXPECT_EQ(item.speed, 0);
  EXPECT_EQ(PackageSpeedMenuEntries().back().caption, QStringLiteral("200%"));
}

TEST(PackagePopupTest, AudioPairsMuteAfterAllAreOn) {
  // The outer index is the menu element and the inner one the audio element, with the spare at 0.
  // Element 3, for example, expects zeros at 3 and 4.
  const std::array<std::array<int, 9>, 6> expected = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0},
       {100, 100, 100, 100, 100, 100, 100, 100, 100},
       {100, 0, 0, 100, 100, 100, 100, 100, 100},
       {100, 100, 100, 0, 0, 100, 100, 100, 100},
       {100, 100, 100, 100, 100, 0, 0, 100, 100},
       {100, 100, 100, 100, 100, 100, 100, 0, 0}}};
  for (int e = 0; e <= 5; ++e) {
    // A fresh item has all levels at 0, so each 100 expected must come from the menu call itself.
    PopupItem item;
    ApplyPackageAudioMenu(item.Fields(), e);
    for (int k = 0; k <= 8; ++k) {
      EXPECT_EQ(item.audio[static_cast<std::size_t>(k)],
                expected[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)])
          << "entry " << e << " element " << k;
    }
  }
  // Compared exactly, with both blanks before the 4.
  EXPECT_EQ(PackageAudioMenuEntries()[3].caption, QStringLiteral("Mute 3 and  4"));
}

}  // namespace
}  // namespace playout
