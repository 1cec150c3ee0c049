#include "console/serverlink/server_link.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QUdpSocket>
#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "console/foundation/settings_store.h"
#include "console/serverlink/server_link_driver.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"

namespace serverlink {
namespace {

using testing_peers::VideoServerSim;
using testing_peers::WaitUntil;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// The link on a real UDP socket (network card 1 = 127.0.0.1, card 2 = 127.0.0.2) talking to
// simulated servers, with time moved by hand.
class LinkOverLoopback : public ::testing::Test {
 protected:
  LinkOverLoopback()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))),
        link_(settings_, clock_, *transport_, bindings_,
              [this](const QString& line) { log_.push_back(line); }) {}

  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>((c - 1) % 4 + 1);
      s.NicCard = 1;
      s.NicCard2 = 2;
    }
    QString error;
    ASSERT_TRUE(transport_->Bind(&error)) << error.toStdString();
    transport_->SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
  }

  void UseServer(int channel, const QString& address = QStringLiteral("127.0.0.1"),
                 const QString& second = {}) {
    settings_.ServerChannelSettings[static_cast<size_t>(channel)].IpAddress = address;
    settings_.ServerChannelSettings[static_cast<size_t>(channel)].IpAddress2 = second;
  }

  // Pumps (as the 1 ms timer would, without moving the clock) until the condition holds.
  bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil(
        [&] {
          link_.Pump();
          return done();
        },
        3000);
  }

  std::vector<QByteArray> SimReceived(const VideoServerSim& sim) const {
    std::vector<QByteArray> out;
    for (const auto& d : sim.received()) out.push_back(d.data);
    return out;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  std::unique_ptr<UdpServerTransport> transport_ = std::make_unique<UdpServerTransport>(
      std::array<QString, 5>{QString(), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                             QString(), QString()});
  WindowBindings bindings_;
  std::vector<QString> log_;
  VideoServerSim sim_;
  ServerLink link_;
};

TEST_F(LinkOverLoopback, CommandsCarryTheHeaderAndEachChannelCountsItsOwnDigits) {
  UseServer(1);
  UseServer(6);
  link_.Start();

  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  EXPECT_EQ(sim_.received()[0].data, QByteArray("1\x00\x01"
                                                "1\x00\x20\x01",
                                                7));
  EXPECT_EQ(sim_.received()[0].sender_port, transport_->LocalPort(1));

  // Ten more on channel 1, then the first of channel 6 (server channel 2: byte 1).
  for (int i = 0; i < 10; ++i) link_.SendChannelCommand(1, Bytes({0x20, 0x0F}), 7);
  link_.SendChannelCommand(6, Bytes({0x20, 0x01}), 3);
  ASSERT_TRUE(PumpUntil([&] { return link_.Counters().replies_accepted >= 14; }));

  QByteArray digits;
  for (const QByteArray& d : SimReceived(sim_)) {
    if (d[2] == 1) digits.append(d[3]);
    if (d[2] == 6 && d.mid(5) == Bytes({0x20, 0x01})) {
      EXPECT_EQ(d.left(5), QByteArray("1\x03\x06"
                                      "1\x01",
                                      5));
    }
  }
  // Channel 1's messages include the C0 C2 notice queued when it first answered.
  EXPECT_EQ(digits, QByteArray("123456789012"));
}

TEST_F(LinkOverLoopback, AnUnansweredMessageGoesFiveTimesAndHoldsItsServerAddress) {
  UseServer(1);
  UseServer(2);
  link_.Start();
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));

  link_.SendChannelCommand(2, Bytes({0x20, 0x01}), 0);
  for (int i = 0; i < 3; ++i) link_.SendChannelCommand(1, Bytes({0x20, 0x0F}), 0);
  ASSERT_TRUE(sim_.WaitForDatagrams(1));

  for (int step = 1; step <= 4; ++step) {
    clock_.AdvanceMs(69);
    link_.Tick();
    link_.Pump();
    EXPECT_FALSE(sim_.WaitForDatagrams(static_cast<size_t>(step + 1), 30)) << "early at " << step;
    clock_.AdvanceMs(1);
    link_.Tick();
    if (step < 4) link_.Pump();  // still blocked: nothing for channel 1
    ASSERT_TRUE(sim_.WaitForDatagrams(static_cast<size_t>(step + 1)));
    EXPECT_EQ(link_.Link(2).PendingResends, 4 - step);
  }
  const auto sent = SimReceived(sim_);
  ASSERT_EQ(sent.size(), 5u);
  for (const QByteArray& d : sent)
    EXPECT_EQ(d, QByteArray("1\x00\x02"
                            "1\x01\x20\x01",
                            7));

  // From the fourth resend on the address is free: channel 1's commands go out one at a time.
  link_.Pump();
  ASSERT_TRUE(sim_.WaitForDatagrams(6));
  EXPECT_EQ(sim_.received()[5].data, QByteArray("1\x00\x01"
                                                "1\x00\x20\x0F",
                                                7));
  link_.Pump();
  EXPECT_FALSE(sim_.WaitForDatagrams(7, 50));
}

