// The package builder's replay banks tab inside the composed console: it shows the replay
// module's banks of this console or a peer, and its Connect resets the link to a peer console
// listening on the loopback, which the link then reaches again.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/package_replay_station.h"
#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/replay_module.h"
#include "console/replay/ui/replay_bank_grids_widget.h"
#include "console/serverlink/channel_commands.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

// Runs a whole console offscreen against a simulated video server, with a local TCP listener
// standing in for the replay peer. SetUp starts the listener and writes the settings before it
// builds the console, because the console needs both the port and the file. The tests name banks
// directly in the replay module, open the tab through OpenTab, then click its controls and compare
// the grids, the module's banks and the count of accepted connections.
class PackageReplayTabConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    // Port 0 lets the system pick a free port, so the listener must be up before serverPort() is
    // read for the console's options.
    ASSERT_TRUE(peer_.listen(QHostAddress::LocalHost, 0));
    connect_count_ = 0;
    QObject::connect(&peer_, &QTcpServer::newConnection, [this] {
      // One signal can stand for several waiting connections, hence the loop. The count never
      // falls on a disconnect, so a reconnect shows only as a rise over an earlier value.
      while (QTcpSocket* s = peer_.nextPendingConnection()) {
        ++connect_count_;
        s->setParent(&peer_);
      }
    });
    QFile ini(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 4) +
              "[Replay_Settings]\r\nRemote_IP_2=127.0.0.1\r\nRemote_Names_2=Truck\r\n");
    // Closing writes out the buffered text, so the settings are complete on disk before the
    // console is built on this directory.
    ini.close();
    StationOptions options = OffscreenConsoleOptions(dir_.path(), clock_);
    // The settings text gives peer 2 an address but no port; the listener's port is passed here.
    options.ports.replay_peer = peer_.serverPort();
    console_ = std::make_unique<Console>(options);
    // A fatal assertion inside a helper leaves only that helper; the wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(StartOnTheManualClock(
        *console_, clock_, {&sim_}, {1, QStringLiteral("Op"), QStringLiteral("pw"), 1}));
  }

  StationParts& parts() { return console_->station().parts(); }
  replay::ReplayModule& module() { return *replay::RegisterWithStation(parts(), {}).module; }

  // Returns null when the window is not found or is still starting after 3 seconds, so callers
  // must check the result before using the tab.
  playout::PackageReplayTabUi* OpenTab() {
    console_->main_window().ClickToolbar(16);
    window_ = playout::FindPackageBuilderWindow(parts());
    if (window_ == nullptr) return nullptr;
    if (!QTest::qWaitFor([this] { return !window_->starting(); }, 3000)) return nullptr;
    commands_ = std::make_unique<serverlink::ChannelCommands>(parts().link, parts().reply_handlers,
                                                              audio_counts_);
    // The members are filled by position, so this list must keep the order of the struct's fields.
    // It dereferences commands_, which therefore has to be made first.
    services_ = std::make_unique<playout::PackageWindowServices>(
        playout::PackageWindowServices{*playout::FindPackageBuilder(parts()),
                                       parts().settings,
                                       parts().clock,
                                       parts().bindings,
                                       parts().tables.PackageBuilderOpen,
                                       parts().catalogue,
                                       *console_->catalogue().views,
                                       parts().link,
                                       *commands_,
                                       parts().tables,
                                       parts().dialogs,
                                       {}});
    // The window's station may have built the tab already.
    if (auto* built = window_->findChild<playout::PackageReplayTabUi*>()) return built;
    return playout::AttachPackageReplayTab(parts(), *window_, *services_, nullptr);
  }

  testing_peers::VideoServerSim sim_;
  QTcpServer peer_;
  int connect_count_ = 0;
  QTemporaryDir dir_;
  // Declared ahead of console_, which is given this clock, so that it is destroyed after the
  // console.
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  std::unique_ptr<Console> console_;
  HeldWindow<playout::PackageBuilderWindow> window_;
  serverlink::AudioChannelCounts audio_counts_{};
  // Built from the station's link and reply handlers; standing after console_, it is destroyed
  // before them.
  std::unique_ptr<serverlink::ChannelCommands> commands_;
  std::unique_ptr<playout::PackageWindowServices> services_;
};

