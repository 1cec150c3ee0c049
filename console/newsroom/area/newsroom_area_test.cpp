#include "console/newsroom/area/newsroom_area.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/foundation/activity_log.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_steps.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/newsroom_peers.h"

namespace newsroom {
namespace {

class NoMessages final : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString&, const QString&) override {}
};

// Keeps the playlist number of each File menu refresh in order, so a test sees both how many there
// were and for which window. The other commands do nothing.
class RecordingMainWindow final : public station::MainWindowControl {
 public:
  QObject* OpenWindow(const QString&, int) override { return nullptr; }
  void UpdateFileMenu(int playlist) override { file_menu_updates.push_back(playlist); }
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
  std::vector<int> file_menu_updates;
};

// Members are built in the order they are declared and destroyed in reverse. The area holds
// references to the others, so it has to stay last; the activity log and the registry likewise
// follow what they are built from.
class NewsroomAreaTest : public ::testing::Test {
 protected:
  NewsroomAreaTest()
      : root_(dir_.path()),
        activity_log_(root_, clock_),
        registry_(tables_, clock_),
        area_({rundowns_, settings_, users_, messages_, clock_, root_, activity_log_, registry_,
               tables_, &main_window_},
              {}) {
    // The aggregate above stops at the main window, so the long-ID query stays empty, which means
    // off.
    area_.Register();
  }
  station::StartupContext Context(const QString& card) {
    station::StartupContext c;
    // Only card 1 gets an address, which is why the tests ask for ListeningPort(1).
    c.card_addresses[1] = card;
    c.ports = station::PortPlan::FreePorts();
    return c;
  }

  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  foundation::ActivityLog activity_log_;
  station::ProgramTables tables_;
  station::AreaRegistry registry_;
  rundown::RundownStore rundowns_;
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  NoMessages messages_;
  RecordingMainWindow main_window_;
  NewsroomArea area_;
};

TEST_F(NewsroomAreaTest, StartUpListensAndExitChecksNameTheConnections) {
  station::StartupContext c = Context(QStringLiteral("127.0.0.1"));
  for (const QString& op :
       {station::op::kResetMosRegisterCountdown, station::op::kCreateINewsLineups,
        station::op::kListenINews, station::op::kCreateKtrxRundowns, station::op::kListenKtrx,
        station::op::kCreateMosRunningOrders}) {
    // An ASSERT, because the rest of the test needs the listeners; the steps with empty operations
    // must report success too.
    ASSERT_TRUE(registry_.RunStartupOperation(op, c)) << op.toStdString();
  }
  EXPECT_FALSE(c.network_problem);
  const quint16 port = area_.links().INewsSide().Sockets().ListeningPort(1);
  ASSERT_NE(port, 0);
  EXPECT_NE(area_.links().KtrxSide().Sockets().ListeningPort(1), 0);

  testing_peers::NewsroomClient client;
  ASSERT_TRUE(client.Connect(port));
  client.Send(testing_peers::INewsClientFrame(
      'B', "", "", "",
      testing_peers::LinkText("a", false) + testing_peers::LinkText("Noon", false)));
  // A reply is a bare 16-byte header, sent after the frame has been handled, so the lineup is in
  // the store once it has arrived.
  ASSERT_TRUE(client.WaitForBytes(16));
  EXPECT_EQ(registry_.newsroom_exit_checks().inews_lineup_names(), QStringList{"Noon"});
  // The client connected to the iNews port only, so the other link has no name to give.
  EXPECT_TRUE(registry_.newsroom_exit_checks().ktrx_rundown_names().isEmpty());
  // An 'H' frame refreshes the File menu for the active window.
  tables_.ActivePlaylist = 3;
  client.Send(testing_peers::INewsClientFrame('H', "", "", ""));
  ASSERT_TRUE(client.WaitForBytes(32));
  // Exactly one refresh: the earlier 'B' frame replaced the lineup without signalling a name
  // change. The signal goes out before the reply, so the entry is there once the reply is.
  EXPECT_EQ(main_window_.file_menu_updates, std::vector<int>{3});
  registry_.newsroom_exit_checks().send_inews_close_notices();
  EXPECT_TRUE(client.WaitForBytes(17));

  // Fills the playlist's binding by hand with values that differ from the unbound state, so the
  // checks below show that the hook cleared them.
  area_.links().State().Playlist(2).NewsLinkFile = QStringLiteral("/x/y.txt");
  area_.links().State().Playlist(2).FileTime = {1, 2};
  area_.links().State().Playlist(2).NewsLinkConnection = 5;
  registry_.hooks.reset_news_link(2);
  EXPECT_EQ(area_.links().State().NewsLinkConnection(2), 0);
  EXPECT_TRUE(area_.links().State().Playlist(2).NewsLinkFile.isEmpty());
  EXPECT_EQ(area_.links().State().Playlist(2).FileTime, NewsLinkFileTime{});
}

TEST_F(NewsroomAreaTest, AListenerThatFailsReportsTheNetworkProblem) {
  station::StartupContext c = Context(QStringLiteral("192.0.2.1"));  // not this machine's
  registry_.RunStartupOperation(station::op::kListenINews, c);
  EXPECT_TRUE(c.network_problem);

  // The same unusable address, but the operation returns before it sets a port or listens, so the
  // flag stays false and the port stays 0.
  station::StartupContext multiple = Context(QStringLiteral("192.0.2.1"));
  multiple.allow_multiple_apps = true;
  registry_.RunStartupOperation(station::op::kListenKtrx, multiple);
  EXPECT_FALSE(multiple.network_problem);
  EXPECT_EQ(area_.links().KtrxSide().Sockets().ListeningPort(1), 0);
}

}  // namespace
}  // namespace newsroom
