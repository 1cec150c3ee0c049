#pragma once

// The rundown windows' keys, drops and grid mouse as the console composes them: what a window's
// keys reach in other areas (the privilege check, the main window's grid pop-up commands, the
// other rundown windows, the event dialog, the Load ID dialog, the Fast Cue pad and the channel
// mute), handed to every rundown window as it opens.

#include <QObject>
#include <array>
#include <functional>
#include <memory>

#include "console/rundown/rundown_window_logic.h"

namespace station {
struct StationParts;
}
namespace serverlink {
class ChannelCommands;
struct ChannelDialogOpeners;
}  // namespace serverlink
namespace mediadb {
class CatalogueViews;
}

namespace rundown {
class GridPopupMenu;
}

namespace rundown::ui {

class RundownWindowsArea;

class RundownKeysStation : public QObject {
  Q_OBJECT
 public:
  RundownKeysStation(station::StationParts& parts, RundownWindowsArea& windows,
                     const serverlink::ChannelDialogOpeners* openers,
                     serverlink::ChannelCommands* commands, mediadb::CatalogueViews* views,
                     QObject* parent);
  ~RundownKeysStation() override;

  // The main window's grid pop-up commands: PopupFirstRow and PopupLastRow, menuPopGridItem,
  // menuPopGridItemPrev and menuPopUpDeviceRip, each run with the values set. Filled by the
  // main window's pop-up menus; empty, the keys that run them do nothing.
  std::function<void(int first_row, int last_row)> set_popup_rows;
  std::function<void(const PopupValues& values, int item)> grid_command;
  std::function<void(const PopupValues& values, int item)> preview_command;
  std::function<void(const PopupValues& values, int index)> ripple_command;

  // The console's one dragged clip.
  DraggedClipFields DraggedClip();

 private:
  class KeyHost;

  std::array<std::unique_ptr<KeyHost>, 5> key_hosts_;
  // Stand-ins for the catalogue's dragged clip when the console has no catalogue.
  QString own_clip_[5];
  std::int16_t own_icon_frame_ = 0;
};

// Creates the station's part (owned by the registry) and hands its hosts and the catalogue's
// drag data to `windows`. Call after RegisterRundownWindows, the server link's and the segment
// windows' registration (the Fast Cue pad's opener). `views` holds the console's one dragged
// clip (nullptr without a catalogue).
RundownKeysStation* RegisterRundownKeys(station::StationParts& parts, RundownWindowsArea& windows,
                                        const serverlink::ChannelDialogOpeners* openers,
                                        serverlink::ChannelCommands* commands,
                                        mediadb::CatalogueViews* views);
RundownKeysStation* FindRundownKeys(station::StationParts& parts);

// The keys' grid commands run the main window's pop-up commands on GridPopupContext. Call after
// RegisterGridPopupMenus with its commands.
void ConnectRundownKeysToGridPopup(station::StationParts& parts, GridPopupMenu* commands);

}  // namespace rundown::ui
