#include "console/mainwindow/ui/main_window.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

TEST(MainWindowTest, IsAnMdiFrameCaptionedVortanStation) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Vortan Station");
  ASSERT_NE(window.mdi_area(), nullptr);
  QMdiSubWindow* child = window.mdi_area()->addSubWindow(new QWidget);
  child->show();
  EXPECT_EQ(window.mdi_area()->subWindowList().size(), 1);
}
