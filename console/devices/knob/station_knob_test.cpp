// The knob area registered with a composed console: a station's parts built by hand, the knob
// port opened by the start-up's port object on a pseudo-terminal pair, its poll ticks and output
// reaching the area, and the main window's activation hooks keeping the selection.

#include "console/devices/knob/station_knob.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/knob_test_support.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/station_parts.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/time_data.h"
#include "platform/paths.h"
#include "testing/knob_panel_peer.h"
#include "testing/pty_pair.h"

namespace devices {
namespace {

using testing_peers::KnobPanelPeer;

class Ui : public serverlink::ChannelViewSink,
           public serverlink::OperatorPrompt,
           public serverlink::RecordingDialogs,
           public foundation::OperatorMessages,
           public serverlink::FakeMainWindowControl {
 public:
  void Ask(const QString&, const QString&, bool,
           std::function<void(OperatorPrompt::Answer)>) override {}
  void ShowWarning(const QString&, const QString&) override {}
};
class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};
class NoOutputs : public foundation::GpiOutputs {
 public:
  void SetGpiOutput(int, bool) override {}
};
class NoSetter : public serverlink::PcClockSetter {
 public:
  void SetTimeOfDay(const QString&) override {}
};
class NoLiveView : public rundown::RundownLiveView {
 public:
  int PanelChannel(int, int) const override { return 0; }
  QString ChannelRemaining(int) const override { return {}; }
  QString PlaylistTrt(int) const override { return {}; }
  bool ChannelTally(int) const override { return false; }
  bool LoopArmed(int) const override { return false; }
  int EventDialogPlaylist() const override { return 0; }
  QString PlaylistFileName(int) const override { return {}; }
  QString LoadedId(int) const override { return {}; }
  QString LoadedLongId(int) const override { return {}; }
  bool LongIdMode() const override { return false; }
};
class NoCataloguePort : public mediadb::CatalogueChannelPort {
 public:
  void SendChannelCommand(int, const QByteArray&, int) override {}
};

class StationKnobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    ASSERT_TRUE(pty_.ok());
    peer_ = std::make_unique<KnobPanelPeer>(pty_.end_b());
    ASSERT_TRUE(peer_->ok());
    settings_.VtrSettings[1].Label = QStringLiteral("VTR A");
    settings_.SearchKnobEnabled = true;
    settings_.SearchKnobComPort = 2;
    settings_.SerialPortDevices[2] = pty_.end_a();
    const serverlink::ServerLinkAreaWiring link_area =
        serverlink::RegisterWithStation(parts_, ui_, redraw_);
    RegisterWithStation(parts_, DevicesAreaParts::From(parts_));
    area_ = RegisterKnobWithStation(parts_, ui_, *link_area.bank_marks);
    ASSERT_NE(area_, nullptr);
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  platform::DataRoot data_root_{dir_.path()};
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  foundation::PasswordHasher hasher_{foundation::PasswordHashCost::Minimum()};
  foundation::ActivityLog activity_log_{data_root_, clock_};
  station::ProgramTables tables_;
  station::AreaRegistry registry_{tables_};
  station::KnobPort knob_port_;
  NoOutputs outputs_;
  foundation::GpoPulser gpo_{outputs_, clock_};
  serverlink::WindowBindings bindings_;
  NoTransport transport_;
  serverlink::ServerLink link_{settings_, clock_, transport_, bindings_};
  Ui ui_;
  serverlink::ReplyHandlers reply_handlers_{link_, ui_};
  NoSetter setter_;
  serverlink::PcClockSync pc_clock_{clock_, setter_, {}};
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_{data_root_, clock_, settings_, live_};
  rundown::AsRunLog as_run_log_{data_root_, clock_};
  rundown::ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::CatalogueCategories categories_{catalogue_};
  NoCataloguePort port_;
  mediadb::CatalogueRefresh catalogue_refresh_{catalogue_, categories_, port_};
  QString settings_path_ = dir_.filePath("Cadmere.INI");
  QString users_path_ = dir_.filePath("USER.INI");
  station::StationParts parts_{settings_,
                               users_,
                               hasher_,
                               activity_log_,
                               clock_,
                               data_root_,
                               tables_,
                               registry_,
                               knob_port_,
                               gpo_,
                               bindings_,
                               link_,
                               reply_handlers_,
                               pc_clock_,
                               rundowns_,
                               rundown_log_,
                               as_run_log_,
                               replay_marks_,
                               catalogue_,
                               categories_,
                               catalogue_refresh_,
                               ui_,
                               ui_,
                               ui_,
                               ui_,
                               settings_path_,
                               users_path_};
  station::ListRedrawFlags redraw_{};
  testing_peers::PtyPair pty_;
  std::unique_ptr<KnobPanelPeer> peer_;
  KnobArea* area_ = nullptr;
};

TEST_F(StationKnobTest, TheStartUpsOutputAndTheKnobTicksReachTheArea) {
  EXPECT_EQ(RegisterKnobWithStation(
                parts_, ui_, *serverlink::RegisterWithStation(parts_, ui_, redraw_).bank_marks),
            area_);
  EXPECT_EQ(FindKnobArea(parts_), area_);

  // The start-up's step for the jog knob: open, 8F FF through the queue, the idle banner.
  settings_.SearchKnobType = true;
  ASSERT_TRUE(knob_port_.Open(settings_).opened);
  knob_port_.jlc_poll_timer().stop();
  knob_port_.QueueOutput(QByteArray("\x8F\xFF", 2));
  knob_port_.show_idle_banner();
  area_->SelectKnobDevice(kKnobVtr, 1);
  ASSERT_TRUE(peer_->WaitForBytes(2 + 18 + 18));

  // Another application becomes active and the VTR window goes; coming back selects the VTR
  // again, and the jog knob's next tick writes the whole display anew.
  registry_.hooks.main_window_deactivated();
  area_->ShowKnobIdleBanner();
  registry_.hooks.main_window_activated();
  knob_port_.jlc_tick();
  ASSERT_TRUE(peer_->WaitForBytes(2 + 18 * 5));
  const QString banner = KnobHex(BuildKnobDisplayFrame(u"      V.S.      "));
  const QString vtr = KnobHex(BuildKnobDisplayFrame(u"VTR A           "));
  EXPECT_EQ(peer_->KnobFramesWritten(), (QStringList{"8F FF", banner, vtr, banner, vtr, vtr}));
  EXPECT_EQ(area_->state().DeviceKind, kKnobVtr);
}

TEST_F(StationKnobTest, ThePanelReaderSetsItsTimersInterval) {
  settings_.SearchKnobType = false;
  ASSERT_TRUE(knob_port_.Open(settings_).opened);
  knob_port_.dnf_poll_timer().stop();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 33);

  // Half a key frame waits: the reader polls every millisecond until the rest has come.
  peer_->Send(KnobPanelPeer::PanelKeys({"Stop"}).left(4));
  QElapsedTimer waited;
  waited.start();
  while (knob_port_.port().bytesAvailable() < 4 && waited.elapsed() < 5000) {
    knob_port_.port().waitForReadyRead(10);
  }
  knob_port_.dnf_tick();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 1);
  // When no more comes, the unfinished frame no longer holds the reader at its fast interval.
  knob_port_.dnf_tick();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 33);
}

}  // namespace
}  // namespace devices
