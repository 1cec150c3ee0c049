#pragma once

// The shot box as the console composes it: the opener of frmShotBox (toolbar button 17 and its
// menu entry), its program-wide panel tables and playlists, its share of the catalogue views'
// refresh, the upkeep timer's playlist redraw, ID validation of lists 1..5, the bank marks'
// listener and its view sink.

#include <QString>

#include "console/shotbox/shot_box_lists.h"

namespace mainwindow {
class MainWindow;
}
namespace station {
struct StationParts;
}
namespace mediadb {
struct MediadbWiring;
}
namespace rundown {
class IdValidation;
}
namespace serverlink {
class IdFlows;
struct ServerLinkAreaWiring;
}  // namespace serverlink
namespace windows {
class ServerWindowsArea;
}

namespace shotbox {

struct ShotBoxTables;
namespace ui {
class ShotBoxWindow;
}

// Call after the catalogue, knob and grid areas. Nothing is registered without the catalogue's
// views. A second call changes nothing.
void RegisterWithStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                         const serverlink::ServerLinkAreaWiring& link_area,
                         const mediadb::MediadbWiring& catalogue, serverlink::IdFlows* id_flows,
                         rundown::IdValidation* validation,
                         windows::ServerWindowsArea* server_windows);

// The composed console's shot box window (nullptr while it is closed) and its tables.
ui::ShotBoxWindow* FindShotBoxWindow(station::StationParts& parts);
ShotBoxTables* FindShotBoxTables(station::StationParts& parts);

// The File menu's "Open Shotbox List", "New Shotbox List" and "Save Shotbox List" on the list
// shown on the selected panel; the playlist panel is redrawn. Open replaces the list only after
// a good read; Save writes the Unicode form while the link is in Unicode mode. The result's
// error is the sentence the File command shows.
ShotBoxListFileResult OpenShownShotBoxList(station::StationParts& parts, const QString& path);
void NewShownShotBoxList(station::StationParts& parts);
ShotBoxListFileResult SaveShownShotBoxList(station::StationParts& parts, const QString& path);

}  // namespace shotbox
