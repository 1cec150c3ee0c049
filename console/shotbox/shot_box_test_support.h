/*
 * Drives a ShotBox in tests with no widgets: the fixture builds the services from its own members
 * and the base rig's, and a recording view stands where the window would be. SetUp fills the
 * callbacks, which look at box_ when they are called and so leave an absent box alone. Open then
 * makes the box, and TickWindow passes ticks on to it while it exists.
 */
#pragma once

// A rig of the shot box's logic on the channel window rig (the simulator, channel 2 the partner
// of channel 1, a logged-in operator, a manual clock): questions answered by the test, the
// catalogue and its views, and a view that records what it is asked to do.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "console/devices/knob_state.h"
#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_window_rig_test_support.h"
#include "console/serverlink/id_flows_test_support.h"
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
  // Keeps the last list only, while information gathers each message in turn.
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

class ShotBoxRig : public serverlink::ChannelWindowRig {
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
    ChannelWindowRig::SetUp();
    JoinChannelWindow(joins_, knob_.DeviceKind, knob_.Device);
    joins_.show_knob_idle_banner = [this] { knob_calls_ << QStringLiteral("idle"); };
    joins_.update_file_menu = [this](bool active) { file_menu_active_ = active; };
    joins_.sync_channel_cue_bank = [this](int channel) {
      synced_ << channel;
      if (box_) box_->SyncChannelCueBank(channel);
    };
    views_.seams().shot_box_open = [this] { return box_ != nullptr; };
    views_.seams().rebuild_shot_box = [this](bool first_page) {
      // The page goes back to 0 even with no window open, because the tables outlive the box; only
      // the rebuild needs one.
      if (first_page) shot_box_.Page = 0;
      if (box_) box_->RebuildShotBox();
    };
  }

  // Ends the box while the members that the callbacks write to, such as synced_ and
  // file_menu_active_, still exist.
  void TearDown() override { box_.reset(); }

  // Makes the window, runs its start step and activates it; panel 1 on channel 1.
  ShotBox& Open(int channel = 1) {
    // The old box is unloaded before the new one is made; it is destroyed only by the assignment
    // below, after the new constructor has run.
    if (box_) box_->Unload();
    box_ = std::make_unique<ShotBox>(services_, view_);
    Advance(1);
    box_->Activate();
    if (channel != 0) box_->ChooseChannel(channel);
    Clear();
    // Calls made while opening are dropped here, but view_ and synced_ keep theirs, so a test
    // should count from the values it finds.
    knob_calls_.clear();
    return *box_;
  }

  // A catalogue of `count` clips "CL000001".. with codes "CODE001"...
  void AddClips(int count, const QString& duration = QStringLiteral("00:00:10;00")) {
    catalogue_.Allocate(count + 10);
    catalogue_.set_long_id_mode(true);
    for (int i = 1; i <= count; ++i) {
      mediadb::ClipInfoRecord clip;
      // Both ids are the same: clip 7 gets "CL000007", with the long id "CODE007".
      clip.RequestedId = clip.ReplyId =
          QStringLiteral("CL%1").arg(i, 6, 10, QChar(u'0')).toLatin1();
      clip.IdMatches = -1;
      clip.LongId = QStringLiteral("CODE%1").arg(i, 3, 10, QChar(u'0'));
      clip.Duration = duration;
      catalogue_.AddOrRefreshCatalogueRecord(clip);
    }
  }

  void TickWindow() override {
    if (box_) box_->Tick();
  }

  serverlink::FakePrompt prompt_;
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueViews views_;
  devices::KnobState knob_;
  ShotBoxTables shot_box_;
  QTemporaryDir dir_;
  PiconStore picons_;
  ShotBoxJoins joins_;
  // Declared after the members its initialiser names, since members are initialised in order of
  // declaration.
  ShotBoxServices services_;
  RecordingView view_;
  std::unique_ptr<ShotBox> box_;
  QList<int> synced_;
  bool file_menu_active_ = false;
};

}  // namespace shotbox
