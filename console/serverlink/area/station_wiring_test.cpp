// The area registered with a composed console: a station's parts built by hand, replies handed
// to the link as the server's datagrams would arrive.

#include "console/serverlink/area/station_wiring.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/settings_store.h"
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
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace serverlink {
namespace {

class Recorder : public ChannelViewSink,
                 public OperatorPrompt,
                 public RecordingDialogs,
                 public foundation::OperatorMessages,
                 public FakeMainWindowControl {
 public:
  void SetMeterValues(const ViewRef& v, int count, const std::array<std::int16_t, 9>&) override {
    meters << QStringLiteral("%1 %2").arg(static_cast<int>(v.kind)).arg(count);
  }
  void Ask(const QString&, const QString&, bool,
           std::function<void(OperatorPrompt::Answer)>) override {}
  void ShowWarning(const QString& text, const QString&) override { warnings << text; }
  QStringList meters;
  QStringList warnings;
};

class Transport : public ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray& datagram) override {
    sent.push_back(datagram);
    return true;
  }
  std::vector<QByteArray> sent;
};
class Outputs : public foundation::GpiOutputs {
 public:
  void SetGpiOutput(int output, bool on) override { switched << output * (on ? 1 : -1); }
  QList<int> switched;
};
class NoSetter : public PcClockSetter {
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
class NoPort : public mediadb::CatalogueChannelPort {
 public:
  void SendChannelCommand(int, const QByteArray&, int) override {}
};

class StationWiringTest : public ::testing::Test {
 protected:
  StationWiringTest() {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    auto& s = settings_.ServerChannelSettings[1];
    s.IpAddress = QStringLiteral("10.0.0.1");
    s.Port = QStringLiteral("331");
    s.ServerChannel = 1;
    s.Label = QStringLiteral("SRV1");
    link_.Start();
    tables_.AudioChannelCount.fill(4);
    registry_.hooks.end_of_clip = [this](int channel) { earlier_end_of_clip_ << channel; };
    reply_handlers_.Register();
    wiring_ = RegisterWithStation(parts_, ui_, redraw_);
  }

  // The server's answer to the message last sent to channel 1.
  void Answer(const QByteArray& payload) {
    link_.ParseServerReply(1, link_.Link(1).LastSentCommand.left(5) + payload);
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
  Outputs outputs_;
  foundation::GpoPulser gpo_{outputs_, clock_};
  WindowBindings bindings_;
  Transport transport_;
  ServerLink link_{settings_, clock_, transport_, bindings_};
  Recorder ui_;
  ReplyHandlers reply_handlers_{link_, ui_};
  NoSetter setter_;
  PcClockSync pc_clock_{clock_, setter_, {}};
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_{data_root_, clock_, settings_, live_};
  rundown::AsRunLog as_run_log_{data_root_, clock_};
  rundown::ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::CatalogueCategories categories_{catalogue_};
  NoPort port_;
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
  QList<int> earlier_end_of_clip_;
  ServerLinkAreaWiring wiring_;
};

TEST_F(StationWiringTest, AudioRepliesBankMarksAndTheEndOfAClipReachTheArea) {
  ASSERT_NE(wiring_.upkeep, nullptr);
  ASSERT_NE(registry_.Timer(QStringLiteral("timeUpkeep")), nullptr);

  // An audio reply goes through the handler the area installed.
  bindings_.PreviewChannel = 1;
  link_.SendChannelCommand(1, QByteArray("\xC1\x51\x00", 3), 0);
  Answer(QByteArray("\xD8\x51", 2) + QByteArray(8, '\0'));
  EXPECT_EQ(ui_.meters, QStringList({QStringLiteral("%1 4").arg(int(ViewKind::kPreview))}));

  // Bank marks waiting to be written keep the server's older copy out.
  settings_.StoreBanksWithId = true;
  link_.LoadedId(1) = "NEWS0001";
  station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
  tables_.ChannelCueBanks[1][0] = QStringLiteral("00:00:07;00");
  wiring_.bank_marks->QueueBankMarksForId(1);
  EXPECT_TRUE(reply_handlers_.hooks().is_bank_mark_id_pending("NEWS0001"));
  reply_handlers_.hooks().recall_bank_marks(1, QString(25, QChar(0)), QString(15, QChar(0)));
  EXPECT_EQ(tables_.ChannelCueBanks[1][0], QStringLiteral("00:00:00;00"));

  // The link's end-of-clip timer pulses master; the hook set before still runs.
  link_.Link(1).EndPulsePending = -1;
  link_.Link(1).EndPulseGpo = 2;
  link_.hooks().end_of_clip = [this](int c) { registry_.hooks.end_of_clip(c); };
  link_.ArmEndTimer(1, 1200);
  clock_.AdvanceMs(1200);
  link_.Tick();
  EXPECT_EQ(outputs_.switched, QList<int>({2}));
  EXPECT_EQ(earlier_end_of_clip_, QList<int>({1}));

  // The shortcut keys' handler is the one the small windows take.
  settings_.ServerChannelSettings[1].MuteKey = 2;
  link_.Link(1).Online = -1;
  wiring_.shortcut_keys->Handler()(Qt::Key_F1, Qt::NoModifier, false);
  EXPECT_EQ(link_.Link(1).ChannelMuted, -1);
}

}  // namespace
}  // namespace serverlink
