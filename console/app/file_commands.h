#pragma once

// The File menu's playlist commands: Open, Save, Append and Clear of the playlist whose rundown
// window was activated last, with the shared conventions of the File menu: one file dialog that
// offers the last file name, the failure box, the rundown window's caption, the rundown-log
// line and the offer to cue a playlist that is on line.

#include <QString>
#include <functional>
#include <optional>

#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/file_failure.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/parts/station_parts.h"

namespace station {

class FileCommands {
 public:
  FileCommands(station::StationParts& parts, FileDialogs& file_dialogs);

  void OpenPlaylist();
  // Also run by the rundown window's close question; `finished` runs when the command has ended
  // (saved, cancelled or failed).
  void SavePlaylist(std::function<void()> finished = {});
  // The same, telling `finished` whether a file was written (false: cancelled or failed).
  void SavePlaylistReporting(std::function<void(bool written)> finished);
  void AppendPlaylist();
  void ClearPlaylist();
  // File > News Link entry `entry`: after the operator's gate the newsroom area binds the
  // playlist to that rundown; then the caption, the grid and the cue offer follow as for Open.
  void OpenNewsLinkRundown(int entry);

 private:
  bool PrivilegeGranted();
  int Playlist() const;
  void Log(int playlist, const QString& text);
  FileDialogSpec PlaylistDialog(bool save, const QString& title, bool offer_last) const;
  QString NativePath(const QString& path) const;

  station::StationParts& parts_;
  FileDialogs& file_dialogs_;
  // Caption, grid, cue offer and failure box, shared with the line-up picker.
  station::PlaylistWindowCommands window_;
};

}  // namespace station
