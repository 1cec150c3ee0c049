#pragma once

// A rig of the media list player's logic on the channel window rig (the simulator, channel 2
// the partner of channel 1, a logged-in operator, a manual clock): message boxes answered by the
// test, the catalogue views and a view that records what it is asked to do. The player's log
// goes to a temporary data root.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/devices/knob_state.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_window_rig_test_support.h"
#include "platform/paths.h"
#include "testing/text_printers.h"

namespace playout {

using serverlink::FromHex;
using serverlink::Hex;

using station::RecordingMainWindow;
using station::RecordingMessages;

class RecordingMediaListView : public MediaListView {
 public:
  void ShowWindow() override { ++window_painted; }
  void ShowPanel(int panel) override { ++panel_painted[static_cast<size_t>(panel)]; }
  void ShowLayout(const MediaListLayout& l) override { layout = l; }
  void ShowGrid(int grid, bool take_focus) override { shown_grids.push_back({grid, take_focus}); }
  void FocusGrid(int grid) override { focused_grid = grid; }
  void PaintMeter(int panel, const std::vector<serverlink::MeterDrawOp>& o) override {
    meter_panel = panel;
    ops = o;
  }
  void FocusWindow() override { ++focused; }
  void ShowSpeedMenu(int checked_item) override { speed_menu_checked = checked_item; }
  void SetDragPicture(int picture) override { drag_pictures.push_back(picture); }
  void CloseWindow() override { closed = true; }

  int window_painted = 0;
  std::array<int, kPanelCount + 1> panel_painted{};
  MediaListLayout layout;
  std::vector<std::pair<int, bool>> shown_grids;
  int focused_grid = 0;
  int meter_panel = 0;
  std::vector<serverlink::MeterDrawOp> ops;
  int focused = 0;
  int speed_menu_checked = -1;
  std::vector<int> drag_pictures;
  bool closed = false;
};

class MediaListRig : public serverlink::ChannelWindowRig {
 protected:
  MediaListRig()
      : data_root_(dir_.path()),
        activity_log_(data_root_, clock_),
        catalogue_(clock_),
        views_([] { return foundation::UserSearchFlags{}; }, settings_.MediaFilter,
               [] { return QDate(2026, 12, 16); }),
        log_(data_root_, clock_, settings_, bindings_, link_, activity_log_),
        services_{{settings_, users_, messages_, main_window_, clock_, tables_, bindings_, link_,
                   flows_.loads},
                  dialogs_,
                  catalogue_,
                  views_,
                  log_,
                  knob_,
                  meter_peaks_,
                  timecode_entry_text_,
                  joins_} {}

  void SetUp() override {
    ChannelWindowRig::SetUp();
    settings_.CueBackTime = QStringLiteral("00:00:10;00");
    settings_.OtherColors[1] = 16776960;
    for (int n = 1; n <= kPanelCount; ++n) {
      settings_.MediaListSettings.DefaultServer[static_cast<size_t>(n)] =
          static_cast<std::int16_t>(n <= kChannels ? n : 0);
    }
    JoinChannelWindow(joins_, knob_.DeviceKind, knob_.Device);
    // The player asks the speed itself while it plays reverse.
    keep_speed_requests_ = true;
  }

  // Makes the window and runs its start step (panels 1..4 on channels 1..4).
  MediaListPlayer& Open() {
    player_ = std::make_unique<MediaListPlayer>(services_, view_);
    player_->Shown();
    Advance(1);
    player_->Activate();
    Clear();
    knob_calls_.clear();
    return *player_;
  }

  void TickWindow() override {
    if (player_) player_->Tick();
  }

  // The lines the log file of today holds.
  QStringList LogLines() const {
    QFile file(log_.FilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // The message fields of the log's lines.
  QStringList LogMessages() const {
    QStringList out;
    for (const QString& line : LogLines()) out << line.section(u'\t', 11);
    return out;
  }

  QTemporaryDir dir_;
  platform::DataRoot data_root_;
  foundation::ActivityLog activity_log_;
  serverlink::RecordingDialogs dialogs_;
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueViews views_;
  MediaListLog log_;
  devices::KnobState knob_;
  serverlink::MeterPeakHold meter_peaks_;
  QString timecode_entry_text_ = QStringLiteral("00:00:00;00");
  MediaListJoins joins_;
  MediaListServices services_;
  RecordingMediaListView view_;
  std::unique_ptr<MediaListPlayer> player_;
};

}  // namespace playout
