#pragma once

// The dialogs and windows of other areas that the soft keys and the shortcut keys open for a
// server channel. The area that owns a dialog fills its entry when it registers; an entry left
// empty opens nothing.

#include <QString>
#include <functional>

#include "console/foundation/station/program_tables.h"

namespace serverlink {

struct ChannelDialogOpeners {
  // frmAddID for the channel.
  std::function<void(int channel)> add_id;
  // frmSpotInfo for an ID, with its long ID (NULs blanked, trimmed), opened from a server
  // channel.
  std::function<void(const QString& id, const QString& long_id)> id_information;
  // frmLoadID for the channel, given the focus.
  std::function<void(int channel)> load_id;
  // frmSubClip with the in and out points, the channel and the parent ID, given the focus.
  std::function<void(const QString& mark_in, const QString& mark_out, int channel,
                     const QString& parent_id)>
      sub_clip;
  // frmReStripe for the channel, given the focus.
  std::function<void(int channel)> re_stripe;
  // frmCUE for the channel; `server` is true for a server channel (FastCueForServer -1), false
  // for a VTR. Given the focus.
  std::function<void(int channel, bool server)> fast_cue;
  // Segment window `number` (1..8) made for the channel: shown, restored when minimized and
  // given the focus.
  std::function<void(int number, int channel)> segment_window;
  // frmPresetOut for the channel.
  std::function<void(int channel)> preset_out;
};

// A segment window for `channel`, as a soft key opens one: the channel is handed first, in
// SegmentStartChannel, then the first free number opens. With all eight numbers in use none
// opens, and the channel waits for the next segment window that starts, from whichever opener.
void OpenSegmentWindowFor(const ChannelDialogOpeners& openers, station::ProgramTables& tables,
                          int channel);

}  // namespace serverlink
