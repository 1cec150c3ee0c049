// The windows the toolbar opens, as the operator sees them inside the main window.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>

#include "console/app/ui/console_tour_test_support.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/ui/twips.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/mediadb/ui/catalogue_browser_window.h"

namespace station {
namespace {

QWidget* Frame(QWidget* window) {
  return window != nullptr ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

TEST(ToolbarWindowsTest, ServerRundownAndBrowserOpenAtTheirSizeWithTheirContents) {
  QTemporaryDir dir;
  ConsoleOnSimulator on_sim(dir.path(), station::PortPlan::FreePorts());
  ASSERT_TRUE(on_sim.StartAndLogIn()) << on_sim.error().toStdString();
  mainwindow::MainWindow& w = on_sim.main_window();
  station::AreaRegistry& registry = on_sim.registry();
  w.ClickToolbar(1);   // SRV
  w.ClickToolbar(11);  // PL1
  w.ClickToolbar(7);   // ARK
  QApplication::processEvents();

  const HeldWindow<QWidget> server =
      qobject_cast<QWidget*>(registry.Instance(station::form::kServer, 1));
  const HeldWindow<QWidget> rundown =
      qobject_cast<QWidget*>(registry.Instance(station::form::kRundown, 1));
  const HeldWindow<mediadb::CatalogueBrowserWindow> browser =
      qobject_cast<mediadb::CatalogueBrowserWindow*>(
          registry.Instance(station::form::kCatalogue, 1));
  for (QWidget* window : {server.get(), rundown.get(), static_cast<QWidget*>(browser)}) {
    ASSERT_NE(window, nullptr);
    ASSERT_NE(Frame(window), nullptr) << window->objectName().toStdString();
    EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
    // Never a bare title bar.
    EXPECT_GT(Frame(window)->height(), 150) << window->objectName().toStdString();
    EXPECT_GT(Frame(window)->width(), 250) << window->objectName().toStdString();
  }
  // The rundown window's frame takes its form's outer size and place.
  EXPECT_NEAR(Frame(rundown)->width(), Twips(17100), 2);
  EXPECT_NEAR(Frame(rundown)->height(), Twips(10960), 2);
  EXPECT_NEAR(Frame(rundown)->x(), Twips(100), 2);
  // The frameless browser: its client size, the tree, grid, scroll bar and status strip shown,
  // the grid right of the tree.
  EXPECT_NEAR(browser->width(), Twips(mediadb::kBrowserClientWidth), 2);
  EXPECT_NEAR(browser->height(), Twips(mediadb::kBrowserClientHeight), 2);
  auto check_browser_laid_out = [&](const char* how) {
    for (QWidget* part :
         {static_cast<QWidget*>(browser->picFORM), static_cast<QWidget*>(browser->treeView),
          static_cast<QWidget*>(browser->gridSB), static_cast<QWidget*>(browser->VScroll),
          browser->statBar}) {
      EXPECT_TRUE(part->isVisible()) << how << ": " << part->objectName().toStdString();
      EXPECT_TRUE(browser->rect().contains(part->geometry())) << how;
    }
    EXPECT_GT(browser->gridSB->x(), browser->treeView->x() + browser->treeView->width() - 1) << how;
    EXPECT_GT(browser->gridSB->width(), 0) << how;
  };
  check_browser_laid_out("normal");
  // Each frame in view inside the main window's area.
  for (QWidget* window : {server.get(), rundown.get(), static_cast<QWidget*>(browser)}) {
    EXPECT_TRUE(w.mdi_area()->viewport()->rect().contains(Frame(window)->geometry()))
        << window->objectName().toStdString();
  }

  // Closed from its title strip and opened again: shown again, whole.
  browser->CloseBrowser();
  EXPECT_FALSE(browser->isVisible());
  w.ClickToolbar(7);
  QApplication::processEvents();
  EXPECT_TRUE(browser->isVisible());
  check_browser_laid_out("reopened");

  // Maximised by the operator: laid out over whatever size it is shown at.
  Frame(browser)->showMaximized();
  QApplication::processEvents();
  check_browser_laid_out("maximised");
}

}  // namespace
}  // namespace station
