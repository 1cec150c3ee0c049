/*
 * Measures a reported position against the in and out points of the item on air. Counts at a fixed
 * 30 per second decide where the position lies and how many frames are left, while the displayed
 * time is worked out field by field by the timecode helpers, which are told the video standard.
 * Nothing is kept between calls.
 */
#include "console/playout/package_timers.h"

#include "console/foundation/timecode.h"

namespace playout {

namespace {

// The position is 1-based, so 7 reads the seconds of HH:MM:SS;FF. The ceiling of 255 lets
// UpdatePackageTimers narrow the value to std::uint8_t without loss.
int Field(const QString& timecode, int position) {
  bool ok = false;
  const int value = timecode.mid(position - 1, 2).toInt(&ok);
  return ok && value >= 0 && value <= 255 ? value : 0;
}

std::int64_t Count(int hours, int minutes, int seconds, int frames) {
  return std::int64_t{hours} * 108000 + std::int64_t{minutes} * 1800 + seconds * 30 + frames;
}

const PackageItem* RowAt(const PackageList& list, int row) {
  if (!PackageLists::ValidRow(row)) return nullptr;
  return &list[static_cast<std::size_t>(row)];
}

}  // namespace

std::int64_t PositionCount(const QString& timecode) {
  return Count(Field(timecode, 1), Field(timecode, 4), Field(timecode, 7), Field(timecode, 10));
}

std::int64_t PositionCount(const ItemTime& time) {
  return Count(time.hours, time.minutes, time.seconds, time.frames);
}

double RemainingItemTime(const PackageItem& on_air, const ChannelPosition& position) {
  if (position.recording || position.timecode.size() != 11) return 100;
  const std::int64_t cur = PositionCount(position.timecode);
  const std::int64_t in = PositionCount(on_air.InPoint);
  const std::int64_t out = PositionCount(on_air.OutPoint);
  // A position exactly on the in point still counts as unknown. With in at 0 and out at
  // 00:00:10:00 (300), a position of 00:00:09;23 counts 293 and leaves 7.
  if (in >= cur) return 100;
  return cur >= out ? 0 : static_cast<double>(out - cur);
}

std::optional<RemainingLabel> UpdatePackageTimers(bool is_pal, const PackageList& list,
                                                  int current_row, const ChannelPosition& position,
                                                  bool item_only, bool force) {
  const PackageItem* on_air = RowAt(list, current_row);
  if (on_air == nullptr || position.recording || position.timecode.size() != 11) return {};
  const std::int64_t cur = PositionCount(position.timecode);
  const std::int64_t in = PositionCount(on_air->InPoint);
  const std::int64_t out = PositionCount(on_air->OutPoint);
  // Both ends are excluded, so a position exactly on the in or out point gives nothing unless
  // forced.
  if (!(in < cur && cur < out) && !force) return {};

  // The out point is copied and reduced in place. With wrap off, a forced position past the out
  // point leaves zero.
  ItemTime t = on_air->OutPoint;
  (void)foundation::SubtractTimecodeFields(is_pal, t.frames, t.seconds, t.minutes, t.hours,
                                           static_cast<std::uint8_t>(Field(position.timecode, 10)),
                                           static_cast<std::uint8_t>(Field(position.timecode, 7)),
                                           static_cast<std::uint8_t>(Field(position.timecode, 4)),
                                           static_cast<std::uint8_t>(Field(position.timecode, 1)),
                                           /*wrap=*/false);
  if (!item_only) {
    for (int row = current_row; row <= kPackageLastRow; ++row) {
      const PackageItem& item = list[static_cast<std::size_t>(row)];
      // Rows that do not count are passed over without ending the sum, and the Skip flag rules a
      // row out whatever its state.
      if (!item.InUseSet() || item.State < 2 || item.State > 6 || item.Skip != 0) continue;
      const ItemTime& d = item.Duration;
      (void)foundation::AddTimecodeFields(is_pal, t.frames, t.seconds, t.minutes, t.hours, d.frames,
                                          d.seconds, d.minutes, d.hours, /*wrap=*/true,
                                          /*no_day_check=*/false);
    }
  }
  // The whole sum is stretched, following rows included: at speed 50, 300 frames grow by half to
  // 450. Speed 0 and speeds of 100 or more leave it unchanged.
  if (position.speed >= 1 && position.speed <= 99) {
    double f = foundation::HmsToFrames(is_pal, t.hours, t.minutes, t.seconds, t.frames);
    f += f * (100 - position.speed) / 100;
    t = {};
    // Back in the non-drop count the frames were taken in.
    (void)foundation::FramesToTimecode(t.frames, t.seconds, t.minutes, t.hours, f, is_pal ? 2 : 0);
  }
  RemainingLabel label;
  label.text = ItemTimeText(t);
  const bool red = label.text.size() == 11 && label.text.startsWith(QLatin1String("00:00")) &&
                   label.text.mid(6, 2).toInt() < 5;
  label.colour = red ? kRemainingRed : kRemainingGrey;
  return label;
}

}  // namespace playout
