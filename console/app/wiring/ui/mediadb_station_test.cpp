// The catalogue's windows and timers as the station composes them, over loopback to the
// simulated video server.

#include "console/mediadb/ui/mediadb_station.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "console/app/wiring/composed_flows_test_support.h"
#include "console/foundation/station/startup_steps.h"
#include "console/mediadb/catalogue_timers.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/mediadb/ui/load_id_dialog.h"
#include "console/mediadb/user_field_lists.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/station_wiring.h"

namespace mediadb {
namespace {

// Fixture that adds the server link area and the catalogue to the composed console, so the tests
// can drive them through the registry and compare the commands the simulated server received.
class MediadbStationTest : public serverlink::ComposedFlowsTest {
 protected:
  void SetUp() override {
    serverlink::ComposedFlowsTest::SetUp();
    // The link area comes first because the catalogue's registration takes it as an argument.
    link_area_ = serverlink::RegisterWithStation(parts_, ui_, redraw_);
    mediadb_ = RegisterWithStation(parts_, parts_, link_area_, wiring_.flows);
    users_.slot[1].name = QStringLiteral("ANNA");
    users_.slot[1].privilege = 1;
    users_.logged_in_user = 1;
  }
  // Runs a start-up operation by name with a fresh context and fails the test if the registry
  // reports that it did not run.
  void RunStartup(const QString& name) {
    station::StartupContext context;
    ASSERT_TRUE(registry_.RunStartupOperation(name, context)) << name.toStdString();
  }

  serverlink::ServerLinkAreaWiring link_area_;
  MediadbWiring mediadb_;
};

// Follows the start-up operations in turn: the lists are created and loaded, then the browser is
// made, and last the load dialog is used up to the command it sends.
TEST_F(MediadbStationTest, RegistersTheBrowserTheDialogsAndTheUserFieldLists) {
  QFile list(dir_.filePath(QStringLiteral("UF2.TXT")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("NORTH\nSOUTH\n");
  list.close();
  // The title file has to be set before the load operation below, which is expected to offer its
  // two lines as the values of field 2.
  settings_.UserFieldTitleFiles[2] = list.fileName();
  RunStartup(station::op::kCreateIdDialogLists);
  RunStartup(station::op::kLoadUserFieldLists);
  EXPECT_EQ(mediadb_.user_fields->OfferedValues(2),
            (QStringList{QStringLiteral("NORTH"), QStringLiteral("SOUTH")}));

  RunStartup(station::op::kLoadCatalogueBrowser);
  EXPECT_TRUE(registry_.HasOpener(station::form::kCatalogue));
  EXPECT_TRUE(registry_.HasOpener(station::form::kSetFilter));
  auto* browser =
      qobject_cast<CatalogueBrowserWindow*>(registry_.Open(station::form::kCatalogue).window);
  ASSERT_NE(browser, nullptr);
  EXPECT_FALSE(browser->isVisible());  // made at start-up, not shown

  // The soft keys' and shortcut keys' openers now open the dialogs.
  ASSERT_NE(link_area_.openers, nullptr);
  ASSERT_TRUE(link_area_.openers->load_id);
  link_area_.openers->load_id(2);
  LoadIdDialog* load = nullptr;
  // The opener hands back no window, so the dialog is searched for among the application's
  // top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<LoadIdDialog*>(w)) load = dialog;
  }
  ASSERT_NE(load, nullptr);
  load->txtID->setText(QStringLiteral("NEWS1"));
  load->Ok();
  Flush();
  // The five characters of NEWS1 are padded with three zero bytes to eight. The explicit length
  // keeps those zeros, which a plain C string would end at.
  EXPECT_EQ(
      Received(),
      (std::vector<std::string>{serverlink::Command(2, 5, "A8 18", QByteArray("NEWS1\0\0\0", 8))}));
  load->close();
}

// Drives both catalogue timers by moving the test clock and calling Tick by hand, so the due times
// are exact.
TEST_F(MediadbStationTest, TimersRunTheRefreshCycleAndTheViewUpdate) {
  RunStartup(station::op::kLoadCatalogueBrowser);
  int refreshed = 0;
  mediadb_.views->seams().refresh_grid[3] = [&](bool) { ++refreshed; };
  tables_.PackageBuilderOpen = -1;

  registry_.StartTimer(QStringLiteral("timeSB"));
  // The short wait lets the event loop run before the timer's state is checked.
  QTest::qWait(5);
  EXPECT_TRUE(mediadb_.timers->refresh_timer_enabled());
  EXPECT_TRUE(registry_.Timer(QStringLiteral("timeSB"))->isActive());
  // At 2990 ms nothing may be sent yet; the further 10 ms make 3000, when the first request is
  // expected.
  clock_.AdvanceMs(2990);
  mediadb_.timers->Tick();
  EXPECT_TRUE(Received().empty());
  clock_.AdvanceMs(10);
  mediadb_.timers->Tick();
  Flush();
  // Short IDs: the first pass asks for the IDs deleted since the last check.
  EXPECT_EQ(Received(), (std::vector<std::string>{serverlink::Command(1, 3, "C1 4C 03")}));

  registry_.StartTimer(QStringLiteral("timeArkUpdate"));
  QTest::qWait(5);
  EXPECT_TRUE(mediadb_.timers->view_update_running());
  clock_.AdvanceMs(2000);
  mediadb_.timers->Tick();
  EXPECT_EQ(refreshed, 1);
  // The registry's hook must reach the same views as the timer, so the counter goes from 1 to 2.
  registry_.hooks.refresh_catalogue_views();
  EXPECT_EQ(refreshed, 2);
}

}  // namespace
}  // namespace mediadb
