// The foundation registered with a composed console: the shared station fixture, with the main
// window's side recorded.

#include "console/app/wiring/ui/foundation_station.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/privilege.h"
#include "console/foundation/startup_splash.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/ui/general_settings_dialog.h"
#include "testing/station/station_fixture.h"

namespace foundation {
namespace {

namespace form = station::form;

class FoundationStationTest : public ::testing::Test, public testing_peers::StationFixture {
 protected:
  FoundationStationTest() {
    AddAdministratorAndOperator(false);
    registry_.hooks.end_catalogue_first_load = [this] { ++first_load_ends_; };
    registry_.hooks.mark_id_missing = [this](const QString& id) { missing_ << id; };
    wiring_ = RegisterWithStation(parts_);
  }

  int first_load_ends_ = 0;
  QStringList missing_;
  FoundationWiring wiring_;
};

TEST_F(FoundationStationTest, TheSplashRunsFromItsStartupStepThroughTheStationsHooks) {
  for (const QString& name :
       {form::kAbout, form::kAbout2, form::kSetGen, form::kHdSpace, form::kShortcutHelp}) {
    EXPECT_TRUE(registry_.HasOpener(name)) << name.toStdString();
  }
  ASSERT_NE(registry_.Timer(QStringLiteral("timeValidate")), nullptr);

  station::StartupContext context;
  ASSERT_TRUE(registry_.RunStartupOperation(station::op::kShowSplash, context));
  EXPECT_TRUE(bindings_.StartupWindowOpen);
  registry_.hooks.catalogue_startup_progress(5);
  wiring_.view_sink->SetStartupProgress(40, 0);
  registry_.hooks.catalogue_startup_progress(7);
  EXPECT_EQ(wiring_.splash->ProgressMaximum(), 40);
  EXPECT_EQ(wiring_.splash->ProgressValue(), 7);
  registry_.hooks.catalogue_file_progress(1000);  // the transferred file's loader
  EXPECT_EQ(wiring_.splash->CountText(), QStringLiteral("1000"));
  registry_.hooks.catalogue_file_progress_done();
  EXPECT_EQ(wiring_.splash->ProgressValue(), 40);

  clock_.AdvanceMs(2500);
  wiring_.splash->Tick();
  EXPECT_EQ(ui_.opened, QStringList{form::kLogin});
  clock_.AdvanceMs(500);
  wiring_.splash->Tick();
  EXPECT_FALSE(bindings_.StartupWindowOpen);
  EXPECT_EQ(first_load_ends_, 1);
}

TEST_F(FoundationStationTest, TheGeneralSettingsOpenerAsksThePrivilegeGate) {
  users_.logged_in_user = 2;
  EXPECT_EQ(registry_.Open(form::kSetGen).window, nullptr);
  EXPECT_EQ(ui_.messages, QStringList{"Warning! | " + kNoPrivilegeText});
  users_.logged_in_user = 1;
  QPointer<QObject> dialog = registry_.Open(form::kSetGen).window;
  ASSERT_FALSE(dialog.isNull());
  EXPECT_NE(qobject_cast<GeneralSettingsDialog*>(dialog.data()), nullptr);
  delete dialog;
}

TEST_F(FoundationStationTest, RemainingSpaceReachesTheOpenViewAndDeletedClipsAreMarked) {
  settings_.ServerChannelSettings[1].Label = QStringLiteral("Server 1");
  QPointer<QObject> window = registry_.Open(form::kHdSpace).window;
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(bindings_.HdSpaceWindowOpen);
  EXPECT_EQ(bindings_.HdSpaceChannel, 1);
  wiring_.view_sink->SetRemainingSpace(QStringLiteral("01:00:00;00"));
  EXPECT_EQ(window->findChild<QLabel*>("lblSPACE")->text(), QStringLiteral("01:00:00;00"));
  delete window;
  EXPECT_FALSE(bindings_.HdSpaceWindowOpen);

  rundown::RundownEvent& row = rundowns_.Event(2, 4);
  row = rundown::NewRundownEvent(QDate(2026, 12, 16));
  row.MediaState = rundown::kMediaValid;
  row.ServerId = QStringLiteral("GONE") + QString(4, QChar(u'\0'));
  registry_.hooks.mark_id_missing(QStringLiteral("GONE"));
  EXPECT_EQ(row.MediaState, rundown::kMediaMissing2);
  EXPECT_EQ((*wiring_.list_redraw_flags)[2], rundown::kSet);
  EXPECT_EQ(missing_, QStringList{"GONE"});  // the hook registered before still runs
}

}  // namespace
}  // namespace foundation