TEST_F(LinkOverLoopback, ChannelsOnDifferentServersSendIndependently) {
  VideoServerSim second(QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(second.bound());
  UseServer(1);
  UseServer(2, QStringLiteral("127.0.0.2"));
  settings_.ServerChannelSettings[2].Port = QString::number(second.port());
  link_.Start();
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  link_.SendChannelCommand(2, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  ASSERT_TRUE(second.WaitForDatagrams(1));
}

TEST_F(LinkOverLoopback, ASilentServerFailsOverToTheSecondAddressAndCardFromStartUp) {
  VideoServerSim second(QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_TRUE(second.bound());
  // Channel 1 never answers from the start; its watchdog runs all the same.
  UseServer(1, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"));
  settings_.ServerChannelSettings[1].Port = QString::number(sim_.port());
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  link_.Start();
  EXPECT_EQ(link_.Link(1).ActiveNicCard, 1);

  clock_.AdvanceMs(2999);
  link_.Tick();
  EXPECT_EQ(link_.Link(1).ActiveAddress, QStringLiteral("127.0.0.1"));
  clock_.AdvanceMs(1);
  link_.Tick();
  EXPECT_EQ(link_.Link(1).ActiveAddress, QStringLiteral("127.0.0.2"));
  EXPECT_EQ(link_.Link(1).ActiveNicCard, 2);
  EXPECT_EQ(link_.Link(1).Online, 0);

  // Both servers listen on their own ports; the second one is reached through the same port
  // setting, so the test points the setting at it now.
  settings_.ServerChannelSettings[1].Port = QString::number(second.port());
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(second.WaitForDatagrams(1));
  EXPECT_EQ(second.received()[0].sender, QHostAddress(QStringLiteral("127.0.0.2")));
  EXPECT_EQ(second.received()[0].sender_port, transport_->LocalPort(2));
  ASSERT_TRUE(PumpUntil([&] { return link_.Link(1).Online == -1; }));
  EXPECT_EQ(link_.CurrentChannel(), 1);

  // Silent again: three seconds later it goes back to the primary.
  ASSERT_TRUE(second.RunScript(QStringLiteral("silent on")));
  clock_.AdvanceMs(3000);
  link_.Tick();
  EXPECT_EQ(link_.Link(1).ActiveAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(link_.Link(1).ActiveNicCard, 1);
  EXPECT_EQ(link_.CurrentChannel(), 0);
}

// Fail-over as the console meets it: a dead primary server A (127.0.0.2) and a live secondary
// B (127.0.0.3) for several channels, another live server for channels that stay, and the
// start-up's traffic queued the way the console queues it (the splash's four requests at 0.5 s,
// the upkeep timer's two requests to every channel at 2 s). Every channel still holding commands
// when its watchdog fires sends them to B, whatever its number and however many channels share
// the dead server.
TEST_F(LinkOverLoopback, EveryChannelOfADeadServerFailsOverWithItsWaitingCommands) {
  struct Case {
    const char* name;
    std::vector<int> failing;  // channels on A, with B as their second address
    std::vector<int> staying;  // channels on the live first server
    int splash_requests;       // C1 C7 05 per channel at 0.5 s
  };
  const Case cases[] = {
      {"three channels behind two on another server", {3, 4, 5}, {1, 2}, 4},
      {"the channels whose watchdog waits for a first reply", {1, 17, 25}, {2}, 4},
      {"six channels, one request each", {2, 3, 4, 5, 6, 7}, {1}, 1},
      {"the last channels", {30, 31, 32}, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoServerSim dead(QHostAddress(QStringLiteral("127.0.0.2")), sim_.port());
    VideoServerSim secondary(QHostAddress(QStringLiteral("127.0.0.3")), sim_.port());
    ASSERT_TRUE(dead.bound() && secondary.bound());
    ASSERT_TRUE(dead.RunScript(QStringLiteral("silent on")));
    settings_ = {};
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    for (int ch = 1; ch <= 32; ++ch) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(ch)];
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>((ch - 1) % 4 + 1);
      s.NicCard = 1;
      s.NicCard2 = 1;
    }
    for (int ch : c.staying) UseServer(ch);
    for (int ch : c.failing) {
      UseServer(ch, QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"));
    }
    ServerLink link(settings_, clock_, *transport_, bindings_);
    transport_->SetReceiver([&link](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link.OnDatagram(a, p, d);
    });
    link.Start();

    // The console's 1 ms timer, with the replies taken in between.
    for (int ms = 1; ms <= 4500; ++ms) {
      clock_.AdvanceMs(1);
      link.Tick();
      for (int ch = 1; ch <= 32 && ms == 500; ++ch) {
        for (int i = 0; i < c.splash_requests; ++i) {
          link.SendChannelCommand(ch, Bytes({0xC1, 0xC7, 0x05}), 0);
        }
      }
      for (int ch = 1; ch <= 32 && ms == 2000; ++ch) {
        link.SendChannelCommand(ch, Bytes({0xA0, 0x1C}), 0);
      }
      for (int ch = 1; ch <= 32 && ms == 2000; ++ch) {
        link.SendChannelCommand(ch, Bytes({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x80}), 1);
      }
      link.Pump();
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      return link.Counters().replies_accepted > 0;
    }));

    // The last request queued for each failing channel reached B, and B took the channel on
    // line; nothing of a staying channel went to A or B.
    const QByteArray last_request = Bytes({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x80});
    for (int ch : c.failing) {
      bool reached = false;
      for (const auto& d : secondary.received()) {
        reached = reached || (d.data[2] == ch && d.data.mid(5) == last_request);
      }
      EXPECT_TRUE(reached) << "channel " << ch;
      EXPECT_EQ(link.Link(ch).ActiveAddress, QStringLiteral("127.0.0.3")) << "channel " << ch;
      EXPECT_EQ(link.Queue(ch).Count(), 0) << "channel " << ch;
    }
    // A channel without an address keeps what was queued for it and sends none of it.
    EXPECT_EQ(link.Queue(20).Count(), c.splash_requests + 2);
    for (const VideoServerSim* server : {&dead, &secondary}) {
      for (const auto& d : server->received()) {
        EXPECT_TRUE(std::count(c.failing.begin(), c.failing.end(), d.data[2]) == 1)
            << "channel " << int(d.data[2]);
      }
    }
    sim_.ClearReceived();
  }
}

TEST_F(LinkOverLoopback, AFollowUpLeavesFiftyMillisecondsAfterItWasAskedFor) {
  UseServer(3);
  link_.Start();
  link_.SendDelayed(3, Bytes({0x61, 0x20, 0x0B}), 4);
  clock_.AdvanceMs(49);
  link_.Tick();
  EXPECT_FALSE(sim_.WaitForDatagrams(1, 50));
  clock_.AdvanceMs(1);
  link_.Tick();
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  EXPECT_EQ(sim_.received()[0].data, QByteArray("1\x04\x03"
                                                "1\x02\x61\x20\x0B",
                                                8));
}

TEST_F(LinkOverLoopback, AChannelInViewIsPolledInItsOrderAndAtItsPace) {
  UseServer(1);
  bindings_.ServerWindowChannel[1] = 1;
  link_.Start();

  auto commands = [&] {
    std::vector<QByteArray> out;
    for (const auto& d : sim_.received()) out.push_back(d.data.mid(1, 1) + d.data.mid(5));
    return out;
  };
  // The first call sees the whole morning as elapsed: every poll is due once, in rule order,
  // and the on-line notice queued by the first reply goes before the polls.
  ASSERT_TRUE(PumpUntil([&] { return sim_.received().size() >= 7; }));
  link_.Pump();
  EXPECT_FALSE(sim_.WaitForDatagrams(8, 100));
  const std::vector<QByteArray> expected = {
      Bytes({0, 0xC0, 0xC0}),       Bytes({1, 0xC0, 0xC2}),       Bytes({3, 0xC1, 0x51, 0x03}),
      Bytes({0, 0xC0, 0x03}),       Bytes({0, 0x61, 0x20, 0x0B}), Bytes({0, 0x61, 0x0C, 0x03}),
      Bytes({1, 0xC1, 0x51, 0x01}),
  };
  EXPECT_EQ(commands(), expected);

  // Then each at its own pace: the fast audio poll every 0.1 s, status after 0.3 s ...
  sim_.ClearReceived();
  for (int i = 0; i < 4; ++i) {
    clock_.AdvanceMs(101);
    ASSERT_TRUE(PumpUntil([&] { return link_.Link(1).PendingResends == 0; }));
    link_.Pump();
    ASSERT_TRUE(PumpUntil([&] { return link_.Link(1).PendingResends == 0; }));
  }
  std::vector<QByteArray> paced = commands();
  const QByteArray fast = Bytes({1, 0xC1, 0x51, 0x01});
  const std::vector<QByteArray> expected_paced = {
      fast, fast, Bytes({0, 0x61, 0x20, 0x0B}), fast, Bytes({0, 0x61, 0x0C, 0x03}), fast,
  };
  EXPECT_EQ(paced, expected_paced);

  // Out of view: nothing, unless the channel's loop is armed (then only status, every 0.3 s).
  bindings_.ServerWindowChannel[1] = 0;
  sim_.ClearReceived();
  clock_.AdvanceMs(1000);
  link_.Pump();
  EXPECT_FALSE(sim_.WaitForDatagrams(1, 50));
  bindings_.ChannelLoop[1] = -1;
  link_.Pump();
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  EXPECT_EQ(commands()[0], Bytes({0, 0x61, 0x20, 0x0B}));
  ASSERT_TRUE(PumpUntil([&] { return link_.Link(1).PendingResends == 0; }));
  clock_.AdvanceMs(299);
  link_.Pump();
  EXPECT_FALSE(sim_.WaitForDatagrams(2, 50));
  clock_.AdvanceMs(2);
  link_.Pump();
  EXPECT_TRUE(sim_.WaitForDatagrams(2));
}

// The console's driver with time moved by hand: after each pass it plans the next, and the
// clock's moves run the passes its timers would run.
TEST_F(LinkOverLoopback, AnIdleLinkArmsNoMillisecondTickAndACommandGivenWakesIt) {
  UseServer(1);
  link_.Start();
  ServerLinkDriver driver(link_, *transport_);
  driver.Start();
  driver.pacer().AfterPass();
  // Nothing waits and no window shows a channel: only the watchdogs, seconds away.
  EXPECT_TRUE(driver.pacer().Sleeping());
  EXPECT_EQ(driver.pacer().WakeDueMs(), clock_.MonotonicMs() + foundation::kPumpLongestSleepMs);

  // A window shows channel 1: its polls are due at once, and the 1 ms tick resumes before the
  // event loop sleeps again.
  bindings_.ServerWindowChannel[1] = 1;
  EXPECT_TRUE(driver.pacer().Sleeping());
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
  EXPECT_FALSE(driver.pacer().Sleeping());
  bindings_.ServerWindowChannel[1] = 0;
  driver.pacer().AfterPass();
  EXPECT_TRUE(driver.pacer().Sleeping());

  // The first command leaves at once and the link rests until its resend; the second waits for
  // the server's answer and brings the 1 ms tick back as it is given.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  driver.pacer().AfterPass();
  ASSERT_TRUE(driver.pacer().Sleeping());
  EXPECT_EQ(driver.pacer().WakeDueMs(), clock_.MonotonicMs() + kResendIntervalMs);
  link_.SendChannelCommand(1, Bytes({0x20, 0x0F}), 0);
  ASSERT_EQ(link_.Queue(1).Count(), 1);
  EXPECT_FALSE(driver.pacer().Sleeping());

  // It ticks on, a pass each millisecond the clock moves, while the command waits through the
  // first message's resends, and the command leaves on the pass that spends the last of them,
  // as the address frees up; then the link rests until the command's own resend.
  for (int step = 1; step <= 3; ++step) {
    clock_.AdvanceMs(kResendIntervalMs);
    EXPECT_FALSE(driver.pacer().Sleeping());
    EXPECT_EQ(link_.Queue(1).Count(), 1);
  }
  clock_.AdvanceMs(kResendIntervalMs);
  ASSERT_TRUE(sim_.WaitForDatagrams(6));
  EXPECT_EQ(sim_.received()[5].data.mid(5), Bytes({0x20, 0x0F}));
  EXPECT_TRUE(driver.pacer().Sleeping());
  EXPECT_EQ(driver.pacer().WakeDueMs(), clock_.MonotonicMs() + kResendIntervalMs);
  driver.Stop();
}

TEST_F(LinkOverLoopback, WhileIdleAPollWakesTheLinkWhenItFallsDue) {
  UseServer(1);
  bindings_.ChannelLoop[1] = -1;  // polled for its status alone, every 0.3 s
  link_.Start();
  ASSERT_TRUE(PumpUntil([&] {
    return !sim_.received().empty() && link_.Queue(1).Count() == 0 &&
           link_.Link(1).PendingResends == 0;
  }));
  sim_.ClearReceived();
  ServerLinkDriver driver(link_, *transport_);
  driver.Start();

  clock_.AdvanceMs(250);
  driver.pacer().AfterPass();
  ASSERT_TRUE(driver.pacer().Sleeping());
  const std::int64_t wake = driver.pacer().WakeDueMs();
  EXPECT_GE(wake, clock_.MonotonicMs() + 49);
  EXPECT_LE(wake, clock_.MonotonicMs() + 51);

  // Until the poll falls due the link sends nothing; from then on the 1 ms tick runs and the
  // poll leaves at its time.
  clock_.AdvanceMs(49);
  link_.Pump();
  EXPECT_FALSE(sim_.WaitForDatagrams(1, 50));
  clock_.AdvanceMs(wake - clock_.MonotonicMs());
  driver.pacer().Recheck();
  EXPECT_FALSE(driver.pacer().Sleeping());
  clock_.AdvanceMs(2);
  link_.Pump();
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  EXPECT_EQ(sim_.received()[0].data.mid(5), Bytes({0x61, 0x20, 0x0B}));
  driver.Stop();
}

TEST_F(LinkOverLoopback, ProtectPartnerFollowsTheChannel) {
  UseServer(1);
  UseServer(2);
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  link_.Start();
  link_.Link(2).Online = -1;
  link_.LoadedId(1) = link_.LoadedId(2) = "NEWS0001";  // the same clip on both
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  link_.SendListChannelCommand(1, Bytes({0x20, 0x01}), 0, true);
  const QByteArray mirrored(
      "1\x00\x02"
      "1\x01\x20\x01",
      7);
  auto has_mirrored = [&] {
    for (const auto& d : sim_.received()) {
      if (d.data == mirrored) return true;
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil(has_mirrored));
  EXPECT_EQ(sim_.received()[0].data, QByteArray("1\x00\x01"
                                                "1\x00\x20\x01",
                                                7));
}

TEST_F(LinkOverLoopback, RepliesFromAnotherAddressAreDroppedFirst) {
  UseServer(1);
  link_.Start();
  QUdpSocket spoofer;
  ASSERT_TRUE(spoofer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("silent on")));
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(sim_.WaitForDatagrams(1));
  // The right header from an address that is no server of the channel: not even the watchdog
  // notices it, and the drop is logged with the stranger's port.
  spoofer.writeDatagram(QByteArray("1\x00\x01"
                                   "1\x00\x10\x01",
                                   7),
                        QHostAddress::LocalHost, transport_->LocalPort(1));
  ASSERT_TRUE(WaitUntil([&] { return link_.Counters().foreign_source == 1; }));
  EXPECT_EQ(link_.Link(1).PendingResends, 4);
  EXPECT_EQ(link_.Link(1).Online, 0);
  ASSERT_FALSE(log_.empty());
  EXPECT_TRUE(log_.back().contains(QStringLiteral("127.0.0.3:%1").arg(spoofer.localPort())))
      << log_.back().toStdString();
}

TEST_F(LinkOverLoopback, AServerAnsweringFromAnotherPortComesOnLine) {
  UseServer(1);
  link_.Start();
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("otherport on")));
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  ASSERT_TRUE(WaitUntil([&] { return link_.Counters().replies_accepted == 1; }));
  EXPECT_EQ(link_.Link(1).Online, -1);
  EXPECT_EQ(link_.Link(1).PendingResends, 0);
  EXPECT_EQ(link_.Counters().foreign_source, 0);
}

// Without sockets: what the queue keeps when the server address is not there to take it.
class NullTransport : public ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray& d) override {
    sent.push_back(d);
    return true;
  }
  std::vector<QByteArray> sent;
};

