#pragma once

// A rig of the shot box's logic against the video-server simulator over loopback: console
// channels 1..4 on one simulated server, channel 2 the protect partner of channel 1, a
// logged-in operator, questions answered by the test, a manual clock, the catalogue and its
// views, and a view that records what it is asked to do.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/devices/knob_state.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/station_parts.h"
#include "console/foundation/station/station_recorders_test_support.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/id_flows_test_support.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "console/shotbox/shot_box.h"
#include "testing/text_printers.h"

namespace shotbox {

using serverlink::Hex;

using station::RecordingMainWindow;
using station::RecordingMessages;

class RecordingView : public ShotBoxView {
 public:
  void ShowLook() override { ++painted; }
  void FocusWindow() override { ++focused; }
  void ShowSpeedMenu(int checked_item) override { speed_menu = checked_item; }
  void PaintMeter(const std::vector<serverlink::MeterDrawOp>& o) override { ops = o; }
  void ShowInformation(const QString& title, const QString& text) override {
    information << title + u'|' + text;
  }
  int painted = 0;
  int focused = 0;
  int speed_menu = -1;
  std::vector<serverlink::MeterDrawOp> ops;
  QStringList information;
};

class ShotBoxRig : public serverlink::SimChannelTest {
 protected:
  ShotBoxRig()
      : catalogue_(clock_),
        views_([] { return foundation::UserSearchFlags{}; }, settings_.MediaFilter,
               [] { return QDate(2026, 12, 16); }),
        picons_(dir_.path()),
        services_{{settings_, users_, messages_, main_window_, clock_, tables_, bindings_, link_,
                   flows_.loads},
                  prompt_,
                  catalogue_,
                  views_,
                  knob_,
                  shot_box_,
                  picons_,
                  joins_} {}

  void SetUp() override {
    SimChannelTest::SetUp();
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    settings_.ServerChannelSettings[1].ProtectChannel = 2;
    settings_.ClipConjoinSuffix = QStringLiteral("-CC");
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
    joins_.show_knob_idle_banner = [this] { knob_calls_ << QStringLiteral("idle"); };
    joins_.update_file_menu = [this](bool active) { file_menu_active_ = active; };
    joins_.sync_channel_cue_bank = [this](int channel) {
      synced_ << channel;
      if (box_) box_->SyncChannelCueBank(channel);
    };
    views_.seams().shot_box_open = [this] { return box_ != nullptr; };
    views_.seams().rebuild_shot_box = [this](bool first_page) {
      if (first_page) shot_box_.Page = 0;
      if (box_) box_->RebuildShotBox();
    };
    BringOnLine();
  }

  void TearDown() override { box_.reset(); }

  // Makes the window, runs its start step and activates it; panel 1 on channel 1.
  ShotBox& Open(int channel = 1) {
    if (box_) box_->Unload();
    box_ = std::make_unique<ShotBox>(services_, view_);
    Advance(1);
    box_->Activate();
    if (channel != 0) box_->ChooseChannel(channel);
    Clear();
    knob_calls_.clear();
    return *box_;
  }

  // A catalogue of `count` clips "CL000001".. with codes "CODE001"...
  void AddClips(int count, const QString& duration = QStringLiteral("00:00:10;00")) {
    catalogue_.Allocate(count + 10);
    catalogue_.set_long_id_mode(true);
    for (int i = 1; i <= count; ++i) {
      mediadb::ClipInfoRecord clip;
      clip.RequestedId = clip.ReplyId =
          QStringLiteral("CL%1").arg(i, 6, 10, QChar(u'0')).toLatin1();
      clip.IdMatches = -1;
      clip.LongId = QStringLiteral("CODE%1").arg(i, 3, 10, QChar(u'0'));
      clip.Duration = duration;
      catalogue_.AddOrRefreshCatalogueRecord(clip);
    }
  }

  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    if (box_) box_->Tick();
    Flush();
  }

  // What the server received for console channel `channel` (0: any), without the link's own
  // polls; "HEX" or, with `tags`, "HEX /tag".
  QStringList Got(int channel = 0, bool tags = false) {
    Flush();
    return Received(channel, tags, [](const QByteArray& command, int tag) {
      return (tag == 0 && serverlink::IsLinkPoll(command)) || command.startsWith("\xC1\x51") ||
             command.startsWith("\xC0\xC2");
    });
  }

  RecordingMessages messages_;
  serverlink::FakePrompt prompt_;
  RecordingMainWindow main_window_;
  foundation::UserTable users_;
  station::ProgramTables tables_;
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueViews views_;
  devices::KnobState knob_;
  serverlink::IdFlowState flows_;
  ShotBoxTables shot_box_;
  QTemporaryDir dir_;
  PiconStore picons_;
  ShotBoxJoins joins_;
  ShotBoxServices services_;
  RecordingView view_;
  std::unique_ptr<ShotBox> box_;
  std::array<bool, 33> on_air_{};
  QStringList knob_calls_;
  QList<int> synced_;
  bool file_menu_active_ = false;
};

}  // namespace shotbox
