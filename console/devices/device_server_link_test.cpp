/*
 * Drives DeviceServerLink over real loopback UDP sockets against two device-server peers, and
 * checks the datagrams sent, the queue and resend rules, and what replies do to the VTR table and
 * the windows. The fixture feeds received datagrams into OnDatagram and advances a manual clock by
 * hand, so resend times are exact while delivery still takes real time. RunUntil turns the whole
 * loop; tests that need a step between Tick and Pump call them directly. A silenced peer receives
 * but does not answer, which keeps a row waiting.
 */
#include "console/devices/device_server_link.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "console/devices/devices_test_support.h"
#include "console/devices/nine_pin.h"
#include "console/devices/udp_device_transport.h"
#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"
#include "testing/device_server_peer.h"
#include "testing/loopback_peer.h"

namespace devices {
namespace {

using testing_peers::DeviceServerPeer;
using testing_peers::WaitUntil;

// The checksum is the sum of the bytes, so the message is 20 01 21.
const QByteArray kPlay = AppendNinePinChecksum(Bytes({0x20, 0x01}));
// Stop and cue complete; the other bytes clear.
const QByteArray kStoppedStatus = Bytes({0x00, 0x20, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});

// Network card 1 (127.0.0.1) reaches VTRs 1 and 2 and router 1 through one device server, card 2
// (127.0.0.2) reaches VTR 3 through another (127.0.0.3). The console's sockets take free ports.
class DeviceServerLinkTest : public ::testing::Test {
 protected:
  // The list is indexed by network card, with no card for entry 0; the final 0 lets the system
  // pick the local ports.
  DeviceServerLinkTest()
      : transport_({QString(), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QString(),
                    QString()},
                   0),
        link_(settings_, clock_, transport_, windows_, vtrs_, views_,
              [this](const QString& line) { log_ << line; }) {}

  void SetUp() override {
    // Some systems serve only the first loopback address; stopping here tells that apart from a
    // fault in the link.
    ASSERT_NE(server2_.port(), 0) << "127.0.0.3 cannot be bound";
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](int card, const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(card, a, p, d);
    });
    // VTR 2 is unit 5, so a datagram carrying the console's index where the unit belongs would
    // show.
    ConfigureVtr(1, 1, server1_, 1);
    ConfigureVtr(2, 1, server1_, 5);
    ConfigureVtr(3, 2, server2_, 1);
    auto& router = settings_.RouterSettings[1];
    router.NicCard = 1;
    router.IpAddress = QStringLiteral("127.0.0.1");
    router.Port = QString::number(server1_.port());
    router.Number = 2;
    server1_.SetVtrStatus(1, kStoppedStatus);
    // Bytes run from frames to hours: this time reads 01:56:34;12.
    server1_.SetVtrTime(1, Bytes({0x12, 0x34, 0x56, 0x01}));
  }

  void ConfigureVtr(int vtr, int card, const DeviceServerPeer& server, int unit) {
    auto& s = settings_.VtrSettings[static_cast<size_t>(vtr)];
    s.NicCard = static_cast<std::int16_t>(card);
    s.IpAddress = server.address().toString();
    s.Port = QString::number(server.port());
    s.Number = static_cast<std::int16_t>(unit);
  }

  // The console's loop: 1 ms of test time a turn, the resends that are due, then the pump.
  bool RunUntil(const std::function<bool()>& done) {
    return WaitUntil(
        [&] {
          // A resend falls due after 50 such turns, however long they take in real time.
          clock_.AdvanceMs(1);
          link_.Tick();
          link_.Pump();
          return done();
        },
        3000);
  }

