#pragma once

// The segment windows, the digitise windows' lists and the Fast Cue pad as one area: the
// console-wide values they share, the windows open by number, the row operations of the list
// grids' pop-ups, and the view sink through which the server link writes into the segment
// windows (ViewKind::kSegmentWindow, index = window number).

#include <array>

#include "console/serverlink/channel_view_sink.h"
#include "console/windows/fast_cue_pad.h"
#include "console/windows/list_row_operations.h"
#include "console/windows/list_window.h"
#include "console/windows/segment_window.h"

namespace windows {

class ListWindowsArea : public serverlink::ChannelViewSink {
 public:
  // The server windows' services (settings, link, ID flows, knob, openers ...).
  explicit ListWindowsArea(ServerWindowServices& services);

  ListServices& services() { return services_; }
  ListWindowsShared& lists() { return lists_; }
  ListRowOperations& row_operations() { return row_operations_; }
  FastCueTarget& fast_cue_target() { return fast_cue_target_; }
  FastCueSeams& fast_cue_seams() { return fast_cue_seams_; }

  // A segment window's logic registers itself while it exists (nullptr when it goes); so does
  // the list of a digitise window.
  void AttachSegmentWindow(int number, SegmentWindow* window);
  void AttachDigitiseList(int number, ListWindow* list);
  SegmentWindow* Segment(int number) const;
  ListWindow* List(ListKind kind, int number) const;

  // serverlink::ChannelViewSink, for the segment windows.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;

 private:
  SegmentWindow* Shown(const serverlink::ViewRef& view) const;

  ListWindowsShared lists_;
  ListServices services_;
  ListRowOperations row_operations_;
  FastCueTarget fast_cue_target_;
  FastCueSeams fast_cue_seams_;
  std::array<SegmentWindow*, 9> segments_{};
  std::array<ListWindow*, 9> digitise_lists_{};
};

}  // namespace windows
