/*
 * Keeps the grid rows in step with the VTR status table. The labels come from the settings when
 * the window is built, while Refresh rewrites only time code, status text and colour. Poll sends
 * the queries and reads no answer: a row changes at a later Refresh, once the table holds
 * something new.
 */
#include "console/windows/vtr_overview.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/settings_store.h"

namespace windows {

VtrOverview::VtrOverview(VtrOverviewContext context)
    // imglstFORM: 8 active, 7 inactive.
    : Overview(context.clock, devices::kVtrCount, 7, 8), c_(std::move(context)) {
  // The labels are written once: a changed label shows after the window is opened again.
  for (size_t n = 1; n <= devices::kVtrCount; ++n)
    rows_[n].label = c_.settings.VtrSettings[n].Label;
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
    // Record is tested before Play, so a VTR that reports both shows red.
    if (status.Record) {
      row.colour = 0xFF0000;
    } else if (status.Play) {
      row.colour = 0x00FF00;
    } else {
      row.colour = 0x808080;
    }
  }
}

void VtrOverview::Poll(int vtr) {
  if (c_.tables.Shows(vtr) || !c_.send) return;
  c_.send(vtr, devices::kNinePinStatusSense);
  c_.send(vtr, devices::kNinePinTimeSense);
}

}  // namespace windows