  // Processes what the network has delivered without moving test time.
  void Settle() {
    // The condition never holds, so this waits out its whole limit; tests use it to show that
    // nothing more arrives.
    WaitUntil([] { return false; }, 30);
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  VtrWindowTables windows_;
  VtrStatusTable vtrs_;
  RecordingVtrViews views_;
  QStringList log_;
  DeviceServerPeer server1_;
  DeviceServerPeer server2_{QHostAddress(QStringLiteral("127.0.0.3"))};
  UdpDeviceTransport transport_;
  // The link keeps references to the settings, clock, transport, tables and views above, so it is
  // declared last: built after them, destroyed before them.
  DeviceServerLink link_;
};

TEST_F(DeviceServerLinkTest, ExactDatagramsAndOneSequenceDigitForAllRows) {
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 1, kPlay, 0);
  link_.SendDeviceServerCommand(
      kDeviceTypeRouter, 1,
      router_names::BuildRouterTakeText(router_names::kSwitcherTakeLevels, 12, 7), 0);
  // The first leaves at once and the nine that follow fill slots 0 to 8, so the overflow slot
  // stays unused and nothing is lost.
  for (int k = 0; k < 10; ++k) link_.SendDeviceServerCommand(kDeviceTypeVtr, 3, kPlay, 0);
  // Waiting for both rows to be free makes sure the last replies are in before the counters are
  // read.
  ASSERT_TRUE(RunUntil([&] {
    return server1_.received().size() == 2 && server2_.received().size() == 10 &&
           link_.PendingResends(1) == 0 && link_.PendingResends(2) == 0;
  }));

  // The literal is split because a hex escape takes following hex digits too: "\x011" would be one
  // escape. The length is given since the data holds a zero byte.
  EXPECT_EQ(server1_.received()[0].data, QByteArray("1\x00\x01"
                                                    "1\x01\x01\x20\x01\x21",
                                                    9));
  // Six header bytes and 18 of text: "C ", eight level digits, then 12 and 7 as four digits each.
  // Sixteen blanks pad the text to 34.
  EXPECT_EQ(server1_.received()[1].data, QByteArray("1\x00\x01"
                                                    "2\x02\x02"
                                                    "C 1110000000120007",
                                                    24) +
                                             QByteArray(16, ' '));
  EXPECT_EQ(server1_.received()[0].sender_port, transport_.LocalPort(1));
  EXPECT_EQ(server2_.received()[0].sender.toString(), QStringLiteral("127.0.0.2"));
  // The digit is shared by every row and wraps from 9 to 0: "1" first, the eleventh "1" again.
  QByteArray digits;
  // VTR 1 and the router took digits 1 and 2, so these ten run from 3 through 9 and on to 2.
  for (const auto& d : server2_.received()) digits += d.data[3];
  EXPECT_EQ(digits, "3456789012");
  EXPECT_EQ(server2_.received()[0].data.mid(4, 2), Bytes({1, 1}));
  EXPECT_EQ(link_.Counters().resends, 0);
}

TEST_F(DeviceServerLinkTest, OneExchangeInFlightPerRowResentFourTimes50msApart) {
  server1_.SetSilent(true);
  const QByteArray first = AppendNinePinChecksum(Bytes({0x20, 0x00}));
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 1, first, 0);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 2, kPlay, 0);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 3, kPlay, 0);  // card 2 does not wait for card 1
  ASSERT_TRUE(server1_.WaitForDatagrams(1));
  ASSERT_TRUE(server2_.WaitForDatagrams(1));
  for (int resend = 1; resend <= 4; ++resend) {
    // At 49 ms nothing may go out; one more millisecond makes the resend due.
    clock_.AdvanceMs(49);
    link_.Tick();
    link_.Pump();
    Settle();
    EXPECT_EQ(server1_.received().size(), static_cast<size_t>(resend)) << "early at " << resend;
    clock_.AdvanceMs(1);
    link_.Tick();
    // After the fourth resend the row is free, and a pump here would send VTR 2's command before
    // the count of five is checked.
    if (resend < 4) link_.Pump();
    ASSERT_TRUE(server1_.WaitForDatagrams(static_cast<size_t>(resend) + 1));
  }
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(server1_.received()[k].data.mid(6), first);
  EXPECT_EQ(link_.PendingResends(1), 0);
  Settle();
  EXPECT_EQ(server1_.received().size(), 5u);  // the second waits for the next pump
  link_.Pump();
  ASSERT_TRUE(server1_.WaitForDatagrams(6));
  // Byte 2 is the console's index: VTR 2's command follows, with four resends of its own.
  EXPECT_EQ(server1_.received()[5].data.mid(2, 1), Bytes({2}));
  EXPECT_EQ(link_.PendingResends(1), 4);
  EXPECT_EQ(server2_.received().size(), 1u);  // answered at once, never resent
  EXPECT_EQ(link_.PendingResends(2), 0);
}

