#pragma once

// The package builder's pop-up menus of its package list, which belong to the main window:
// menuPopMulti over the "Ctrl" column (pause, skip, transition, mix rate), menuPopMultiSpeed over
// the "%" column and menuPopMultiAudio over the "Aud." column. Each entry changes the item the
// grid's right click named (PackagePopupRow of the list shown); the caller then redraws the list.
// No privilege is asked and the row need not hold an item.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace playout {

// The fields of a package item that the menus change.
struct PackageItemFields {
  std::uint8_t& State;
  std::uint8_t& Transition;  // 0 cut, 1 mix
  std::uint8_t& MixRate;     // 0 slow, 1 medium, 2 fast
  std::uint8_t& Speed;       // percent; 0 no assignment
  std::int16_t& Reverse;
  std::array<std::uint8_t, 9>& AudioLevel;  // 1..8 the tracks (100 on, 0 muted); 0 spare
  std::int16_t& AutoPlay;
  std::int16_t& Skip;
};

struct PackageMenuEntry {
  int element = 0;
  QString caption;  // "-" for a separator
};

// menuPopMultiItem 1..12, menuPopMultiSpeedItem 0..14, menuPopMultiAudioItem 0..5.
std::vector<PackageMenuEntry> PackageItemMenuEntries();
std::vector<PackageMenuEntry> PackageSpeedMenuEntries();
std::vector<PackageMenuEntry> PackageAudioMenuEntries();

void ApplyPackageItemMenu(PackageItemFields item, int element);
// Any speed but normal mutes the item's tracks; no assignment and 100 % turn them on. The spare
// element 0 is left alone.
void ApplyPackageSpeedMenu(PackageItemFields item, int element);
void ApplyPackageAudioMenu(PackageItemFields item, int element);

}  // namespace playout
