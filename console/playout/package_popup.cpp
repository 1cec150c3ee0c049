/*
 * Lists the entries of three pop-up menus and applies a chosen entry to one item. An entry's
 * element number links the two halves: the caption lists hand it out and the Apply functions turn
 * it into field values, by case or by arithmetic, so both must change together. PackageItemFields
 * holds references, so passing it by value still changes the caller's item.
 */
#include "console/playout/package_popup.h"

namespace playout {
namespace {

// menuPopMultiSpeedItem 0..14: no assignment, 10..90 %, 100 %, 125..200 %.
constexpr std::array<int, 15> kSpeeds = {0,  10, 20,  30,  40,  50,  60, 70,
                                         80, 90, 100, 125, 150, 175, 200};

// `first` is 0 to take in the spare element and 1 to leave it alone.
void SetTracks(std::array<std::uint8_t, 9>& levels, int first, std::uint8_t value) {
  for (int k = first; k <= 8; ++k) levels[static_cast<std::size_t>(k)] = value;
}

}  // namespace

std::vector<PackageMenuEntry> PackageItemMenuEntries() {
  // Elements 3, 6 and 9 are separators and have no case in ApplyPackageItemMenu.
  return {{1, QStringLiteral("Pause On")}, {2, QStringLiteral("Pause Off")},
          {3, QStringLiteral("-")},        {4, QStringLiteral("Skip On")},
          {5, QStringLiteral("Skip Off")}, {6, QStringLiteral("-")},
          {7, QStringLiteral("Cut")},      {8, QStringLiteral("Mix")},
          {9, QStringLiteral("-")},        {10, QStringLiteral("Slow")},
          {11, QStringLiteral("Medium")},  {12, QStringLiteral("Fast")}};
}

std::vector<PackageMenuEntry> PackageSpeedMenuEntries() {
  std::vector<PackageMenuEntry> entries{{0, QStringLiteral("No Assignment")}};
  // The element is the index into kSpeeds, so 11 reads "125%"; the loop starts at 1 because 0 has
  // its own caption.
  for (int e = 1; e < static_cast<int>(kSpeeds.size()); ++e) {
    entries.push_back({e, QStringLiteral("%1%").arg(kSpeeds[static_cast<std::size_t>(e)])});
  }
  return entries;
}

std::vector<PackageMenuEntry> PackageAudioMenuEntries() {
  return {{0, QStringLiteral("Mute All")},      {1, QStringLiteral("Restore All")},
          {2, QStringLiteral("Mute 1 and 2")},  {3, QStringLiteral("Mute 3 and  4")},
          {4, QStringLiteral("Mute 5 and  6")}, {5, QStringLiteral("Mute 7 and  8")}};
}

// Pause and skip entries also put the state to 2, the value of item_state::kReady; transition and
// mix rate entries leave the state alone.
void ApplyPackageItemMenu(PackageItemFields item, int element) {
  switch (element) {
    case 1:
      item.AutoPlay = 0;
      item.State = 2;
      break;
    case 2:
      item.AutoPlay = -1;
      item.State = 2;
      break;
    case 4:
      item.Skip = -1;
      item.State = 2;
      break;
    case 5:
      item.Skip = 0;
      item.State = 2;
      break;
    case 7:
    case 8:
      item.Transition = static_cast<std::uint8_t>(element - 7);
      // 7 gives 0 (cut) and 8 gives 1 (mix).
      break;
    case 10:
    case 11:
    case 12:
      // 10, 11 and 12 give 0, 1 and 2.
      item.MixRate = static_cast<std::uint8_t>(element - 10);
      break;
    default:
      break;
  }
}

void ApplyPackageSpeedMenu(PackageItemFields item, int element) {
  if (element < 0 || element >= static_cast<int>(kSpeeds.size())) return;
  const int speed = kSpeeds[static_cast<std::size_t>(element)];
  // The largest speed, 200, still fits the byte.
  item.Speed = static_cast<std::uint8_t>(speed);
  item.Reverse = 0;
  SetTracks(item.AudioLevel, 1, speed == 0 || speed == 100 ? 100 : 0);
}

void ApplyPackageAudioMenu(PackageItemFields item, int element) {
  if (element < 0 || element > 5) return;
  if (element == 0) {
    SetTracks(item.AudioLevel, 0, 0);
    return;
  }
  // Everything is turned on first, so a pair mute replaces an earlier one instead of adding to it.
  SetTracks(item.AudioLevel, 0, 100);
  if (element >= 2) {
    // Maps 2, 3, 4 and 5 to tracks 1, 3, 5 and 7; with 5 the second write lands on element 8, the
    // last one.
    const auto first = static_cast<std::size_t>(2 * (element - 1) - 1);
    item.AudioLevel[first] = 0;
    item.AudioLevel[first + 1] = 0;
  }
}

}  // namespace playout
