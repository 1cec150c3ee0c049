#pragma once

// The File menu's entries that load and save the data of other windows: the seven newsroom file
// imports and the NewsStar and MOS entries of "Open News Link", the shot box's list files, and
// the "User Field - Load" lists. Each follows the File menu's conventions (the operator's
// privilege where the entry asks for it, the one file dialog, the failure box, the rundown-log
// line, the caption, the grid and the cue offer).
//
// The shot box's lists are reached through ShotBoxListFiles, which the shot box's area hands in
// once it is composed; until then its entries stay disabled.

#include <QString>
#include <functional>

#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/parts/station_parts.h"

namespace mediadb {
class UserFieldValueLists;
}

namespace station {

// The newsroom file entries, in the menu's order.
enum class NewsImportEntry {
  kTextFile,
  kEzNews,
  kINewsPrint,
  kEnpsExport,
  kBraskExport,
  kEasyNews,
  kExcelFile
};

// What an entry's file dialog and log line say.
struct NewsImportTexts {
  QString object_name;
  QString caption;
  QString title;
  QString description;
  QString pattern;  // "*.*", "*.LST", "*.TXT", "*.CSV"
  // Empty: the dialog offers LastFileName; else the playlist's news path + this name.
  QString news_path_name;
  QString log_text;
};

const NewsImportTexts& NewsImport(NewsImportEntry entry);

// How a list file went: `ok`, or the failure box's description and number.
struct ListFileResult {
  bool ok = true;
  QString error;
  int number = 0;
};

// The shot box's list of the selected server (ShotBoxServerPlaylist of ShotBoxSelectedServer),
// as the shot box's area offers it.
class ShotBoxListFiles {
 public:
  virtual ~ShotBoxListFiles() = default;
  // ClearShotBoxPlaylist.
  virtual void ClearList() = 0;
  // ReadShotBoxPlaylist into a fresh list that replaces the list only when the whole file was
  // read; a failed read leaves the list as it was.
  virtual ListFileResult ReplaceList(const QString& path) = 0;
  // WriteShotBoxPlaylist.
  virtual ListFileResult WriteList(const QString& path) = 0;
  // RefreshShotBoxPlaylist.
  virtual void RefreshList() = 0;
};

class FileEntryCommands {
 public:
  FileEntryCommands(StationParts& parts, FileDialogs& file_dialogs);

  // The newsroom and user-field entries join the File menu; the user-field lists come from the
  // catalogue's area (nullptr: those entries stay disabled).
  void Register(mediadb::UserFieldValueLists* user_fields);
  // The shot box's list files: its three entries are enabled from now on.
  void RegisterShotBoxLists(ShotBoxListFiles* lists);

  void ImportNewsFile(NewsImportEntry entry);
  void OpenNewsStar();
  // "MOS": the running orders are offered as the Rundown entries; the entry itself does nothing.
  void NewsLinkMos() {}
  void LoadUserField(int field);
  void NewShotBoxList();
  void OpenShotBoxList();
  void SaveShotBoxList();

 private:
  bool PrivilegeGranted();
  int Playlist() const;
  QString NativePath(const QString& path) const;
  FileDialogSpec ShotBoxDialog(bool save) const;

  StationParts& parts_;
  FileDialogs& file_dialogs_;
  PlaylistWindowCommands window_;
  mediadb::UserFieldValueLists* user_fields_ = nullptr;
  ShotBoxListFiles* shot_box_ = nullptr;
};

}  // namespace station
