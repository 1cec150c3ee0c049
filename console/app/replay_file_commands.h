#pragma once

// The File menu's replay bank commands: "New Replay Banks", "Open Replay Banks" and "Save
// Replay Banks", each after the operator's privilege check, with the menu's file dialog and its
// failure box. Open replaces the local banks only with a file that reads complete; a damaged or
// unreadable one leaves them as they are and says why.

#include <QString>

#include "console/app/file_commands.h"
#include "console/parts/station_parts.h"

namespace replay {
class ReplayModule;
}

namespace station {

inline const QString kClearAllBanksTitle = QStringLiteral("Clear All Banks?");
inline const QString kClearAllBanksText =
    QStringLiteral("You are about to clear all the marks on the replay bank.  Are you sure?");

class ReplayFileCommands {
 public:
  ReplayFileCommands(station::StationParts& parts, FileDialogs& file_dialogs,
                     replay::ReplayModule& module);

  // Adds the three entries to the File menu (menuFileEVSNew, menuFileEVSOpen, menuFileEVSSave).
  void Register();

  void NewReplayBanks();
  void OpenReplayBanks();
  void SaveReplayBanks();

 private:
  bool PrivilegeGranted();
  void Failure(const QString& description, int number);

  station::StationParts& parts_;
  FileDialogs& file_dialogs_;
  replay::ReplayModule& module_;
};

}  // namespace station
