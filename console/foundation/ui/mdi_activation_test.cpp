#include "console/foundation/ui/mdi_activation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QWidget>

namespace foundation {
namespace {

// The watched window hears its deactivation at once and its activation only from the event
// loop, after every other child has heard the same change.
TEST(MdiActivationTest, DeactivatesAtOnceAndActivatesFromTheEventLoop) {
  QMdiArea area;
  area.resize(400, 300);
  QMdiSubWindow* first = area.addSubWindow(new QWidget);
  QMdiSubWindow* second = area.addSubWindow(new QWidget);
  area.show();
  QStringList heard;
  auto* context = first->widget();
  WatchMdiActivation(context, first, [&heard](bool active) {
    heard << (active ? QStringLiteral("active") : QStringLiteral("inactive"));
  });

  area.setActiveSubWindow(second);
  QCoreApplication::processEvents();
  heard.clear();

  area.setActiveSubWindow(first);
  EXPECT_TRUE(heard.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, QStringList{QStringLiteral("active")});

  heard.clear();
  area.setActiveSubWindow(second);
  EXPECT_EQ(heard, QStringList{QStringLiteral("inactive")});
}

}  // namespace
}  // namespace foundation
