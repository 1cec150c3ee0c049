#pragma once

// The rundown windows as the station composes them: the opener of frmCadmere (one window per
// playlist, created only by its openers), the automation that every window's timeMain runs, the
// link's channel state behind it, the view sink through which the server link writes into the
// rundown panels, the File menu's effects on a window (caption, grid redraw, "cue all"), the
// grid's window port, and the tables the station's RundownLiveView reads (PlaylistTrt,
// PanelCurrentRow, the panel channels in the window bindings).

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/rundown/link_automation_channels.h"
#include "console/rundown/rundown_automation.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/rundown_window_logic.h"
#include "console/serverlink/channel_view_sink.h"

namespace station {
class PictureLists;
struct StationParts;
}  // namespace station
namespace serverlink {
struct ChannelLoadFlows;
}

namespace rundown::ui {

class RundownWindow;

// What the composition hands the rundown windows from other areas: the knob's selected bank of
// each channel (FastCueBank) and the server link's bank sharing. Without them the windows keep
// their own selection and share banks with no other window.
struct RundownWindowsLinks {
  ChannelValueTable* selected_banks = nullptr;
  CueBankLink* bank_link = nullptr;
};

class RundownWindowsArea : public QObject,
                           public RundownWindowPort,
                           public station::RundownWindowEffects,
                           public serverlink::ChannelViewSink {
  Q_OBJECT
 public:
  // `loads`: the ID flows' loads, where the automation's cue leaves the ID it loads (nullptr
  // when the console has no ID flows).
  RundownWindowsArea(station::StationParts& parts, serverlink::ChannelLoadFlows* loads,
                     const RundownWindowsLinks& links, QObject* parent);
  ~RundownWindowsArea() override;

  // The opener, the File menu's effects, the grid's window port and the hooks.
  void Register();

  RundownAutomation& automation() { return automation_; }
  // The server channels as the windows and the automation read and command them.
  LinkAutomationChannels& channels() { return channels_; }
  RundownWindow* Window(int playlist) const;
  // Creates the window of the playlist (its opener). nullptr for a playlist outside 1..4.
  RundownWindow* CreateWindow(int playlist);

  // Seams the station fills.
  // The File menu's Save for the playlist, telling whether a file was written.
  std::function<void(int playlist, std::function<void(bool written)> done)> save_playlist;
  // The newsroom files: NewsFileChanged and the readers by newsroom system, answering whether a
  // story list was read.
  std::function<bool(int playlist)> news_file_changed;
  std::function<bool(int system, int playlist, const QString& file)> import_news_file;
  // menuPopSpeed for the channel: its Shift+Play speed checked, the choice setting the speed.
  std::function<void(int channel)> show_speed_menu;
  // The main window's picture lists for the windows' transport buttons (set before they open).
  void SetPictures(const station::PictureLists* pictures) { pictures_ = pictures; }

  // RundownWindowPort.
  RundownGridSurface* GridOf(int playlist) override;
  RundownPanelSurface* PanelsOf(int playlist) override;

  // RundownWindowEffects.
  void SetCaption(int playlist, const QString& caption) override;
  void RefreshGrid(int playlist, bool to_first_row) override;
  void StartCueAll(int playlist) override;

  // ChannelViewSink: the rundown panels.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void DurRemUpdate(int playlist, int panel, const QString& remaining) override;
  void RefreshTally(const serverlink::ViewRef& view, int channel) override;
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void LightStartButton(const serverlink::ViewRef& view) override;
  void LightPlayReverseButton(const serverlink::ViewRef& view) override;

 private:
  class Host;
  class NewsPoll;
  class KnobView;

  RundownGrid* Grid() const;
  RundownWindowTables Tables();
  // The window of a rundown panel view, nullptr when it is not one or its window is closed.
  RundownWindow* PanelWindow(const serverlink::ViewRef& view) const;

  station::StationParts& parts_;
  station::GpiTables own_gpi_{};
  station::GpiTables& gpi_;
  LinkAutomationChannels channels_;
  RundownAutomation automation_;
  std::unique_ptr<NewsPoll> news_;
  std::array<std::unique_ptr<Host>, 5> hosts_;
  std::unique_ptr<KnobView> knob_view_;
  std::array<QPointer<RundownWindow>, 5> windows_;
  // Stand-ins while the grid area is not there.
  std::array<std::int16_t, 5> own_grid_changed_{};
  std::array<std::int16_t, 5> own_lists_stale_{};
  ChannelValueTable own_selected_banks_{};
  FastCueStore fast_cue_;
  const station::PictureLists* pictures_ = nullptr;
};

// Creates the area (owned by parts.registry) and registers it. Call it after the grid, device,
// knob and newsroom areas. The station then adds the area to the main window's view sinks
// (MainWindow::AddViewSink), fills `save_playlist` with the File menu's
// FileCommands::SavePlaylistReporting and `show_speed_menu`, and hands it the picture lists.
// `loads` are the ID flows' loads (see the constructor).
RundownWindowsArea* RegisterRundownWindows(station::StationParts& parts,
                                           serverlink::ChannelLoadFlows* loads = nullptr,
                                           const RundownWindowsLinks& links = {});
RundownWindowsArea* FindRundownWindowsArea(station::StationParts& parts);

}  // namespace rundown::ui
