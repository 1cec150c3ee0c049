/*
 * Edits a playlist by copying whole events from slot to slot in the store. Insertion works from
 * the bottom up and deletion from the top down, so each event is read before its slot is
 * overwritten. Cut is copy then delete, and paste is delete then repeated insertion; the store's
 * clipboard carries the events between them, stripped of their running state. The duration totals
 * only read the store and share one accumulator, which carries frames, seconds and minutes.
 */
#include "console/rundown/row_editing.h"

#include <algorithm>
#include <utility>

#include "console/foundation/common_helpers.h"

namespace rundown {

namespace {

bool ValidRange(int playlist, int first, int last) {
  return RundownStore::ValidPlaylist(playlist) && RundownStore::ValidRow(first) &&
         RundownStore::ValidRow(last);
}

void EmptyRow(RundownStore& store, int playlist, int row) {
  store.Event(playlist, row) = EmptyRundownEvent();
  store.MarkEventChanged(playlist, row);
}

// Sums durations with the carry done after each addition, so frames stay below the rate and
// seconds and minutes below 60, and each fits its byte in the result.
class DurationTotal {
 public:
  explicit DurationTotal(bool is_pal) : rate_(is_pal ? 25 : 30) {}

  void Add(const TimeBytes& d) {
    frames_ += d[kFrames];
    seconds_ += d[kSeconds];
    minutes_ += d[kMinutes];
    hours_ += d[kHours];
    // Two durations of 20 frames make 40: at 25 frames a second that is 1 second 15 frames, at 30
    // it is 1 second 10.
    while (frames_ >= rate_) {
      frames_ -= rate_;
      ++seconds_;
    }
    while (seconds_ >= 60) {
      seconds_ -= 60;
      ++minutes_;
    }
    while (minutes_ >= 60) {
      minutes_ -= 60;
      ++hours_;
    }
    if (hours_ > 255) overflow_ = true;
  }

  std::optional<TimecodeParts> Result() const {
    if (overflow_) return std::nullopt;
    TimecodeParts parts;
    parts.frames = static_cast<std::uint8_t>(frames_);
    parts.seconds = static_cast<std::uint8_t>(seconds_);
    parts.minutes = static_cast<std::uint8_t>(minutes_);
    parts.hours = static_cast<std::uint8_t>(hours_);
    parts.text = foundation::PadNumber(hours_, 2) + u':' + foundation::PadNumber(minutes_, 2) +
                 u':' + foundation::PadNumber(seconds_, 2) + u';' +
                 foundation::PadNumber(frames_, 2);
    return parts;
  }

