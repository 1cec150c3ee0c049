/*
 * Applies one option change to a whole selection or to none of it: the lock check covers the
 * complete range before the first row is touched, then each row steps from its own current value.
 */
#include "console/rundown/row_options.h"

#include <algorithm>

#include "console/rundown/grid_render.h"
#include "console/rundown/rundown_store.h"

namespace rundown {
namespace {

void CycleTally(RundownEvent& event) {
  // (0, 0) -> (R) -> (C) -> (R, C) -> (0, 0).
  const bool roll = event.TallyRoll != 0;
  const bool cue_next = event.TallyCueNext != 0;
  const bool next_roll = !roll;
  // Cue-next changes only when roll goes from set to clear, like the carry of a two-bit counter.
  const bool next_cue_next = roll ? !cue_next : cue_next;
  event.TallyRoll = next_roll ? -1 : 0;
  event.TallyCueNext = next_cue_next ? -1 : 0;
}

void Rotate(RundownEvent& event, const std::array<int, 5>& panel_channels) {
  if (event.Panel < 1 || event.Panel > 4) return;
  for (int step = 1; step <= 3; ++step) {
    // From panel 4, step 1 gives (4 - 1 + 1) % 4 + 1 = 1. If none of the other three panels has a
    // channel, the row keeps its panel.
    const int panel = (event.Panel - 1 + step) % 4 + 1;
    if (panel_channels[static_cast<std::size_t>(panel)] > 0) {
      event.Panel = static_cast<std::uint8_t>(panel);
      return;
    }
  }
}

}  // namespace

bool ChangeRowOption(RundownStore& rows, int playlist, int first, int last, RowOption option,
                     const std::array<int, 5>& panel_channels,
                     foundation::OperatorMessages* messages) {
  if (playlist < 1 || playlist > 4 || !RundownStore::ValidRow(first) ||
      !RundownStore::ValidRow(last)) {
    return false;
  }
  // The selection may have been made upwards.
  const int lo = std::min(first, last);
  const int hi = std::max(first, last);
  if (CheckSelectionLocked(rows, playlist, lo, hi, 0, messages) != 0) return false;
  for (int row = lo; row <= hi; ++row) {
    RundownEvent& event = rows.Event(playlist, row);
    switch (option) {
      case RowOption::kManualStart:
        event.ManualStart = event.ManualStart == -1 ? 0 : -1;
        break;
      case RowOption::kTally:
        CycleTally(event);
        break;
      case RowOption::kPanel:
        Rotate(event, panel_channels);
        break;
    }
    rows.MarkEventChanged(playlist, row);
  }
  return true;
}

}  // namespace rundown