class LinkQueue : public ::testing::Test {
 protected:
  LinkQueue()
      : link_(settings_, clock_, transport_, bindings_,
              [this](const QString& l) { log_.push_back(l); }) {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    for (int c = 1; c <= 32; ++c) {
      settings_.ServerChannelSettings[static_cast<size_t>(c)].ServerChannel = 1;
      settings_.ServerChannelSettings[static_cast<size_t>(c)].Port = QStringLiteral("331");
    }
  }
  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  NullTransport transport_;
  WindowBindings bindings_;
  std::vector<QString> log_;
  ServerLink link_;
};

TEST_F(LinkQueue, AFullQueueRefusesTheNewCommandAndAnUrgentOneGoesInFront) {
  link_.Start();  // no addresses: everything waits
  for (int i = 0; i < 17; ++i) link_.SendChannelCommand(1, Bytes({0x20, 0x01, i}), 0);
  EXPECT_EQ(link_.Queue(1).Count(), 16);
  EXPECT_EQ(link_.Queue(1).Slot(15).bytes.back(), 15);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_TRUE(log_[0].contains(QStringLiteral("queue full"))) << log_[0].toStdString();

  link_.SendChannelCommand(1, Bytes({0x20, 0x0F}), 0, true);
  EXPECT_EQ(link_.Queue(1).Slot(0).bytes.mid(5), Bytes({0x20, 0x0F}));
  EXPECT_EQ(link_.Queue(1).Slot(1).bytes.back(), 0);
  EXPECT_EQ(link_.Queue(1).Slot(15).bytes.back(), 14);
  EXPECT_EQ(log_.size(), 2u);

  // Once the channel has an address the urgent command leaves first, then the rest in order.
  link_.Link(1).ActiveAddress = QStringLiteral("10.0.0.1");
  for (int i = 0; i < 3; ++i) {
    link_.Pump();
    link_.Link(1).PendingResends = 0;
  }
  ASSERT_EQ(transport_.sent.size(), 3u);
  EXPECT_EQ(transport_.sent[0].mid(5), Bytes({0x20, 0x0F}));
  EXPECT_EQ(transport_.sent[1].mid(5), Bytes({0x20, 0x01, 0}));
  EXPECT_EQ(transport_.sent[2].mid(5), Bytes({0x20, 0x01, 1}));
}