TEST_F(DeviceServerLinkTest, OverflowSlotKeepsTheNewestAndLogsTheLostMessage) {
  server1_.SetSilent(true);
  auto message = [](int k) { return QByteArray("M") + QByteArray::number(k); };
  // M0 leaves at once, M1 to M9 settle in slots 0 to 8, M10 takes slot 9 and M11 pushes it out.
  for (int k = 0; k <= 11; ++k) link_.SendDeviceServerCommand(kDeviceTypeVtr, 1, message(k), 0);
  const DeviceServerQueueRow& queue = link_.Queue(1);
  for (int slot = 0; slot <= 8; ++slot) {
    EXPECT_EQ(queue[static_cast<size_t>(slot)].Message.mid(6), message(slot + 1)) << slot;
  }
  EXPECT_EQ(queue[9].Message.mid(6), message(11));
  EXPECT_EQ(queue[9].DeviceType, kDeviceTypeVtr);
  EXPECT_EQ(queue[9].Index, 1);
  EXPECT_EQ(link_.Counters().lost_overflow, 1);
  EXPECT_EQ(log_,
            QStringList{QStringLiteral("Device server queue of network card 1 full: a message for "
                                       "VTR 1 was lost")});
}

TEST_F(DeviceServerLinkTest, MessagesThatCannotReachADeviceServerLeaveALogLine) {
  settings_.VtrSettings[4].NicCard = 0;
  settings_.VtrSettings[5].NicCard = 5;
  settings_.RouterSettings[2].NicCard = -1;
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 4, kPlay, 0);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 5, kPlay, 0);
  link_.SendDeviceServerCommand(kDeviceTypeRouter, 2, "C 11111111", 0);
  link_.SendDeviceServerCommand(kDeviceTypeRouter, 9, "C 11111111", 0);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 4, {}, 0);  // a bare pump loses nothing
  EXPECT_EQ(log_, (QStringList{
                      QStringLiteral("Device server message for VTR 4 dropped: its network card 0 "
                                     "is not 1 to 4"),
                      QStringLiteral("Device server message for VTR 5 dropped: its network card 5 "
                                     "is not 1 to 4"),
                      QStringLiteral("Device server message for router 2 dropped: its network "
                                     "card -1 is not 1 to 4"),
                      QStringLiteral("Device server message for router 9 dropped: no such device"),
                  }));
  // Row 0 is checked too, because Row() maps a number outside 0 to 4 to it.
  for (int row = 0; row <= 4; ++row) EXPECT_TRUE(link_.Queue(row)[0].Message.isEmpty());
  Settle();
  EXPECT_TRUE(server1_.received().empty());
}

TEST_F(DeviceServerLinkTest, IdlePollsAskOnlyShownVtrsStatusFirstThenAlternating) {
  // No window shows a VTR yet, so twenty idle passes send nothing.
  for (int k = 0; k < 20; ++k) link_.Pump();
  Settle();
  EXPECT_TRUE(server1_.received().empty());
  EXPECT_TRUE(server2_.received().empty());

  // One VTR window and one digitise window: being shown in either kind is enough. The search
  // starts at VTR 1, giving status for 1 and 2, then time for 1 and 2.
  windows_.VtrWindowVtr[4] = 2;
  windows_.DigitiseWindowVtr[1] = 1;
  ASSERT_TRUE(RunUntil([&] { return server1_.received().size() >= 4; }));
  const QByteArray status = kNinePinStatusSense;
  const QByteArray time = kNinePinTimeSense;
  const QByteArray wanted[] = {
      Bytes({0, 1}) + "?" + Bytes({1, 1}) + status, Bytes({0, 2}) + "?" + Bytes({1, 5}) + status,
      Bytes({0, 1}) + "?" + Bytes({1, 1}) + time, Bytes({0, 2}) + "?" + Bytes({1, 5}) + time};
  for (size_t k = 0; k < 4; ++k) {
    QByteArray got = server1_.received()[k].data.mid(1);
    // After mid(1) the sequence digit is at position 2; it is masked because only tag, index,
    // type, unit and sense are compared.
    got[2] = '?';
    EXPECT_EQ(got, wanted[k]) << k;
  }
  EXPECT_EQ(status, Bytes({0x61, 0x20, 0x06, 0x87}));
  EXPECT_EQ(time, Bytes({0x61, 0x0C, 0x03, 0x70}));
  EXPECT_TRUE(server2_.received().empty());  // VTR 3 is on card 2 and shown nowhere
}

