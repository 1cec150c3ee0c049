#pragma once

// The replay module as the console composes it, registered once after the server link's, the
// ID flows', the knob's and the catalogue's areas: it owns the bank table and the replay
// window's state for the station's life, serves set 0 to the playlist server's peers, reads
// "Replay.bnk" at the start-up's step 39 and connects the peer links at step 41, opens the
// replay settings dialog, and hands the knob the replay window's selection and transport.

#include <QStringList>
#include <array>
#include <functional>

namespace station {
struct StationParts;
}
namespace serverlink {
class ChannelCommands;
class ChannelViewSink;
struct ChannelDialogOpeners;
}  // namespace serverlink
namespace devices {
class KnobArea;
}
namespace mediadb {
class UserFieldValueLists;
class CatalogueViews;
}  // namespace mediadb
namespace serverlink {
class IdFlows;
}
namespace station {
class PictureLists;
}

class QWidget;

namespace replay {

class ReplayModule;

// What the replay module takes from the areas registered before it; each may be missing.
struct ReplayStationSeams {
  serverlink::ChannelCommands* commands = nullptr;
  // The dialogs the soft keys open (the server link area's openers, which other areas fill).
  const serverlink::ChannelDialogOpeners* openers = nullptr;
  devices::KnobArea* knob = nullptr;
  const mediadb::UserFieldValueLists* user_fields = nullptr;
  // The replay window's loads and sub-clips, its drags, and the main window's pictures.
  serverlink::IdFlows* id_flows = nullptr;
  mediadb::CatalogueViews* catalogue_views = nullptr;
  station::PictureLists* pictures = nullptr;
};

// The replay window's part of the knob and panel that only the window itself can do; the window
// fills them when it is made (each may stay empty).
struct ReplayKnobSeams {
  // imgGotoIn, imgGotoLive, imgRecallClip, imgMarkIn, imgMarkOut (0..4); imgSaveClip(0) is the
  // module's own save.
  std::function<void(int button)> click;
  std::function<void(const QString& keys)> type_into_clip_box;
  std::function<void(const QString& keys)> type_into_clip_grid;
  std::function<void(int picture)> show_tbar_picture;
};

struct ReplayWiring {
  ReplayModule* module = nullptr;
  // The main window's view sinks take it (MainWindow::AddViewSink).
  serverlink::ChannelViewSink* view_sink = nullptr;
  // The replay window's time codes and labels written by the server replies; the main window's
  // view sinks take it too.
  serverlink::ChannelViewSink* window_sink = nullptr;
  ReplayKnobSeams* knob_seams = nullptr;
  // frmAdvSub, opened modeless with the focus (the replay window's imgAdvSubClip).
  std::function<QWidget*(QWidget* parent)> open_advanced_subclips;
};

// Returns the wiring; the module lives as long as the registry. A second call returns the
// first wiring.
ReplayWiring RegisterWithStation(station::StationParts& parts, const ReplayStationSeams& seams);

}  // namespace replay