TEST_F(LinkQueue, APairAtTheHeadKeepsItsOrderInFrontOfTheWaitingCommands) {
  link_.Start();
  for (int i = 0; i < 3; ++i) link_.SendChannelCommand(1, Bytes({0x20, 0x01, i}), 0);
  link_.SendChannelCommandPairAtHead(1, Bytes({0x24, 0x31, 1, 2, 3, 4}), 0, Bytes({0x20, 0x01}), 7);
  ASSERT_EQ(link_.Queue(1).Count(), 5);
  EXPECT_EQ(link_.Queue(1).Slot(0).bytes.mid(5), Bytes({0x24, 0x31, 1, 2, 3, 4}));
  EXPECT_EQ(link_.Queue(1).Slot(1).bytes.mid(5), Bytes({0x20, 0x01}));
  EXPECT_EQ(link_.Queue(1).Slot(1).bytes[1], 7);  // the second command's tag
  EXPECT_EQ(link_.Queue(1).Slot(2).bytes.back(), 0);
  // A full queue loses its last waiting command for the pair.
  for (int i = 3; i < 20; ++i) link_.SendChannelCommand(1, Bytes({0x20, 0x01, i}), 0);
  link_.SendChannelCommandPairAtHead(1, Bytes({0x24, 0x31, 0, 0, 0, 0}), 0, Bytes({0x20, 0x0F}), 0);
  EXPECT_EQ(link_.Queue(1).Count(), 16);
  EXPECT_EQ(link_.Queue(1).Slot(1).bytes.mid(5), Bytes({0x20, 0x0F}));
}

