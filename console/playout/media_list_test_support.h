#pragma once

// A rig of the media list player's logic against the video-server simulator over loopback: the
// server-link fixture's link (console channels 1..4 on one simulated server), channel 2 the
// protect partner of channel 1, a logged-in operator, message boxes answered by the test, a
// manual clock, the catalogue views and a view that records what it is asked to do. The
// player's log goes to a temporary data root.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/devices/knob_state.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/station_parts.h"
#include "console/foundation/station/station_recorders_test_support.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_player.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/sim_channel_test_support.h"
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

class MediaListRig : public serverlink::SimChannelTest {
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
    SimChannelTest::SetUp();
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    settings_.ServerChannelSettings[1].ProtectChannel = 2;
    settings_.ClipConjoinSuffix = QStringLiteral("-CC");
    settings_.CueBackTime = QStringLiteral("00:00:10;00");
    settings_.OtherColors[1] = 16776960;
    for (int n = 1; n <= kPanelCount; ++n) {
      settings_.MediaListSettings.DefaultServer[static_cast<size_t>(n)] =
          static_cast<std::int16_t>(n <= kChannels ? n : 0);
    }
    users_.slot[1].name = QStringLiteral("op");
    users_.slot[1].privilege = 1;
    users_.logged_in_user = 1;
    joins_.channel_on_air = [this](int channel) {
      return channel >= 1 && channel <= 32 && on_air_[static_cast<size_t>(channel)];
    };
    joins_.select_knob_device = [this](int kind, int device) {
      knob_calls_ << QStringLiteral("%1:%2").arg(kind).arg(device);
      knob_.DeviceKind = static_cast<std::int16_t>(kind);
      knob_.Device = static_cast<std::int16_t>(device);
    };
    BringOnLine();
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

  // Moves the clock and runs the player's due timers, then lets the link settle.
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    if (player_) player_->Tick();
    Flush();
  }

  // What the server received for console channel `channel` (0: any), without the link's own
  // polls; "HEX" or, with `tags`, "HEX /tag".
  QStringList Got(int channel = 0, bool tags = false) {
    Flush();
    return Received(channel, tags, [](const QByteArray& command, int tag) {
      return IsOwnLinkPoll(Hex(command), tag);
    });
  }

  // What the link asks by itself while it is idle (no speed polls: nothing here plays reverse
  // through the replay module or a package list).
  static bool IsOwnLinkPoll(const QString& hex, int tag) {
    static const char* const kPolls[] = {"61 20 0B", "C0 03", "61 0C 03", "C0 C0", "C0 C2",
                                         "C8 4A",    "C8 84", "C8 C3",    "C1 51"};
    if (hex.startsWith(QStringLiteral("C1 51")) || hex.startsWith(QStringLiteral("C0 C2"))) {
      return true;
    }
    if (tag != 0) return false;
    for (const char* p : kPolls) {
      if (hex.startsWith(QLatin1String(p))) return true;
    }
    return false;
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
  foundation::UserTable users_;
  RecordingMessages messages_;
  serverlink::RecordingDialogs dialogs_;
  RecordingMainWindow main_window_;
  station::ProgramTables tables_;
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueViews views_;
  MediaListLog log_;
  devices::KnobState knob_;
  serverlink::IdFlowState flows_;
  serverlink::MeterPeakHold meter_peaks_;
  QString timecode_entry_text_ = QStringLiteral("00:00:00;00");
  MediaListJoins joins_;
  MediaListServices services_;
  RecordingMediaListView view_;
  std::unique_ptr<MediaListPlayer> player_;
  std::array<bool, 33> on_air_{};
  QStringList knob_calls_;
};

}  // namespace playout