 private:
  int rate_;
  int frames_ = 0;
  int seconds_ = 0;
  int minutes_ = 0;
  int hours_ = 0;
  bool overflow_ = false;
};

bool CountsInTotals(const RundownEvent& e) { return e.Type == kTypeServer || e.Type == kTypeBreak; }

}  // namespace

bool InsertEventRow(RundownStore& store, int playlist, int row, const RundownEvent& event) {
  if (!RundownStore::ValidPlaylist(playlist) || !RundownStore::ValidRow(row)) return false;
  // Row 1000 takes row 999 first, so its old event is lost. Inserting at row 1000 skips the loop
  // and just replaces that event.
  for (int r = kLastRow; r > row && r > 0; --r) {
    RundownEvent& to = store.Event(playlist, r);
    const RundownEvent& from = store.Event(playlist, r - 1);
    // Must be read before the copy overwrites `to`. Shifting one empty row into another is not
    // reported.
    const bool either_held = to.InUse != 0 || from.InUse != 0;
    to = from;
    if (either_held) store.MarkEventChanged(playlist, r);
    // A cued event that moves is no longer cued.
    if (to.Type == kTypeServer && to.MediaState == kMediaValid && to.RunState < kRunOnAir) {
      to.RunState = kRunIdle;
      store.MarkEventChanged(playlist, r);
    }
  }
  store.Event(playlist, row) = event;
  store.MarkEventChanged(playlist, row);
  return true;
}

bool DeleteEventRows(RundownStore& store, int playlist, int first, int last) {
  if (!ValidRange(playlist, first, last)) return false;
  // With row 0 on air no event moves up; only row 1000 is emptied.
  const bool row0_on_air =
      first == kFirstRow && store.Event(playlist, kFirstRow).RunState >= kRunOnAir;
  if (!row0_on_air) {
    // Deleting 3 to 5 copies row 6 to row 3 and so on, until row 1000 lands in row 997 and rows
    // 998 to 1000 are emptied. A range ending at row 1000 takes row 0 as its first source.
    int source = NextRow(last);
    int dest = first;
    bool exhausted = false;
    while (dest != kLastRow) {
      if (!exhausted) {
        RundownEvent& to = store.Event(playlist, dest);
        const RundownEvent& from = store.Event(playlist, source);
        const bool either_held = to.InUse != 0 || from.InUse != 0;
        to = from;
        if (either_held) store.MarkEventChanged(playlist, dest);
      } else {
        EmptyRow(store, playlist, dest);
      }
      // Without this stop the ring would feed row 0 and the rows after it into the bottom of the
      // playlist.
      if (source == kLastRow) exhausted = true;
      ++dest;
      source = NextRow(source);
    }
  }
  EmptyRow(store, playlist, kLastRow);
  return true;
}

bool CopyEventRows(RundownStore& store, int playlist, int first, int last) {
  if (!ValidRange(playlist, first, last)) return false;
  // The range may wrap: 998 to 2 gives (2 - 998 + 1001) % 1001 = 5, so six rows are copied.
  const int n = (last - first + kRowCount) % kRowCount;
  std::vector<RundownEvent> entries;
  entries.reserve(static_cast<std::size_t>(n) + 1);
  int row = first;
  for (int i = 0; i <= n; ++i, row = NextRow(row)) {
    RundownEvent copy = store.Event(playlist, row);
    // What belongs to the running of the source row stays behind; a pasted copy is validated
    // and cued afresh.
    copy.Reserved3 = 0;
    copy.ServerId = QString(kServerIdWidth, QChar(u' '));
    copy.ServerId2 = QString(kServerIdWidth, QChar(u' '));
    copy.Loading = 0;
    copy.Loading2 = 0;
    copy.RunState = 0;
    copy.RunState2 = 0;
    copy.Expired = 0;
    if (copy.MediaState != kMediaValidUnchecked) {
      copy.MediaState = 0;
      copy.MediaState2 = 0;
    }
    copy.Agency.clear();
    for (QString& udf : copy.Udf) udf.clear();
    copy.StartTime = {};
    copy.ReservedTime = {};
    copy.Reserved5 = 0;
    copy.Reserved6 = 0;
    copy.ReconcileKey = QString(kReconcileKeyWidth, QChar(u' '));
    copy.StoryKey.clear();
    copy.NewsLink = kClear;
    entries.push_back(std::move(copy));
  }
  store.SetEventClipboard(std::move(entries));
  return true;
}

bool CutEventRows(RundownStore& store, int playlist, int first, int last) {
  // The copy must come first, because the deletion overwrites the rows.
  return CopyEventRows(store, playlist, first, last) &&
         DeleteEventRows(store, playlist, first, last);
}

bool PasteEventRows(RundownStore& store, int playlist, int first, int last) {
  if (!ValidRange(playlist, first, last)) return false;
  if (!store.EventClipboard().has_value()) return true;
  // Copied first: inserting must not read from a clipboard that a hook could replace.
  const std::vector<RundownEvent> entries = *store.EventClipboard();
  // A single selected row is an insertion point and keeps its event; a longer range is replaced.
  if (first != last) DeleteEventRows(store, playlist, first, last);
  // Inserting backwards at the same row leaves the clipboard order, since each insertion pushes
  // the previous one down.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    InsertEventRow(store, playlist, first, *it);
  }
  return true;
}

bool ClearPlaylist(RundownStore& store, int playlist) {
  if (!RundownStore::ValidPlaylist(playlist)) return false;
  for (int row = kFirstRow; row <= kLastRow; ++row) EmptyRow(store, playlist, row);
  return true;
}

int CountFreeRows(const RundownStore& store, int playlist) {
  if (!RundownStore::ValidPlaylist(playlist)) return 0;
  // With rows 1 to 700 in use, r stops at 701 and the result is 1000 - 701 = 299. Row 1000 is not
  // counted.
  int r = 1;
  while (r < kLastRow && store.Event(playlist, r).in_use()) ++r;
  return r >= kLastRow ? 0 : kLastRow - r;
}

std::optional<TimecodeParts> SumRemainingDuration(const RundownStore& store, int playlist,
                                                  bool is_pal) {
  if (!RundownStore::ValidPlaylist(playlist)) return std::nullopt;
  DurationTotal total(is_pal);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const RundownEvent& e = store.Event(playlist, row);
    if (CountsInTotals(e) && e.RunState < kRunOnAir) total.Add(e.Duration);
  }
  return total.Result();
}

std::optional<TimecodeParts> SumSelectedDuration(const RundownStore& store, int playlist, int row_a,
                                                 int row_b, bool is_pal) {
  if (!ValidRange(playlist, row_a, row_b)) return std::nullopt;
  DurationTotal total(is_pal);
  for (int row = std::min(row_a, row_b); row <= std::max(row_a, row_b); ++row) {
    const RundownEvent& e = store.Event(playlist, row);
    if (CountsInTotals(e)) total.Add(e.Duration);
  }
  return total.Result();
}

}  // namespace rundown
