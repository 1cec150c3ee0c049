/*
 * Runs the reply path end to end over real sockets: the link's polls leave through the transport,
 * a simulator answers, and the link matches each reply's header before a handler writes lines into
 * the recording views. The manual clock moves only while RunUntil steps it, so resends, polls and
 * the watchdog do not depend on the machine's speed. Tests script the simulator, start the link
 * and wait on recorded lines or counters.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QUdpSocket>
#include <algorithm>
#include <memory>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"

namespace serverlink {
namespace {

using testing_peers::VideoServerSim;
using testing_peers::WaitUntil;

// A console channel shown by a server channel window and a rundown panel, talking over loopback
// to a simulated server (and, for fail-over, a second one on 127.0.0.2 with the same port).
class RepliesOverLoopback : public ::testing::Test {
 protected:
  // 10:00 is 36,000 seconds after midnight, so a run of 30 seconds stays clear of the midnight
  // restart in the link's poll timekeeping.
  RepliesOverLoopback()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))),
        link_(settings_, clock_, transport_, bindings_,
              [this](const QString& l) { log_.push_back(l); }),
        handlers_(link_, views_) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    auto& s = settings_.ServerChannelSettings[1];
    s.IpAddress = QStringLiteral("127.0.0.1");
    s.Port = QString::number(sim_.port());
    s.ServerChannel = 1;
    s.NicCard = 1;
    s.NicCard2 = 2;
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    bindings_.ServerWindowChannel[1] = 1;
    bindings_.RundownPanelChannel[2][3] = 1;
    handlers_.Register();
    ASSERT_TRUE(sim_.RunScript(QStringLiteral(R"(
      clip NEWS0001 750 10:00:00:00 2 3 Fire downtown
      load 1 NEWS0001
      time 1 10:00:05:12
      status 1 00 01 00 00 00 00 00 00 00 00 00
      codec 1 2
    )")));
  }

  // Runs the console's loop until `done` holds, for at most `limit_ms` of the clock: the clock
  // moves a millisecond at a time, the link's timers and its round robin run, and every message a
  // simulator of servers_ owes an answer to is answered before the clock moves on
  // (serverlink::ClockSteps).
  bool RunUntil(const std::function<bool()>& done, int limit_ms = 30000) {
    return steps_.Until(done, limit_ms);
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QString(), QString()}};
  WindowBindings bindings_;
  std::vector<QString> log_;
  VideoServerSim sim_;
  // The simulators that answer the link.
  std::vector<const VideoServerSim*> servers_{&sim_};
  ServerLink link_;
  RecordingViews views_;
  ReplyHandlers handlers_;
  // A lambda called on the spot, because `moved` is set after construction. The answer check reads
  // servers_ at each call, so a simulator added in a test body counts too.
  ClockSteps steps_ = [this] {
    ClockSteps steps(clock_, [this] {
      return AnswerOwed(
          link_, [this](const QHostAddress& host, quint16 port, const QByteArray& message) {
            return std::any_of(servers_.begin(), servers_.end(), [&](const VideoServerSim* sim) {
              return sim->Answers(host, port, message);
            });
          });
    });
    // Timers run before the round robin, so an address the watchdog switches in Tick is already in
    // force for the same step's Pump.
    steps.moved = [this] {
      link_.Tick();
      link_.Pump();
    };
    return steps;
  }();
};

TEST_F(RepliesOverLoopback, AChannelComesOnLineAndItsClipReachesTheViews) {
  link_.Start();
  // At 25 frames a second 750 frames are 30 seconds, so the clip ends at 10:00:30;00; at
  // 10:00:05;12 the remainder is 30:00 less 5:12, which is 24:13.
  const std::vector<std::string> wanted = {
      "ServerWindow1 Id NEWS0001",
      "Rundown2.3 Id NEWS0001",
      "ServerWindow1 Som 10:00:00;00",
      "ServerWindow1 Eom 10:00:30;00",
      "ServerWindow1 Description Fire downtown            ",
      "ServerWindow1 Duration 00:00:30;00",
      "ServerWindow1 FrameMode PAL",
      "ServerWindow1 Protect 192,192,192",
      "Rundown2.3 Eom 10:00:30;00",
      "ServerWindow1 Timecode 10:00:05;12",
      "ServerWindow1 DurRem 00:00:24;13",
      "DurRemUpdate 2.3 00:00:24;13",
      "Rundown2.3 Tally 1",
      "ServerWindow1 Buttons",
  };
  ASSERT_TRUE(RunUntil([&] {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& l) { return views_.Has(l); });
  })) <<
      [&] {
        std::string missing;
        for (const auto& l : wanted) {
          if (!views_.Has(l)) missing += l + "\n";
        }
        return missing;
      }();
  EXPECT_EQ(link_.Link(1).Online, -1);
  EXPECT_EQ(link_.CurrentChannel(), 1);
  EXPECT_EQ(link_.Status()[1].Playing, -1);
  EXPECT_EQ(views_.buttons[1].play, 36);
  EXPECT_EQ(handlers_.ChannelCodecClass(1), 2);  // the on-line notice was answered
  EXPECT_EQ(link_.LoadedClipInfo(1).IdMatches, -1);
  EXPECT_EQ(link_.LoadedClipInfo(1).FormatName, QStringLiteral("MPEG2 4:2:2"));
  EXPECT_EQ(link_.LoadedClipInfo(1).AudioChannels, 4);
  EXPECT_EQ(link_.Counters().strays, 0);
  EXPECT_EQ(link_.Counters().foreign_source, 0);
}

TEST_F(RepliesOverLoopback, StraysDuplicatesAndSpoofedRepliesAreDropped) {
  link_.Start();
  ASSERT_TRUE(RunUntil([&] { return views_.Has("ServerWindow1 Id NEWS0001"); }));

  // The stray names channel 1 in its third byte and comes from the server's address, so it passes
  // the source check; it is dropped because its four-byte header is not that of the last message
  // sent.
  ASSERT_TRUE(sim_.RunScript(
      QStringLiteral("duplicate 5\nstray 31 09 01 35 00 D8 03 53 54 52 41 59 30 30 31")));
  ASSERT_TRUE(
      RunUntil([&] { return link_.Counters().duplicates >= 5 && link_.Counters().strays >= 1; }));

  // A reply from an address that is not the server's, with the header of the outstanding
  // message.
  QUdpSocket spoofer;
  ASSERT_TRUE(spoofer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  ASSERT_TRUE(RunUntil([&] { return link_.Link(1).PendingResends > 0; }));
  // Four header bytes and the server channel byte: the header would match, which leaves the
  // sender's address as the only ground for refusal.
  QByteArray forged = link_.Link(1).LastSentCommand.left(5);
  forged.append(
      "\xD8\x03"
      "SPOOFED1",
      10);
  spoofer.writeDatagram(forged, QHostAddress::LocalHost, transport_.LocalPort(1));
  // WaitUntil does not move clock_, so no resend falls due and PendingResends cannot run down; an
  // accepted reply would have set it to 0.
  ASSERT_TRUE(WaitUntil([&] { return link_.Counters().foreign_source >= 1; }));

  for (const std::string& line : views_.lines) {
    EXPECT_EQ(line.find("STRAY001"), std::string::npos);
    EXPECT_EQ(line.find("SPOOFED1"), std::string::npos);
  }
  EXPECT_GT(link_.Link(1).PendingResends, 0);  // still outstanding
}

TEST_F(RepliesOverLoopback, FailOverKeepsTheViewsCurrentFromTheSecondServer) {
  VideoServerSim second(QHostAddress(QStringLiteral("127.0.0.2")), sim_.port());
  ASSERT_TRUE(second.bound());
  // This server's timecode is 10:00:20:00 against the first one's 10:00:05:12, so a timecode line
  // tells which server it came from.
  ASSERT_TRUE(second.RunScript(QStringLiteral(R"(
    clip NEWS0001 750 10:00:00:00 2 3 Fire downtown
    load 1 NEWS0001
    time 1 10:00:20:00
    status 1 00 01 00 00 00 00 00 00 00 00 00
  )")));
  servers_.push_back(&second);
  settings_.ServerChannelSettings[1].IpAddress2 = QStringLiteral("127.0.0.2");
  link_.Start();
  ASSERT_TRUE(RunUntil([&] { return views_.Has("ServerWindow1 Timecode 10:00:05;12"); }));

  // Silence lets the watchdog expire: WatchdogTick takes the channel off line and swaps address
  // and card together. The second server's first reply then sets Online back to -1.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  ASSERT_TRUE(RunUntil([&] { return link_.Link(1).ActiveAddress == QStringLiteral("127.0.0.2"); }));
  EXPECT_EQ(link_.Link(1).ActiveNicCard, 2);
  ASSERT_TRUE(RunUntil([&] { return views_.Has("ServerWindow1 Timecode 10:00:20;00"); }));
  EXPECT_EQ(link_.Link(1).Online, -1);
  EXPECT_TRUE(views_.Has("ServerWindow1 DurRem 00:00:10;00"));
  EXPECT_FALSE(second.received().empty());
  // The sender address shows that the traffic left through card 2's socket, not just that it
  // arrived.
  EXPECT_EQ(second.received().front().sender, QHostAddress(QStringLiteral("127.0.0.2")));
}

}  // namespace
}  // namespace serverlink
