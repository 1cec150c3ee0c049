#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_timers.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace mediadb {
namespace {

using testing_peers::VideoServerSim;

// The ID-list exchange as the console runs it, over loopback: channels 1 and 2 on one server
// (127.0.0.1), channel 3 on another (127.0.0.2), the catalogue wired to the link and its refresh
// timer ticking every 750 ms, all on a clock moved by hand in 1 ms steps.
class CatalogueExchangeOverLoopback : public ::testing::Test {
 protected:
  CatalogueExchangeOverLoopback()
      : clock_(std::chrono::system_clock::time_point(std::chrono::milliseconds(
            QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch()))),
        link_(settings_, clock_, transport_, bindings_, {}),
        handlers_(link_, views_),
        store_(clock_),
        categories_(store_),
        port_(link_),
        refresh_(store_, categories_, port_),
        timers_(clock_, [this] { refresh_.OnRefreshTimerTick(); }, {}) {}

  void SetUp() override {
    ASSERT_TRUE(first_.bound() && second_.bound());
    settings_.ZyrkUdpAddress = QStringLiteral("1");
    settings_.IsPal = true;
    settings_.UnicodeMode = false;
    for (int c = 1; c <= 3; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = c <= 2 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2");
      s.Port = QString::number(first_.port());
      s.ServerChannel = static_cast<std::int16_t>(c <= 2 ? c : 1);
      s.NicCard = 1;
    }
    QString error;
    ASSERT_TRUE(transport_.Bind(&error)) << error.toStdString();
    transport_.SetReceiver([this](const QHostAddress& a, quint16 p, const QByteArray& d) {
      link_.OnDatagram(a, p, d);
    });
    handlers_.Register();
    store_.Allocate(100);
    WireCatalogueToLink(link_, handlers_, {refresh_, store_, categories_, {}});
    link_.Start();
  }

  // The console's timers for `ms` milliseconds.
  void Run(int ms) {
    for (int t = 0; t < ms; ++t) {
      clock_.AdvanceMs(1);
      link_.Tick();
      timers_.Tick();
      link_.Pump();
      QCoreApplication::processEvents();
    }
  }

  // The list requests (C1 4C) a server received for a console channel.
  static int ListRequests(const VideoServerSim& server, int channel) {
    int n = 0;
    for (const auto& d : server.received()) {
      if (d.data.size() >= 7 && d.data[2] == channel && d.data.mid(5, 2) == "\xC1\x4C") ++n;
    }
    return n;
  }
  int QueuedListRequests(int channel) const {
    int n = 0;
    for (int k = 0; k < serverlink::ChannelCommandQueue::kSlots; ++k) {
      if (link_.Queue(channel).Slot(k).bytes.mid(5, 2) == "\xC1\x4C") ++n;
    }
    return n;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  VideoServerSim first_{QHostAddress(QStringLiteral("127.0.0.1"))};
  VideoServerSim second_{QHostAddress(QStringLiteral("127.0.0.2")), first_.port()};
  serverlink::UdpServerTransport transport_{std::array<QString, 5>{
      QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}};
  serverlink::WindowBindings bindings_;
  serverlink::ServerLink link_;
  serverlink::RecordingViews views_;
  serverlink::ReplyHandlers handlers_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  CatalogueLinkPort port_;
  CatalogueRefresh refresh_;
  CatalogueTimers timers_;
};

// The first server goes silent in the middle of a refresh walk: once its channel's watchdog has
// taken the current channel away, no list request goes to it any more; the exchange resumes on
// the next channel that answers.
TEST_F(CatalogueExchangeOverLoopback, TheExchangeFollowsTheCurrentChannel) {
  ASSERT_TRUE(first_.RunScript(
      QStringLiteral("clip NEWS0001 750\nclip NEWS0002 750\nadded NEWS0001 NEWS0002")));
  ASSERT_TRUE(second_.RunScript(QStringLiteral("clip SPORT001 750\nadded SPORT001")));
  // Channel 1, shown in a window and so polled, answers first and becomes current; the refresh
  // cycle starts.
  bindings_.ServerWindowChannel[1] = 1;
  link_.SendChannelCommand(1, QByteArray("\x61\x20\x0B", 3), 0);
  Run(20);
  ASSERT_EQ(link_.CurrentChannel(), 1);
  timers_.EnableRefreshTimer();

  // The walk of the added list (C1 4C 02, after the removal pass C1 4C 03) reaches its first
  // clip; then the server falls silent.
  bool mid_walk = false;
  for (int t = 0; t < 6000 && !mid_walk; t += 10) {
    Run(10);
    for (const auto& d : first_.received()) mid_walk = mid_walk || d.data.mid(5, 2) == "\xC8\x4A";
  }
  ASSERT_TRUE(mid_walk);
  ASSERT_TRUE(first_.RunScript(QStringLiteral("silent on")));
  Run(3500);
  EXPECT_EQ(link_.Link(1).Online, 0);
  EXPECT_EQ(link_.CurrentChannel(), 0);

  // No channel is current: ten ticks of the cycle ask nobody.
  first_.ClearReceived();
  Run(7500);
  EXPECT_EQ(ListRequests(first_, 1), 0);
  EXPECT_EQ(QueuedListRequests(1), 0);

  // Channel 3's server answers: the exchange goes on there.
  link_.SendChannelCommand(3, QByteArray("\x61\x20\x0B", 3), 0);
  Run(20);
  EXPECT_EQ(link_.CurrentChannel(), 3);
  Run(1600);
  EXPECT_GE(ListRequests(second_, 3), 2);
  EXPECT_EQ(ListRequests(first_, 1), 0);
}

}  // namespace
}  // namespace mediadb