TEST_F(LinkQueue, EdgesOfTheSender) {
  link_.Start();
  link_.Link(1).ActiveAddress = QStringLiteral("10.0.0.1");
  // An urgent empty command is a bare five-byte message.
  link_.SendChannelCommand(1, {}, 0, true);
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0], QByteArray("1\x00\x01"
                                           "1\x00",
                                           5));
  // Tags outside 0..255 and channels outside 1..32 build nothing.
  link_.Link(1).PendingResends = 0;
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 256);
  link_.SendChannelCommand(33, Bytes({0x20, 0x01}), 0);
  link_.SendChannelCommand(0, Bytes({0x20, 0x01}), 0);
  EXPECT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(link_.Link(1).SequenceDigit, 1);
  // Motion commands are remembered with their speed bytes; a cue is not.
  link_.SendChannelCommand(1, Bytes({0x22, 0x12, 0x40, 0x10}), 0);
  link_.Link(1).PendingResends = 0;
  link_.SendChannelCommand(1, Bytes({0x24, 0x31, 0, 0, 0, 0x10}), 0);
  EXPECT_EQ(link_.Status()[1].LastMotionCommand, Bytes({0x22, 0x12, 0x40, 0x10}));
}

TEST_F(LinkQueue, TheRoundRobinStartsOneChannelLaterEachTick) {
  link_.Start();
  for (int c : {1, 2, 3}) link_.Link(c).ActiveAddress = QStringLiteral("10.0.0.1");
  // Channel 3 holds the address while channels 1 and 2 queue.
  link_.Link(3).PendingResends = 1;
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  link_.SendChannelCommand(2, Bytes({0x20, 0x01}), 0);
  link_.Link(3).PendingResends = 0;
  auto tick = [&] {
    transport_.sent.clear();
    link_.Pump();
    for (int c : {1, 2, 3}) link_.Link(c).PendingResends = 0;  // answered at once
    return transport_.sent.size() == 1 ? static_cast<int>(transport_.sent[0][2]) : 0;
  };
  EXPECT_EQ(tick(), 1);  // tick 1 starts at channel 1
  link_.Link(3).PendingResends = 1;
  link_.SendChannelCommand(1, Bytes({0x20, 0x0F}), 0);
  link_.Link(3).PendingResends = 0;
  EXPECT_EQ(tick(), 2);  // tick 2 starts at channel 2, though channel 1 waits too
  EXPECT_EQ(tick(), 1);  // tick 3: channels 3..32, then 1
  EXPECT_EQ(tick(), 0);
}

