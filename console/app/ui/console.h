#pragma once

// The composed console: the station, the main window and every area's windows, wired
// together. main() makes one; the end-to-end test makes one offscreen.

#include <QObject>
#include <memory>

#include "console/app/exit_dialogue.h"
#include "console/app/file_entry_commands.h"
#include "console/app/file_commands.h"
#include "console/app/replay_file_commands.h"
#include "console/app/station.h"
#include "console/app/wiring/ui/foundation_station.h"
#include "console/foundation/station/ui/qt_file_dialogs.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/ui/mediadb_station.h"

namespace serverlink {
struct ChannelDialogOpeners;
}

namespace station {

class Console : public QObject {
  Q_OBJECT
 public:
  explicit Console(StationOptions options);
  ~Console() override;

  // Runs the start-up. False when another copy runs (the program ends once its message is
  // acknowledged). On a first start the first administrator is asked for.
  bool Start();

  mainwindow::MainWindow& main_window() { return *main_window_; }
  Station& station() { return *station_; }
  FileCommands& file_commands() { return *file_commands_; }
  // The newsroom imports, user-field lists and shot-box list entries of the File menu.
  FileEntryCommands& file_entries() { return *file_entries_; }
  ExitDialogue& exit_dialogue() { return *exit_dialogue_; }
  // The channel dialogs' openers (load, add, information, sub-clip, ...); nullptr until the
  // server link's area is installed.
  serverlink::ChannelDialogOpeners* channel_dialogs() const { return channel_dialogs_; }
  // What the catalogue's area offers the others (empty members until it is installed).
  const mediadb::MediadbWiring& catalogue() const { return catalogue_; }

 private:
  // Each area's windows and operations join the console here, once their area offers them.
  void InstallAreas();

  std::unique_ptr<mainwindow::MainWindow> main_window_;
  std::unique_ptr<Station> station_;
  std::unique_ptr<QtFileDialogs> file_dialogs_;
  std::unique_ptr<FileCommands> file_commands_;
  std::unique_ptr<FileEntryCommands> file_entries_;
  // The shot box's list files as the File entries reach them.
  std::unique_ptr<ShotBoxListFiles> shot_box_lists_;
  std::unique_ptr<ExitDialogue> exit_dialogue_;
  std::unique_ptr<ReplayFileCommands> replay_file_commands_;
  foundation::FoundationWiring foundation_;
  serverlink::ChannelDialogOpeners* channel_dialogs_ = nullptr;
  mediadb::MediadbWiring catalogue_;
};

}  // namespace station