TEST_F(PackageReplayTabConsoleTest, PeerBanksShowAndConnectResetsTheLinkToThePeer) {
  // The start-up connects the configured peer.
  ASSERT_TRUE(QTest::qWaitFor([this] { return connect_count_ >= 1; }, 10000));
  replay::ReplayBanks& banks = module().banks();
  // The first index is the source, 0 for this console and 2 for the peer; the second is the bank.
  // Bank 3 is expected in grid row 2 and bank 5 in row 4, one less each time.
  banks.Bank(0, 3).Name = QStringLiteral("Local bank");
  banks.Bank(2, 5).Name = QStringLiteral("Peer bank");

  playout::PackageReplayTabUi* tab = OpenTab();
  ASSERT_NE(tab, nullptr);
  // A control on a hidden page is never visible, so the page must be in front for the visibility
  // checks on the Connect button to mean anything.
  window_->tabBottom->setCurrentIndex(1);
  EXPECT_FALSE(tab->cmdConnect->isVisible());
  EXPECT_EQ(tab->gridBank->item(2, 1)->text(), QStringLiteral("Local bank"));

  QTest::mouseClick(tab->imgPlButChange[2], Qt::LeftButton);
  EXPECT_TRUE(tab->cmdConnect->isVisible());
  EXPECT_EQ(tab->imgPlButChange[2]->property("picture").toInt(), 40);
  EXPECT_EQ(tab->imgPlButChange[0]->property("picture").toInt(), 74);
  EXPECT_EQ(tab->gridBank->item(4, 1)->text(), QStringLiteral("Peer bank"));

  // The start-up connection is already counted: if this is 1, only a second accepted socket passes
  // the wait below.
  const int before = connect_count_;
  QTest::mouseClick(tab->cmdConnect, Qt::LeftButton);
  // The click has already returned here, so the question must open without blocking its caller.
  // Its text joins the name and address set for peer 2.
  HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Connect / Reconnect ?"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Are you sure you would like to connect / reconnect to "
                                        "Vortan Truck at IP address 127.0.0.1?"));
  Press(box, QMessageBox::Yes);
  // The peer's copy is emptied at once, and the link reaches the peer again.
  EXPECT_TRUE(banks.Bank(2, 5).Name.isEmpty());
  EXPECT_TRUE(tab->gridBank->item(4, 1)->text().isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return connect_count_ > before; }, 10000));
  // The reset must empty the peer's banks only; source 0 keeps its names.
  EXPECT_EQ(banks.Bank(0, 3).Name, QStringLiteral("Local bank"));

  // What is typed into the sub-clip boxes is text: it holds the focus there for a while.
  QLineEdit* sub_id = tab->grids->sub_id();
  // A widget has keyboard focus only while its window is active, so activation comes before
  // setFocus and the typed keys.
  console_->main_window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&console_->main_window()));
  sub_id->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sub_id->hasFocus(); }, 2000));
  QTest::keyClicks(sub_id, QStringLiteral("AB"));
  EXPECT_EQ(sub_id->text(), QStringLiteral("AB"));
  EXPECT_TRUE(tab->tab().typing());
  EXPECT_EQ(playout::FindPackageBuilder(parts())->focus_area(), 4);

  // Peer 3 has no address: the configuration error, and nothing changes.
  QTest::mouseClick(tab->imgPlButChange[3], Qt::LeftButton);
  QTest::mouseClick(tab->cmdConnect, Qt::LeftButton);
  Press(WaitForBox(QStringLiteral("Error.  IP address not valid!")), QMessageBox::Ok);

  // The tab can go before its window; the peers stop refreshing its grids, and the window then
  // closes cleanly.
  QPointer<QTableWidget> grid(tab->gridBank);
  // Taken while the tab still exists: deleting it must remove exactly one view, and the grid with
  // it.
  const std::size_t views = module().peers().views().size();
  delete tab;
  EXPECT_TRUE(grid.isNull());
  EXPECT_EQ(module().peers().views().size(), views - 1);
  // Attaches a second tab to the same window, so that closing the window has a tab to tear down;
  // the count must then again be one below the first.
  ASSERT_NE(playout::AttachPackageReplayTab(parts(), *window_, *services_, nullptr), nullptr);
  QPointer<playout::PackageBuilderWindow> alive(window_);
  qobject_cast<QWidget*>(window_->parent())->close();
  // The window is not deleted within close() itself, so the test lets events run until the guarded
  // pointer clears.
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_EQ(module().peers().views().size(), views - 1);
}

// Each source's grids come back as the operator left them: the bank grid's top row, row and
// column, and those of the clip grid in that bank.
TEST_F(PackageReplayTabConsoleTest, EachSourcesGridsComeBackAsTheyWereLeft) {
  playout::PackageReplayTabUi* tab = OpenTab();
  ASSERT_NE(tab, nullptr);
  window_->tabBottom->setCurrentIndex(1);
  // Each triple is top row, row and column, first for the bank grid, then for the clip grid.
  // Source 0 is left at top row 30, row 32, column 1 and source 2 at 60, 61, 1; the positions
  // differ so that a mix-up between sources would show.
  ExpectGridsComeBack(tab->gridBank, tab->gridItem,
                      [&](int source) {
                        QTest::mouseClick(tab->imgPlButChange[static_cast<std::size_t>(source)],
                                          Qt::LeftButton);
                      },
                      {{0, {30, 32, 1}, {20, 21, 2}}, {2, {60, 61, 1}, {40, 42, 3}}});
}

}  // namespace
}  // namespace station