// Ticks the console's driver did not run while nothing could be sent still move the rotation on.
TEST_F(LinkQueue, TicksSkippedWhileIdleMoveTheRotationOnAsIfTheyHadRun) {
  link_.Start();
  for (int c : {1, 2}) link_.Link(c).ActiveAddress = QStringLiteral("10.0.0.1");
  link_.Link(3).ActiveAddress = QStringLiteral("10.0.0.1");
  link_.Link(3).PendingResends = 1;
  link_.SendChannelCommand(1, Bytes({0x20, 0x01}), 0);
  link_.SendChannelCommand(2, Bytes({0x20, 0x01}), 0);
  link_.Link(3).PendingResends = 0;
  link_.SkipTicks(33);  // one whole turn and one tick: the next pass is tick 2
  link_.Pump();
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(static_cast<int>(transport_.sent[0][2]), 2);
}

// Eight channels of one server in view, more polls due than the server can answer: every
// channel still gets its share of the shared address, not only the lowest-numbered ones.
TEST_F(LinkQueue, ChannelsSharingABusyServerTakeTurnsAtItsAddress) {
  link_.Start();
  for (int c = 1; c <= 8; ++c) {
    link_.Link(c).ActiveAddress = QStringLiteral("10.0.0.1");
    bindings_.ServerWindowChannel[static_cast<size_t>(c)] = static_cast<std::int16_t>(c);
  }
  std::array<int, 9> sends{};
  constexpr int kTicks = 800;
  for (int t = 0; t < kTicks; ++t) {
    clock_.AdvanceMs(25);
    transport_.sent.clear();
    link_.Pump();
    for (const QByteArray& d : transport_.sent) ++sends[static_cast<size_t>(d[2])];
    for (int c = 1; c <= 8; ++c) link_.Link(c).PendingResends = 0;  // answered at once
  }
  for (int c = 1; c <= 8; ++c) {
    EXPECT_GE(sends[static_cast<size_t>(c)], kTicks / 16) << "channel " << c;
  }
  // A command waiting on the last channel still goes before every other channel's polls.
  link_.Link(1).PendingResends = 1;
  link_.SendChannelCommand(8, Bytes({0x20, 0x01}), 0);
  link_.Link(1).PendingResends = 0;
  clock_.AdvanceMs(25);
  transport_.sent.clear();
  link_.Pump();
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0][2], 8);
  EXPECT_EQ(transport_.sent[0].mid(5), Bytes({0x20, 0x01}));
}

