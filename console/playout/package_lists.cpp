/*
 * Keeps a fixed-size list of clip items packed, numbered and totalled, and builds new items from
 * time-code texts. A clip passes through PackageItemFromTexts, which starts from NewPackageItem,
 * and then through PlaceItemInList, which numbers and stores it. Rows count as used by their InUse
 * mark, not by their position, so the scans run over the whole array. Running totals are not kept
 * up by placing or deleting; RecalcListTotals has to follow such a change.
 */
#include "console/playout/package_lists.h"

#include "console/foundation/timecode.h"

namespace playout {

namespace {

// Sums the in-use rows' durations, handing each running total to `each`.
template <typename Each>
QString SumDurations(bool is_pal, const PackageList& list, Each each) {
  // Starts at zero and wraps at the day, so 20 h and 5 h give 01:00:00:00.
  ItemTime total;
  for (int row = 0; row <= kPackageLastRow; ++row) {
    const PackageItem& item = list[static_cast<std::size_t>(row)];
    if (!item.InUseSet()) continue;
    const ItemTime& d = item.Duration;
    (void)foundation::AddTimecodeFields(is_pal, total.frames, total.seconds, total.minutes,
                                        total.hours, d.frames, d.seconds, d.minutes, d.hours,
                                        /*wrap=*/true, /*no_day_check=*/false);
    // The total handed over already includes this row's own duration; unused rows get no call, so
    // their old TotalTime stays.
    each(row, total);
  }
  return ItemTimeText(total);
}

}  // namespace

QString ItemTimeText(const ItemTime& time) {
  return foundation::HmsfToText(time.hours, time.minutes, time.seconds, time.frames);
}

// Tries 1, 2, 3 and so on against the whole list, so a number freed by a delete is used again:
// with 1 and 3 taken the answer is 2.
std::int16_t NextItemNumber(const PackageList& list) {
  std::int16_t candidate = 1;
  for (;;) {
    bool taken = false;
    for (const PackageItem& item : list) {
      if (item.InUseSet() && item.Number == candidate) {
        taken = true;
        break;
      }
    }
    if (!taken) return candidate;
    ++candidate;
    if (candidate > 999) return candidate;
  }
}

PlaceResult PlaceItemInList(PackageList& list, PackageItem& item, int position) {
  // Numbered before the checks for room, so a refused item carries a new number too.
  item.Number = NextItemNumber(list);
  if (position == -1) {
    for (PackageItem& row : list) {
      if (row.InUse == 0) {
        row = item;
        return PlaceResult::kStored;
      }
    }
    return PlaceResult::kListFull;
  }
  if (!PackageLists::ValidRow(position)) return PlaceResult::kListFull;
  // Tested before any row moves, so a refused insert leaves the list as it was.
  if (list[kPackageLastRow].InUseSet()) return PlaceResult::kListFull;
  // Runs from the bottom up so that each row is moved on before it is overwritten; for position
  // 250 nothing moves.
  for (int row = kPackageLastRow; row > position; --row) {
    list[static_cast<std::size_t>(row)] = std::move(list[static_cast<std::size_t>(row - 1)]);
  }
  list[static_cast<std::size_t>(position)] = item;
  return PlaceResult::kStored;
}

void DeleteListRow(PackageList& list, int row) {
  if (row == -1) {
    list.fill(PackageItem{});
    return;
  }
  if (!PackageLists::ValidRow(row)) return;
  for (int i = row; i < kPackageLastRow; ++i) {
    list[static_cast<std::size_t>(i)] = std::move(list[static_cast<std::size_t>(i + 1)]);
  }
  // After the move up the last row is a leftover, and it must be emptied or it could still count
  // as in use.
  list[kPackageLastRow] = PackageItem{};
}

QString RecalcListTotals(bool is_pal, PackageList& list) {
  return SumDurations(is_pal, list, [&list](int row, const ItemTime& total) {
    list[static_cast<std::size_t>(row)].TotalTime = {total.hours, total.minutes, total.seconds,
                                                     total.frames};
  });
}

QString ListDuration(bool is_pal, const PackageList& list) {
  return SumDurations(is_pal, list, [](int, const ItemTime&) {});
}

void MarkMixToNext(const PackageList& list, PackageBuilderState& state) {
  for (int row = 0; row <= kPackageLastRow; ++row) {
    const PackageItem& item = list[static_cast<std::size_t>(row)];
    if (item.InUseSet() && item.State == item_state::kCued && item.Transition == 1) {
      // No break here: later matches overwrite earlier ones, and without a match MixNowRow keeps
      // its former value.
      state.MixNowRow = row;
    }
  }
}

void SkipArmedItems(PackageList& list) {
  for (PackageItem& item : list) {
    if (item.InUseSet() && item.State == item_state::kArmed) item.State = item_state::kSkipped;
  }
}

PackageItem NewPackageItem() {
  PackageItem item;
  item.InUse = -1;
  item.State = item_state::kReady;
  // Element 0 belongs to no track and stays 0.
  for (int track = 1; track <= 8; ++track) item.AudioLevel[static_cast<std::size_t>(track)] = 100;
  item.AutoPlay = -1;
  return item;
}

namespace {

const QString kNoTimecode = QStringLiteral("00:00:00;00");

// Hours, minutes, seconds and frames at positions 1-2, 4-5, 7-8 and 10-11, as plain numbers.
ItemTime ItemTimeOfText(const QString& text) {
  // Only the length is tested; a text of another length is read as all zeros.
  const QString whole = text.size() == kNoTimecode.size() ? text : kNoTimecode;
  auto field = [&whole](int position) {
    bool ok = false;
    const int value = whole.mid(position - 1, 2).trimmed().toInt(&ok);
    return static_cast<std::uint8_t>(ok && value >= 0 && value <= 255 ? value : 0);
  };
  // ItemTime is frames first, so "01:02:03;04" becomes {4, 3, 2, 1}.
  return {field(10), field(7), field(4), field(1)};
}

}  // namespace

PackageItem PackageItemFromTexts(const PackageClipTexts& clip, bool boot_mix, bool is_pal) {
  PackageItem item = NewPackageItem();
  item.Id = clip.id;
  item.ShortId = clip.short_id;
  item.Description = clip.description;
  item.Transition = boot_mix ? 1 : 0;
  item.InPoint = ItemTimeOfText(clip.in);
  item.OutPoint = ItemTimeOfText(clip.out);
  // Duration begins as the out point and the in point is taken off in place: out 00:00:10;00 and
  // in 00:00:04;00 leave 6 seconds.
  item.Duration = item.OutPoint;
  (void)foundation::SubtractTimecodeFields(is_pal, item.Duration.frames, item.Duration.seconds,
                                           item.Duration.minutes, item.Duration.hours,
                                           item.InPoint.frames, item.InPoint.seconds,
                                           item.InPoint.minutes, item.InPoint.hours,
                                           clip.out_may_cross_midnight);
  return item;
}

QString PackageClipOutText(bool is_pal, const QString& start, const QString& duration) {
  // A start that is no time code counts from zero, as the item's in point does: the clip keeps
  // its length instead of becoming an item that plays nothing.
  const QString from = start.size() == kNoTimecode.size() ? start : kNoTimecode;
  // A start of 23:59:50;00 with a length of 20 seconds ends 10 seconds into the day.
  return foundation::AddSubtractTimecodeWrap(is_pal, from, duration, QStringLiteral("+"),
                                             /*wrap=*/true);
}

}  // namespace playout
