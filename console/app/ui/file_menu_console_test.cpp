// The File menu's entries for other windows' data through the composed console: which entries
// the active window shows, the newsroom entry of the playlist's system inside "Open News Link",
// and the shot box's entries, disabled until its area hands in its list files.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/grid_area.h"
#include "console/foundation/settings_store.h"
#include "platform/clock.h"

namespace station {
namespace {

class FileMenuConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.SetWallClock(std::chrono::system_clock::now());
    // No network card to listen on, so the start-up finds no network problem.
    QFile ini(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
    ini.close();
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(StartAsOperator(*console_,
                                            {2, QStringLiteral("Olga"), QStringLiteral("pw"), 1},
                                            {}, OnTheManualClock(clock_)));
  }
  QAction* Entry(const QString& name, int index = -1) {
    QAction* action = console_->main_window().Action(name, index);
    EXPECT_NE(action, nullptr) << name.toStdString();
    return action;
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  std::unique_ptr<Console> console_;
};

TEST_F(FileMenuConsoleTest, EntriesFollowTheActiveWindowAndTheirSidesRegistration) {
  mainwindow::MainWindow& w = console_->main_window();
  // Newsroom entries sit in the submenu; the user-field lists are always there.
  QMenu* news = w.Menu(QStringLiteral("menuFileNewsLink"));
  ASSERT_NE(news, nullptr);
  EXPECT_TRUE(news->actions().contains(Entry("menuFileNewsLinkExcelFile")));
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(Entry("menuFileUDFItem", n)->isEnabled());
  EXPECT_TRUE(Entry("menuFileUDF")->isVisible());

  // A rundown window of an Excel CSV playlist is active: its entry alone shows.
  console_->station().settings().PlaylistSettings[3].NewsSystem = 10;
  w.UpdateFileMenu(3);
  EXPECT_TRUE(Entry("menuFileOpen")->isVisible());
  EXPECT_TRUE(Entry("menuFileNewsLinkExcelFile")->isVisible());
  EXPECT_TRUE(Entry("menuFileNewsLinkExcelFile")->isEnabled());
  EXPECT_FALSE(Entry("menuFileNewsLinkTextFile")->isVisible());
  EXPECT_FALSE(Entry("menuFileShotboxOpen")->isVisible());

  // The shot box is the active window: its entries show, enabled since the composed console
  // joined them to the shot box's list files.
  rundown::grid::GridArea* grid = rundown::grid::FindGridArea(console_->station().parts());
  ASSERT_NE(grid, nullptr);
  grid->UpdateFileMenu(0, /*shot_box_active=*/true, /*replay_active=*/false);
  EXPECT_FALSE(Entry("menuFileOpen")->isVisible());
  EXPECT_TRUE(Entry("menuFileShotboxOpen")->isVisible());
  EXPECT_FALSE(Entry("menuFileEVSOpen")->isVisible());
  for (const char* name : {"menuFileShotboxOpen", "menuFileShotboxNew", "menuFileShotboxSave"}) {
    EXPECT_TRUE(Entry(QLatin1String(name))->isEnabled()) << name;
  }
}

// The shot box's list entries report a file that cannot be read or written in the failure box
// with the failure's number, as the playlist entries do.
TEST_F(FileMenuConsoleTest, ShotBoxListFailuresShowTheirNumber) {
  mainwindow::MainWindow& w = console_->main_window();
  rundown::grid::GridArea* grid = rundown::grid::FindGridArea(console_->station().parts());
  ASSERT_NE(grid, nullptr);
  grid->UpdateFileMenu(0, /*shot_box_active=*/true, /*replay_active=*/false);
  struct Case {
    const char* entry;
    QString path;
    const char* number;
  };
  const Case cases[] = {
      // Chosen in the dialog, gone by the time it is read.
      {"menuFileShotboxOpen", dir_.filePath(QStringLiteral("GONE.PLF")), "( 53 )"},
      {"menuFileShotboxSave", dir_.filePath(QStringLiteral("NO/SUCH/LIST.PLF")), "( 76 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    QFile(c.path).remove();
    Entry(QLatin1String(c.entry))->trigger();
    HeldWindow<QFileDialog> dialog;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = FindVisible<QFileDialog>(&w)) != nullptr; }));
    // The dialog's answer: a dialog that checks for the file cannot be made to offer a missing
    // one, so its answer is given as it would arrive.
    emit dialog->fileSelected(c.path);
    dialog->close();
    HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Error"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().endsWith(QLatin1String(c.number))) << box->text().toStdString();
    Press(box, QMessageBox::Ok);
  }
}

}  // namespace
}  // namespace station
