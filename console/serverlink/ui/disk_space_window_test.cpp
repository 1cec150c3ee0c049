// The disk-space view of the foundation's windows against the simulated video server: the
// window fed by the server link's replies over loopback.

#include "console/foundation/ui/disk_space_window.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

#include "console/foundation/settings_store.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/video_server_sim.h"

namespace foundation {
namespace {

using testing_peers::WaitUntil;

// What the console's view sink does for this view.
class SpaceSink : public serverlink::ChannelViewSink {
 public:
  explicit SpaceSink(DiskSpaceView& view) : view_(view) {}
  void SetRemainingSpace(const QString& text) override { view_.ShowRemainingSpace(text); }

 private:
  DiskSpaceView& view_;
};

class DiskSpaceOverLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    for (int c : {1, 2}) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.Label = QStringLiteral("Server %1").arg(c);
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
    }
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    handlers_.Register();
    link_.Start();
  }

  DiskSpaceView::Hooks Hooks() {
    DiskSpaceView::Hooks hooks;
    hooks.request_remaining_time = [this](int channel) {
      link_.SendChannelCommand(channel, QByteArray("\xC1\xC7\x05", 3), 0);
    };
    hooks.channel_label = [this](int channel) {
      return settings_.ServerChannelSettings[static_cast<size_t>(channel)].Label;
    };
    hooks.showing = [this](bool open, int channel) {
      bindings_.HdSpaceWindowOpen = open;
      bindings_.HdSpaceChannel = static_cast<std::int16_t>(channel);
    };
    return hooks;
  }

  // The C1 C7 05 requests the server got, by its channel byte.
  std::vector<int> Requests() const {
    std::vector<int> channels;
    for (const auto& d : sim_.received()) {
      if (d.data.mid(5) == QByteArray("\xC1\xC7\x05", 3)) channels.push_back(d.data[4] + 1);
    }
    return channels;
  }
  // Nothing waits for an answer or in a queue (serverlink::LinkSettled).
  bool Idle() const { return serverlink::LinkSettled(link_); }
  // Runs the link (without moving time) until the condition holds.
  bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
      link_.Pump();
      return done();
    });
  }

  SettingsStore settings_;
  platform::ManualClock clock_{std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))};
  serverlink::UdpServerTransport transport_{
      {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  serverlink::WindowBindings bindings_;
  testing_peers::VideoServerSim sim_;
  serverlink::ServerLink link_{settings_, clock_, transport_, bindings_};
  DiskSpaceView view_{clock_, Hooks()};
  SpaceSink sink_{view_};
  serverlink::ReplyHandlers handlers_{link_, sink_};
};

TEST_F(DiskSpaceOverLoopback, ShowsTheChosenChannelsAnswerAndAsksEveryThreeSeconds) {
  std::vector<int> keys;
  QPointer<DiskSpaceWindow> window = new DiskSpaceWindow(
      view_, clock_, false, [&](int key, Qt::KeyboardModifiers, bool text_entry) {
        EXPECT_FALSE(text_entry);
        keys.push_back(key);
      });
  window->show();
  auto* space = window->findChild<QLabel*>("lblSPACE");
  auto* channel = window->findChild<QLabel*>("lblZyrk");
  EXPECT_EQ(window->findChild<QLabel*>("lblFORM")->text(), QStringLiteral("Remaining Space"));
  EXPECT_EQ(channel->text(), QStringLiteral("Server 1"));
  EXPECT_TRUE(bindings_.HdSpaceWindowOpen);
  // Asked at once; the server's answer (12 hours) reaches the label.
  ASSERT_TRUE(PumpUntil([&] { return space->text() == QStringLiteral("12:00:00;00"); }));
  EXPECT_EQ(Requests(), std::vector<int>{1});

  // Another channel: the label empties at once. The answer of channel 1 that arrives meanwhile
  // changes only channel 1's remaining time.
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));  // so the next command is the request
  sim_.RunScript(QStringLiteral("drop 1"));
  window->findChild<QSpinBox*>("UpDownZyrk")->setValue(2);
  EXPECT_EQ(space->text(), QString());
  EXPECT_EQ(channel->text(), QStringLiteral("Server 2"));
  ASSERT_TRUE(PumpUntil([&] { return Requests().size() == 2; }));
  EXPECT_EQ(Requests().back(), 2);
  clock_.AdvanceMs(100);
  link_.Tick();  // channel 2's request goes again after its lost answer
  link_.SendChannelCommand(1, QByteArray("\xC1\xC7\x05", 3), 0);
  ASSERT_TRUE(PumpUntil([&] { return space->text() == QStringLiteral("12:00:00;00"); }));
  EXPECT_EQ(handlers_.RemainingSpaceText(1), QStringLiteral("12:00:00;00"));

  // Every 3 s after the change.
  ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
  const std::size_t asked = Requests().size();
  clock_.AdvanceMs(2899);
  view_.Tick();
  clock_.AdvanceMs(1);
  view_.Tick();
  ASSERT_TRUE(PumpUntil([&] { return Requests().size() == asked + 1; }));
  EXPECT_EQ(Requests().back(), 2);

  QTest::keyClick(window.data(), Qt::Key_A);
  EXPECT_EQ(keys, std::vector<int>{Qt::Key_A});

  // Closed: no more requests, answers no longer reach it; reopened on the last channel.
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
  EXPECT_FALSE(bindings_.HdSpaceWindowOpen);
  clock_.AdvanceMs(10000);
  view_.Tick();
  EXPECT_EQ(view_.NextDueMs(), -1);
  window = new DiskSpaceWindow(view_, clock_, true, {});
  EXPECT_EQ(window->findChild<QSpinBox*>("UpDownZyrk")->value(), 2);
  EXPECT_EQ(window->findChild<QLabel*>("lblSPACE")->text(), QString());
  EXPECT_TRUE(window->findChild<QLabel*>("imgLOGO2")->isVisibleTo(window));
  EXPECT_FALSE(window->findChild<QLabel*>("imgLOGO1")->isVisibleTo(window));
  delete window;
}

}  // namespace
}  // namespace foundation
