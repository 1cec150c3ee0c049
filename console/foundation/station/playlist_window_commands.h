#pragma once

// What a command that refills a playlist does to the playlist's rundown window once the rows are
// in, shared by the File menu's playlist and newsroom commands and the line-up picker: the
// source name and caption, the grid redraw, the offer to cue an on-line playlist, and the
// failure box.

#include <QString>

#include "console/foundation/station/foundation_parts.h"

namespace station {

// The failure box's text: text 240, "! ( ", the description, " ) (", the number with a leading
// blank (or its minus sign), " )".
QString FailureBoxText(const QString& description, int number);

class PlaylistWindowCommands {
 public:
  explicit PlaylistWindowCommands(FoundationParts& parts) : parts_(parts) {}

  // PlaylistSourceName, and the window's caption "(" + label + ") " + name.
  void SetSourceName(int playlist, const QString& name);
  // Redraws the grid with the focus; `to_first_row` scrolls back to row 1.
  void RefreshGrid(int playlist, bool to_first_row);
  // On an on-line playlist asks whether to cue the first available events; Yes starts the
  // window's "cue all" timer.
  void OfferCue(int playlist);
  // The failure box (title text 240, critical icon).
  void ShowFailure(const QString& description, int number);

 private:
  FoundationParts& parts_;
};

}  // namespace station
