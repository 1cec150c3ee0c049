#pragma once

// A list on line measured against the position its program server reports: the frames left in
// the item on air (for the mix engine) and the back-timed remaining time of the list.
//
// Positions are compared as 30-frame counts under both video standards (hours x 108000 +
// minutes x 1800 + seconds x 30 + frames), which orders them correctly since a frames field
// never reaches 30; the mix frames of stored settings were set against this count.

#include <QString>
#include <cstdint>
#include <optional>

#include "console/playout/package_lists.h"

namespace playout {

// What the channel reports of itself.
struct ChannelPosition {
  bool recording = false;
  QString timecode;  // HH:MM:SS;FF, 11 characters once reported
  double speed = 0;  // percent
};

// The position count of a time-code text's fields at characters 1, 4, 7 and 10 (a field that
// does not read as 0..255 counts 0).
std::int64_t PositionCount(const QString& timecode);
std::int64_t PositionCount(const ItemTime& time);

// Frames left in `on_air` as played at `position`; 100 when that cannot be told (recording, no
// time code, or the channel not yet past the in point).
double RemainingItemTime(const PackageItem& on_air, const ChannelPosition& position);

inline constexpr std::int32_t kRemainingRed = 0xFF0000;
inline constexpr std::int32_t kRemainingGrey = 0xC0C0C0;

struct RemainingLabel {
  QString text;         // HH:MM:SS:FF
  std::int32_t colour;  // #RRGGBB
  bool operator==(const RemainingLabel&) const = default;
};

// The back-timed remaining time of a list whose row `current_row` is on air: the rest of that
// item plus, unless `item_only`, the durations of the rows still to come (in use, states 2..6,
// not skipped), stretched for a slow play speed. Nothing when the position is unknown, or lies
// outside the item and `force` is off.
std::optional<RemainingLabel> UpdatePackageTimers(bool is_pal, const PackageList& list,
                                                  int current_row, const ChannelPosition& position,
                                                  bool item_only, bool force);

}  // namespace playout