// The pump may rest while nothing waits and no VTR is shown; a message, a resend or a shown VTR
// wants it back.
TEST_F(DeviceServerLinkTest, AnIdlePumpHasNothingDueUntilAMessageResendOrShownVtr) {
  link_.Pump();
  EXPECT_EQ(link_.NextSendDueMs(), -1);

  // Without an answer the resend timer stays armed, which the next check needs.
  server1_.SetSilent(true);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 1, kPlay, 0);  // leaves at once
  ASSERT_TRUE(server1_.WaitForDatagrams(1));
  EXPECT_EQ(link_.NextSendDueMs(), clock_.MonotonicMs() + kDeviceResendIntervalMs);
  // VTR 2 shares card 1 and its row is busy; a waiting message makes the pump due now, not in 50
  // ms.
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 2, kPlay, 0);  // waits for the first
  EXPECT_EQ(link_.NextSendDueMs(), clock_.MonotonicMs());

  windows_.VtrWindowVtr[4] = 2;
  EXPECT_EQ(link_.NextSendDueMs(), clock_.MonotonicMs());
}

TEST_F(DeviceServerLinkTest, PolledStatusAndTimeReachTheVtrAndItsWindows) {
  windows_.VtrWindowVtr[2] = 1;
  windows_.DigitiseWindowVtr[5] = 1;
  // Three calls are one status reply, which redraws the buttons, and one time reply, which draws
  // both windows.
  ASSERT_TRUE(RunUntil([&] { return views_.calls.size() >= 3; }));
  EXPECT_EQ(views_.calls, (QStringList{QStringLiteral("VtrWindow2 Buttons"),
                                       QStringLiteral("VtrWindow2 TC [01:|56:|34;|12]"),
                                       QStringLiteral("DigitiseWindow5 TC [01:|56:|34;|12]")}));
  EXPECT_EQ(vtrs_.Record(1).StatusText, QStringLiteral("Stopped"));
  EXPECT_EQ(views_.buttons[2].stop, 48);
  EXPECT_EQ(vtrs_.VtrTimecode(1), QStringLiteral("01:56:34;12"));

  // 74 FF: the server lost the time; the VTR's time empties, the windows keep theirs.
  server1_.ClearVtrTime(1);
  const auto replies = server1_.replies_sent();
  // Status and time polls alternate, so of two further replies at least one answers a time poll.
  ASSERT_TRUE(RunUntil([&] { return server1_.replies_sent() >= replies + 2; }));
  Settle();
  EXPECT_EQ(vtrs_.VtrTimecode(1), QString());
  // Still the two calls from before: an emptied time draws nothing.
  EXPECT_EQ(views_.calls.filter(QStringLiteral("TC")).size(), 2);
}

