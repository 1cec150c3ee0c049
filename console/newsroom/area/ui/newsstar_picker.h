#pragma once

// frmNewsStar, " Open News Star Line-Up File": line-ups 1 to 99 of the focused playlist's
// newsroom folder. A click shows the chosen line-up's title; Open (the button, a double click or
// Enter in the list) links the file to the playlist, reads it with the playlist's own reader,
// merges it, names the window after the line-up, redraws the grid and offers to cue an on-line
// playlist. Cancel, and another window of the console taking the activation, close it; a closed
// picker is gone, and the next one starts afresh. Keys the picker itself gets go to the channel
// shortcut keys.

#include <QDialog>

#include "console/foundation/channel_shortcut_keys.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/parts/station_parts.h"

class QGroupBox;
class QListWidget;
class QPushButton;

namespace newsroom {

class NewsroomLinks;

class NewsStarPicker : public QDialog {
  Q_OBJECT
 public:
  NewsStarPicker(station::StationParts& parts, NewsroomLinks& links,
                 const foundation::ChannelShortcutKeyHandler* shortcut_keys,
                 QWidget* parent = nullptr);

  // The file of list item `row` (0-based): the playlist's news folder, "\" and the row.
  QString LineupPath(int row) const;
  void Open();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTitle();
  int Playlist() const;

  station::StationParts& parts_;
  NewsroomLinks& links_;
  const foundation::ChannelShortcutKeyHandler* shortcut_keys_;
  station::PlaylistWindowCommands window_;
  QGroupBox* frameFile;
  QListWidget* listFile;
  QPushButton* cmdOpen;
  QPushButton* cmdCancel;
};

}  // namespace newsroom
