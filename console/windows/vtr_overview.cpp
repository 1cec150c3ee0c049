#include "console/windows/vtr_overview.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace windows {

VtrOverview::VtrOverview(VtrOverviewContext context) : c_(std::move(context)) {
  // The labels are written once: a changed label shows after the window is opened again.
  for (size_t n = 1; n <= devices::kVtrCount; ++n)
    rows_[n].label = c_.settings.VtrSettings[n].Label;
  const std::int64_t now = c_.clock.MonotonicMs();
  print_.Start(now);
  main_.Start(now);
}

void VtrOverview::KeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
  if (c_.shortcut_key) c_.shortcut_key(qt_key, modifiers);
}

void VtrOverview::Refresh() {
  for (int n = 1; n <= devices::kVtrCount; ++n) {
    VtrOverviewRow& row = rows_[static_cast<size_t>(n)];
    const devices::VtrStatusRecord& status = c_.vtrs.Record(n);
    row.timecode = c_.vtrs.VtrTimecode(n);
    row.status = status.StatusText;
    if (status.Record) {
      row.colour = 0xFF0000;
    } else if (status.Play) {
      row.colour = 0x00FF00;
    } else {
      row.colour = 0x808080;
    }
  }
}

void VtrOverview::Poll() {
  poll_position_ = poll_position_ >= devices::kVtrCount ? 1 : poll_position_ + 1;
  if (c_.tables.Shows(poll_position_) || !c_.send) return;
  c_.send(poll_position_, devices::kNinePinStatusSense);
  c_.send(poll_position_, devices::kNinePinTimeSense);
}

std::int64_t VtrOverview::NextDueMs() const {
  return foundation::EarlierDue(print_.DueMs(), main_.DueMs());
}

bool VtrOverview::Tick() {
  const std::int64_t now = c_.clock.MonotonicMs();
  bool refreshed = false;
  if (print_.Due(now)) {
    print_.SetInterval(kVtrOverviewRefreshMs);
    print_.Start(now);
    Refresh();
    refreshed = true;
  }
  if (main_.Due(now)) {
    main_.Start(now);
    Poll();
  }
  return refreshed;
}

}  // namespace windows