TEST_F(LinkQueue, EveryThirdIdPollForgetsTheIdLastAskedAbout) {
  link_.Start();
  link_.Link(1).ActiveAddress = QStringLiteral("10.0.0.1");
  bindings_.ServerWindowChannel[1] = 1;
  link_.Link(1).LastInfoRequestId = "NEWS0001";
  auto id_polls = [&] {
    return std::count_if(transport_.sent.begin(), transport_.sent.end(), [](const QByteArray& d) {
      return d.mid(5) == Bytes({0xC0, 0x03});
    });
  };
  std::vector<bool> kept;
  while (id_polls() < 3) {
    const auto before = id_polls();
    clock_.AdvanceMs(250);
    for (int i = 0; i < 8; ++i) {
      link_.Pump();
      link_.Link(1).PendingResends = 0;
    }
    if (id_polls() > before) kept.push_back(!link_.Link(1).LastInfoRequestId.isEmpty());
  }
  EXPECT_EQ(kept, (std::vector<bool>{true, true, false}));
}

TEST_F(LinkQueue, TheHeaderAddressMustBeOneCharacter) {
  settings_.ZyrkUdpAddress = QStringLiteral("12");
  link_.Start();
  EXPECT_EQ(link_.HeaderAddress(), QByteArray("1"));
  EXPECT_EQ(log_.size(), 1u);
  settings_.ZyrkUdpAddress = QStringLiteral(" 7 ");
  link_.Start();
  EXPECT_EQ(link_.HeaderAddress(), QByteArray("7"));
}

// The partner follows a checked command only when it is known to hold the channel's clip: by
// the long IDs where the servers report them, by the 8-character loaded IDs where they do not.
TEST_F(LinkQueue, ProtectMirrorRules) {
  const QByteArray none;
  const QByteArray sport("SPORT001");
  const QByteArray other("OTHER001");
  const QByteArray padded("NEWS\0\0\0\0", 8);
  struct Case {
    const char* name;
    std::int16_t partner;
    bool key_lock;
    std::int16_t online;
    bool check_id;
    QString partner_long, own_long, conjoin;
    QByteArray partner_short, own_short;
    bool sent;
  } cases[] = {
      {"no partner", 0, false, -1, false, {}, {}, {}, none, none, false},
      {"partner out of range", 40, false, -1, false, {}, {}, {}, none, none, false},
      {"key-locked", 2, true, -1, false, {}, {}, {}, none, none, false},
      {"off line", 2, false, 0, false, {}, {}, {}, none, none, false},
      {"no check, another clip", 2, false, -1, false, "B", "A", "C", other, sport, true},
      {"no check, nothing reported", 2, false, -1, false, {}, {}, {}, none, none, true},
      // Long IDs.
      {"long: same clip", 2, false, -1, true, "A", "A", "X", other, sport, true},
      {"long: holds the conjoin", 2, false, -1, true, "C", "A", "C", none, none, true},
      {"long: another clip", 2, false, -1, true, "B", "A", "C", sport, sport, false},
      {"long: partner not reported yet", 2, false, -1, true, {}, "A", {}, sport, sport, false},
      // Short IDs: no long IDs at all.
      {"short: same clip", 2, false, -1, true, {}, {}, {}, sport, sport, true},
      {"short: same clip, padded", 2, false, -1, true, {}, {}, {}, padded, "NEWS", true},
      {"short: another clip", 2, false, -1, true, {}, {}, {}, other, sport, false},
      {"short: holds the conjoin", 2, false, -1, true, {}, {}, "OTHER001", other, sport, true},
      {"short: partner clip unknown", 2, false, -1, true, {}, {}, {}, none, sport, false},
      {"short: neither reported", 2, false, -1, true, {}, {}, {}, none, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerLink link(settings_, clock_, transport_, bindings_);
    link.Start();
    settings_.ServerChannelSettings[1].ProtectChannel = c.partner;
    settings_.ServerChannelSettings[2].KeyLock = c.key_lock;
    link.Link(2).Online = c.online;
    link.Link(2).ActiveAddress.clear();  // keep what is mirrored in the queue
    link.LoadedLongId(2) = c.partner_long;
    link.LoadedLongId(1) = c.own_long;
    link.LoadedClipInfo(1).ConjoinId = c.conjoin;
    link.LoadedId(2) = c.partner_short;
    link.LoadedId(1) = c.own_short;
    link.SendListChannelCommand(1, Bytes({0x20, 0x01}), 0, c.check_id);
    EXPECT_EQ(link.Queue(2).Count(), c.sent ? 1 : 0);
  }
}

// The partner of a shown channel is asked for its loaded ID and status though no window shows
// it, so that the checked mirror knows its clip; an unshown channel with no shown partner is not.
TEST_F(LinkQueue, APartnerShownNowhereIsPolledForItsLoadedIdAndStatus) {
  link_.Start();
  for (int c : {1, 2, 3}) link_.Link(c).ActiveAddress = QStringLiteral("10.0.0.1");
  settings_.ServerChannelSettings[1].ProtectChannel = 2;
  settings_.ServerChannelSettings[3].ProtectChannel = 1;  // 3 is shown by no window
  bindings_.FastMarkPlayChannel[1] = 1;                   // a fast-mark tool plays channel 1
  std::map<int, std::vector<QByteArray>> polls;
  auto run = [&](int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      transport_.sent.clear();
      link_.Pump();
      for (const QByteArray& d : transport_.sent) polls[d[2]].push_back(d.mid(5));
      for (int c : {1, 2, 3}) link_.Link(c).PendingResends = 0;  // answered at once
    }
  };
  run(3000);
  const QByteArray id_poll = Bytes({0xC0, 0x03});
  const QByteArray status_poll = Bytes({0x61, 0x20, 0x0B});
  for (const QByteArray& p : polls[2]) {
    EXPECT_TRUE(p == id_poll || p == status_poll) << p.toHex(' ').toStdString();
  }
  EXPECT_GE(std::count(polls[2].begin(), polls[2].end(), id_poll), 3);
  EXPECT_GE(std::count(polls[2].begin(), polls[2].end(), status_poll), 8);
  EXPECT_TRUE(polls[3].empty());

  // Once no window shows channel 1, its partner is left alone again.
  bindings_.FastMarkPlayChannel[1] = 0;
  polls.clear();
  run(2000);
  EXPECT_TRUE(polls[2].empty());
}

