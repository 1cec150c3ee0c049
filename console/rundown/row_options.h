#pragma once

// The three row options the operator changes by key without the event dialog: manual start,
// the roll and cue-next pair, and the panel. Each acts on every row of a selection, empty rows
// included, and marks each row changed; a selection holding a row on air or pre-rolling is
// refused with the operator's warning and nothing changes. The caller redraws.

#include <array>

namespace foundation {
class OperatorMessages;
}

namespace rundown {

class RundownStore;

enum class RowOption { kManualStart, kTally, kPanel };

// `panel_channels` holds the server channel of panels 1..4 (index 0 unused); a panel counts
// when its channel is above 0. False when the selection was locked (or outside the table).
bool ChangeRowOption(RundownStore& rows, int playlist, int first, int last, RowOption option,
                     const std::array<int, 5>& panel_channels,
                     foundation::OperatorMessages* messages);

}  // namespace rundown
