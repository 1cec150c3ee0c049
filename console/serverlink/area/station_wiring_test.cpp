// The area registered with a composed console (the shared station fixture), replies handed
// to the link as the server's datagrams would arrive.

#include "console/serverlink/area/station_wiring.h"

#include <gtest/gtest.h>

#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/reply_handlers.h"
#include "testing/station/station_fixture.h"

namespace serverlink {
namespace {

class StationWiringTest : public ::testing::Test, public testing_peers::StationFixture {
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
