/*
 * Reserves a segment window number for a channel and calls the opener, leaving the channel
 * recorded even when nothing opens.
 */
#include "console/serverlink/area/channel_dialogs.h"

#include <cstddef>
#include <cstdint>

#include "console/foundation/station/area_registry.h"

namespace serverlink {

void OpenSegmentWindowFor(const ChannelDialogOpeners& openers, station::ProgramTables& tables,
                          int channel) {
  tables.SegmentStartChannel = static_cast<std::int16_t>(channel);
  if (!openers.segment_window) return;
  const int number =
      station::NextFreeSlot(tables.SegmentWindowOpen.data(), station::kMultiWindowSlots);
  if (number == 0) return;
  // Marked before the opener runs, so a request made meanwhile gets another number.
  tables.SegmentWindowOpen[static_cast<std::size_t>(number)] = -1;
  openers.segment_window(number, channel);
}

}  // namespace serverlink