// Three channels of one server always have commands waiting, as a busy automation keeps them;
// a fourth channel of that server has only polls. It still gets its status polls, at a pace
// near its idle one, and the commands still get nearly every exchange.
TEST_F(LinkQueue, AChannelWithOnlyPollsDueIsNotStarvedByBusyNeighbours) {
  link_.Start();
  for (int c : {1, 2, 3, 5}) link_.Link(c).ActiveAddress = QStringLiteral("10.0.0.1");
  bindings_.ReplayWindowOpen = true;
  bindings_.ReplayPlayChannel = 5;
  std::array<int, 6> exchanges{};
  int status_polls = 0;
  std::int64_t last_heard = 0;
  std::int64_t longest_silence = 0;
  std::int64_t longest_command_wait = 0;
  std::array<std::int64_t, 4> queued_at{};
  for (int t = 0; t < 3000; t += 10) {
    clock_.AdvanceMs(10);
    // The script: each busy channel keeps a command waiting.
    for (int c : {1, 2, 3}) {
      if (link_.Queue(c).Count() == 0) {
        link_.SendChannelCommand(c, Bytes({0x61, 0x0C, 0x03}), 0);
        queued_at[static_cast<size_t>(c)] = t;
      }
    }
    transport_.sent.clear();
    link_.Pump();
    // The server answers one datagram every 10 ms.
    for (const QByteArray& d : transport_.sent) {
      const int c = d[2];
      ++exchanges[static_cast<size_t>(c)];
      if (c == 5 && d.mid(5) == Bytes({0x61, 0x20, 0x0B})) ++status_polls;
      if (c == 5) {
        longest_silence = std::max<std::int64_t>(longest_silence, t - last_heard);
        last_heard = t;
      }
      if (c != 5) {
        longest_command_wait =
            std::max<std::int64_t>(longest_command_wait, t - queued_at[static_cast<size_t>(c)]);
      }
    }
    for (int c : {1, 2, 3, 5}) link_.Link(c).PendingResends = 0;
  }
  longest_silence = std::max<std::int64_t>(longest_silence, 3000 - last_heard);
  EXPECT_GE(status_polls, 4);
  EXPECT_LT(longest_silence, kWatchdogMs / 3) << "the watchdog would take the channel off line";
  const int commands = exchanges[1] + exchanges[2] + exchanges[3];
  EXPECT_GE(commands, 9 * (commands + exchanges[5]) / 10);
  EXPECT_LE(longest_command_wait, 50);
}

TEST_F(LinkQueue, UnicodeModeRepacksLongIdTextsWhenSent) {
  settings_.UnicodeMode = true;
  link_.Start();
  link_.Link(1).ActiveAddress = QStringLiteral("10.0.0.1");
  link_.SendChannelTextCommand(1, Bytes({0xCF, 0xC4, 5}), QStringLiteral("ABCDE"), 0);
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0].mid(5),
            Bytes({0xCF, 0xC4, 10, 'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0}));
  // A field number outside the text fields goes as written.
  link_.Link(1).PendingResends = 0;
  const QByteArray field9 = Bytes({0xCF, 0xCC, 11}) + QByteArray("ID000001") + Bytes({9}) + "AB";
  link_.SendChannelCommand(1, field9, 0);
  EXPECT_EQ(transport_.sent[1].mid(5), field9);
  // Outside Unicode mode the text goes one byte per character.
  settings_.UnicodeMode = false;
  link_.Link(1).PendingResends = 0;
  link_.SendChannelTextCommand(1, Bytes({0xCF, 0xC4, 3}), QStringLiteral("\u00E9t\u00E9"), 0);
  EXPECT_EQ(transport_.sent[2].mid(5), Bytes({0xCF, 0xC4, 3, 0xE9, 't', 0xE9}));
}

}  // namespace
}  // namespace serverlink
