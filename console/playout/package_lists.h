#pragma once

// The package builder's two lists ("Program Server 1" and "Program Server 2") of up to 251
// clip stretches each, the builder's run-time variables and the program-server panel's marks.
// Per-list values are indexed 0..2 like the lists; index 0 is never selected.

#include <QString>
#include <array>
#include <cstdint>

namespace playout {

inline constexpr int kPackageRowCount = 251;  // rows 0..250
inline constexpr int kPackageLastRow = kPackageRowCount - 1;
inline constexpr int kPackageListCount = 2;  // lists 1..2
// No row waits to be mixed into at once. Not 0: "Mix To Next" may name row 0.
inline constexpr std::int32_t kNoMixRow = -1;

// Item run states; no other values are ever stored.
namespace item_state {
inline constexpr std::uint8_t kReady = 2;
inline constexpr std::uint8_t kSkipped = 3;
inline constexpr std::uint8_t kCued = 4;
inline constexpr std::uint8_t kArmed = 5;
inline constexpr std::uint8_t kOnAir = 7;
inline constexpr std::uint8_t kPlayed = 10;
}  // namespace item_state

// Four plain binary values, frames first (not BCD).
struct ItemTime {
  std::uint8_t frames = 0;
  std::uint8_t seconds = 0;
  std::uint8_t minutes = 0;
  std::uint8_t hours = 0;
  bool operator==(const ItemTime&) const = default;
};

// One list row, fields in their file order.
struct PackageItem {
  std::int16_t InUse = 0;  // -1: the row holds an item
  std::uint8_t State = 0;
  QString Id;
  QString ShortId;  // the 8-character form loaded on the server
  QString Description;
  std::int16_t Number = 0;      // 1..999
  std::uint8_t Transition = 0;  // 0 cut, 1 mix
  std::uint8_t MixRate = 0;
  std::uint8_t Speed = 0;  // percent; 0 = no assignment
  std::int16_t Reverse = 0;
  std::array<std::uint8_t, 9> AudioLevel{};  // tracks 1..8: 100 on, 0 muted
  ItemTime InPoint;
  ItemTime OutPoint;
  ItemTime Duration;
  // Running total up to this row; hours first, unlike the other times.
  std::array<std::uint8_t, 4> TotalTime{};
  std::int16_t AutoPlay = 0;  // -1: the list runs on into this item
  std::int16_t Skip = 0;      // -1: passed over
  std::array<std::uint8_t, 10> Reserved{};

  bool InUseSet() const { return InUse == -1; }
  // In use, given a state above 1 and loadable by its 8-character ID.
  bool Playable() const { return InUse == -1 && State > 1 && ShortId.size() == 8; }
  bool operator==(const PackageItem&) const = default;
};

using PackageList = std::array<PackageItem, kPackageRowCount>;

struct PackageLists {
  std::array<PackageList, kPackageListCount + 1> lists;

  static bool ValidList(int list) { return list >= 1 && list <= kPackageListCount; }
  static bool ValidRow(int row) { return row >= 0 && row <= kPackageLastRow; }
  PackageList& operator[](int list) { return lists.at(static_cast<std::size_t>(list)); }
  const PackageList& operator[](int list) const { return lists.at(static_cast<std::size_t>(list)); }
};

// The current list and the lists' program channels are the window bindings'
// (PackageProgramList, PackageProgramChannel), which the server link reads too.
struct PackageBuilderState {
  std::array<std::int16_t, 3> ActiveChannel{};
  std::array<std::int16_t, 3> OnLine{};
  std::array<std::int32_t, 3> CurrentRow{};
  std::array<std::int32_t, 3> StackedRow{};
  std::array<std::int16_t, 3> Starting{};
  std::array<std::int16_t, 3> SingleItem{};
  std::int16_t MixMode = 0;
  std::int32_t MixNowRow = kNoMixRow;
};

struct PanelMarks {
  std::array<QString, 3> InText;
  std::array<QString, 3> OutText;
  std::array<std::int16_t, 5> InTaken{};
  std::array<std::int16_t, 5> OutTaken{};
};

// The lowest number in 1..999 that no in-use row of the list carries.
std::int16_t NextItemNumber(const PackageList& list);

enum class PlaceResult { kStored, kListFull };

// Gives `item` a fresh number (the caller's record keeps it) and stores a copy: `position` -1
// appends at the first empty row, any other row index inserts there and moves the rows below
// down. A list whose 251 rows are in use refuses an append, and refuses an insert when row 250
// holds an item, since moving down would lose it.
PlaceResult PlaceItemInList(PackageList& list, PackageItem& item, int position);

// Row -1 clears the whole list; another row is removed and the rows below move up.
void DeleteListRow(PackageList& list, int row);

// Rewrites every in-use row's running total and returns the list's run time HH:MM:SS:FF.
QString RecalcListTotals(bool is_pal, PackageList& list);
// The same sum without touching the rows.
QString ListDuration(bool is_pal, const PackageList& list);

// The last cued mix row becomes the row the mix engine mixes into at once.
void MarkMixToNext(const PackageList& list, PackageBuilderState& state);
// Every armed row becomes skipped.
void SkipArmedItems(PackageList& list);

// A new item as every list-building action makes it: in use, ready, tracks 1..8 on, running on
// into it.
PackageItem NewPackageItem();

// The HH:MM:SS:FF text of an item time.
QString ItemTimeText(const ItemTime& time);

// A clip stretch as the ways into a list give it: its IDs and description as the item keeps
// them, and its in and out points as time-code texts (HH:MM:SS;FF).
struct PackageClipTexts {
  QString id;
  QString short_id;
  QString description;
  QString in;
  QString out;
  // The out point was reckoned from the clip's start and length, so one lying before the in point
  // is in the next day and the length runs across midnight; marks set before each other give none.
  bool out_may_cross_midnight = false;
};

// The one way a list item is made from a clip, whether it comes from the panel's marks, a replay
// clip, a catalogue row or a drop: ready, running on into it, tracks 1..8 on, a mix when
// `boot_mix` says so. A point that is no whole time code counts as 00:00:00;00, and an out point
// before the in point gives a zero duration unless it may cross midnight.
PackageItem PackageItemFromTexts(const PackageClipTexts& clip, bool boot_mix, bool is_pal);

// The out point of a clip given by its start and duration, folded into the day past midnight; a
// start that is no whole time code counts from 00:00:00;00, and a duration that is none gives
// "00:00:00;00".
QString PackageClipOutText(bool is_pal, const QString& start, const QString& duration);

}  // namespace playout
