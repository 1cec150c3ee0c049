// The validation cycle's requests on the wire: a real link on a loopback socket talking to the
// simulated video server, which acknowledges every command; time moves by hand.

#include <gtest/gtest.h>

#include "console/rundown/id_validation.h"
#include "console/rundown/id_validation_test_support.h"
#include "console/serverlink/udp_server_transport.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"

namespace rundown {
namespace {

class ValidationOverLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    auto& s = settings_.ServerChannelSettings[1];
    s.IpAddress = QStringLiteral("127.0.0.1");
    s.Port = QString::number(sim_.port());
    s.ServerChannel = 1;
    s.NicCard = 1;
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    link_.Start();
    link_.SetCurrentChannel(1);
    validation_.SetCatalogueRefreshRunning([this] { return catalogue_refresh_running_; });
    validation_.Start();
  }

  RundownEvent& Row(int row, const QString& id) {
    RundownEvent& e = rows_.Event(1, row);
    e = NewRundownEvent(QDate(2026, 12, 16));
    e.Id = FixedText(id, kIdWidth);
    return e;
  }

  // Moves the clock on by `ms` in 10 ms turns, running the link and the validation as the
  // console's timers would; each turn waits until the server has answered what was sent.
  void RunFor(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.AdvanceMs(10);
      link_.Tick();
      link_.Pump();
      validation_.Tick();
      ASSERT_TRUE(testing_peers::WaitUntil(
          [&] { return link_.Counters().replies_accepted >= link_.Counters().datagrams_sent; }));
    }
  }

  // The validation requests the server received: header bytes 1..3 and 5, then the command.
  std::vector<QByteArray> Requests() const {
    std::vector<QByteArray> out;
    for (const auto& d : sim_.received()) {
      if (d.data.mid(5, 2) == QByteArray("\xA8\x18", 2))
        out.push_back(d.data.left(3) + d.data.mid(4));
    }
    return out;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_{FixtureWallClock()};
  serverlink::UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  serverlink::WindowBindings bindings_;
  testing_peers::VideoServerSim sim_;
  serverlink::ServerLink link_{settings_, clock_, transport_, bindings_};
  RundownStore rows_;
  station::ListRedrawFlags redraw_{};
  bool catalogue_refresh_running_ = false;
  IdValidation validation_{rows_, settings_, link_, redraw_, clock_};
};

TEST_F(ValidationOverLoopback, OneRequestAtATimePacedAndGivenUpAfterASecond) {
  Row(3, QStringLiteral("ABC"));
  Row(7, QStringLiteral("DEF"));
  const QByteArray abc = QByteArray(
                             "1\x14\x01\x00\xA8\x18"
                             "ABC",
                             9) +
                         QByteArray(5, 0);
  const QByteArray def = QByteArray(
                             "1\x14\x01\x00\xA8\x18"
                             "DEF",
                             9) +
                         QByteArray(5, 0);

  RunFor(200);  // nothing before the catalogue refresh runs
  EXPECT_TRUE(Requests().empty());

  catalogue_refresh_running_ = true;
  RunFor(20);  // t = 220: the first row is asked for
  EXPECT_EQ(Requests(), std::vector<QByteArray>{abc});
  EXPECT_EQ(validation_.ValidateIntervalMs(), 20);
  EXPECT_TRUE(validation_.ValidateClearRunning());

  RunFor(990);  // t = 1210: unanswered, and nothing else leaves meanwhile
  EXPECT_EQ(Requests().size(), 1u);
  RunFor(10);  // t = 1220: given up after a second, and the same row is asked again
  EXPECT_EQ(Requests(), (std::vector<QByteArray>{abc, abc}));

  RunFor(50);  // the answer comes: the row is missing
  IdStatusRecord& pending = validation_.PendingIdRequest();
  pending.Status = kMediaMissing2;
  validation_.ApplyIdStatus(pending, kClear);
  EXPECT_EQ(rows_.Event(1, 3).MediaState, kMediaMissing2);
  RunFor(20);  // within 20 ms the next row goes out
  EXPECT_EQ(Requests(), (std::vector<QByteArray>{abc, abc, def}));

  pending.Status = kMediaValid;
  validation_.ApplyIdStatus(pending, kClear);
  RunFor(20);  // nothing left: the cycle looks again every second
  EXPECT_EQ(validation_.ValidateIntervalMs(), 1000);
  EXPECT_FALSE(validation_.ValidateClearRunning());

  Row(9, QStringLiteral("GHI"));
  validation_.RestartValidateTimer();  // as the event dialog's OK does
  RunFor(20);
  EXPECT_EQ(Requests().size(), 4u);
}

}  // namespace
}  // namespace rundown