TEST_F(DeviceServerLinkTest, LateAndTaggedRepliesAreAppliedWithoutFreeingTheRowOrRedrawing) {
  server1_.SetSilent(true);
  windows_.VtrWindowVtr[1] = 1;
  link_.Pump();
  ASSERT_TRUE(server1_.WaitForDatagrams(1));
  // The poll in flight; the replies below copy its header and change the tag and digit.
  const QByteArray sent = link_.LastSent(1);
  ASSERT_EQ(link_.PendingResends(1), 4);
  const QHostAddress server(QStringLiteral("127.0.0.1"));
  auto reply = [&](int tag, char digit, const QByteArray& payload) {
    QByteArray d = sent.left(6);
    d[1] = static_cast<char>(tag);
    d[3] = digit;
    link_.OnDatagram(1, server, server1_.port(), d + payload);
  };
  // The digit before the poll's, with 0 preceded by 9, so the head differs and the row must keep
  // waiting.
  const char older = sent[3] == '0' ? '9' : static_cast<char>(sent[3] - 1);

  // Playing, from an answer to an earlier request: applied and drawn, the row still waits.
  reply(0, older, Bytes({0x7B, 0x20, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(vtrs_.Record(1).StatusText, QStringLiteral("Playing"));
  EXPECT_EQ(views_.calls, QStringList{QStringLiteral("VtrWindow1 Buttons")});
  EXPECT_EQ(link_.PendingResends(1), 4);

  // Tag 5 (a digitise window's own sense): the record changes, no window is redrawn.
  reply(5, older, Bytes({0x7B, 0x20, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(vtrs_.Record(1).StatusText, QStringLiteral("Stopped"));
  EXPECT_EQ(views_.calls.size(), 1);

  // 74 20 is status data in the time form, not a time; a short time empties time and labels.
  reply(0, older, Bytes({0x74, 0x04, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(vtrs_.VtrTimecode(1), QStringLiteral("04:03:02;01"));
  reply(0, older, Bytes({0x74, 0x20, 0x05, 0x06, 0x07, 0x08}));
  EXPECT_EQ(vtrs_.VtrTimecode(1), QStringLiteral("04:03:02;01"));
  reply(0, older, Bytes({0x74, 0x04, 0x05}));
  EXPECT_EQ(vtrs_.VtrTimecode(1), QString());
  EXPECT_EQ(views_.calls.last(), QStringLiteral("VtrWindow1 TC [|||]"));

  // The request's own head frees the row, whatever follows it.
  reply(0, sent[3], QByteArray());
  EXPECT_EQ(link_.PendingResends(1), 0);
  EXPECT_EQ(link_.Counters().acknowledged, 1);
}

TEST_F(DeviceServerLinkTest, RepliesFromStrangersAreDroppedCountedAndLogged) {
  server1_.SetSilent(true);
  windows_.VtrWindowVtr[1] = 1;
  link_.Pump();
  ASSERT_TRUE(server1_.WaitForDatagrams(1));
  // A copy of the awaited header with a playing status: apart from its source nothing tells it
  // from a true answer, so only the source check can stop it.
  const QByteArray forged =
      link_.LastSent(1).left(6) + Bytes({0x7B, 0x20, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0});

  // Right address, wrong port: the peer has a socket of its own.
  testing_peers::UdpPeer stranger;
  stranger.SendTo(forged, QHostAddress(QStringLiteral("127.0.0.1")), transport_.LocalPort(1));
  ASSERT_TRUE(WaitUntil([&] { return link_.Counters().foreign_source == 1; }));
  // Card 2's device server is no server of card 1.
  link_.OnDatagram(1, QHostAddress(QStringLiteral("127.0.0.3")), server2_.port(), forged);
  // A short scrap from nowhere is dropped the same way.
  link_.OnDatagram(1, QHostAddress(QStringLiteral("10.1.1.1")), 890, "1");

  EXPECT_EQ(link_.Counters().foreign_source, 3);
  EXPECT_EQ(link_.PendingResends(1), 4);
  EXPECT_EQ(vtrs_.Record(1), VtrStatusRecord{});
  EXPECT_TRUE(views_.calls.isEmpty());
  ASSERT_EQ(log_.size(), 1);  // the first stranger, then every thousandth
  EXPECT_TRUE(log_[0].startsWith(QStringLiteral("Device server reply from 127.0.0.1:%1 on network "
                                                "card 1 dropped")
                                     .arg(stranger.port())))
      << log_[0].toStdString();

  // The same bytes from the device server itself are taken.
  link_.OnDatagram(1, QHostAddress(QStringLiteral("127.0.0.1")), server1_.port(), forged);
  EXPECT_EQ(link_.PendingResends(1), 0);
  EXPECT_EQ(vtrs_.Record(1).StatusText, QStringLiteral("Playing"));
}

TEST_F(DeviceServerLinkTest, DigitisePlayTagsRecordTheirSendTime) {
  clock_.AdvanceMs(1234);
  // Tag 13 is window 3, as tags 11 to 18 map to windows 1 to 8.
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 1, kPlay, 13);
  EXPECT_EQ(link_.DigitiseSendTime(3), 1234);
  clock_.AdvanceMs(10);
  // Tag 10 lies just below the digitise range and must leave no time.
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 3, kPlay, 10);
  link_.SendDeviceServerCommand(kDeviceTypeVtr, 2, kPlay, 18);  // waits behind VTR 1's command
  for (int w = 1; w <= 8; ++w) EXPECT_EQ(link_.DigitiseSendTime(w), w == 3 ? 1234 : 0) << w;
  ASSERT_TRUE(RunUntil([&] { return link_.DigitiseSendTime(8) != 0; }));
  // Queued at 1244 but sent on a later turn: the time recorded is that of sending.
  EXPECT_GT(link_.DigitiseSendTime(8), 1244);
}

}  // namespace
}  // namespace devices
