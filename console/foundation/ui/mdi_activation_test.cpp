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

// A window that stays while no child is active hears nothing when the area loses its active
// child, and nothing again when the same child comes back.
TEST(MdiActivationTest, AWindowThatStaysIgnoresTheAreaHavingNoActiveChild) {
  QMdiArea area;
  area.resize(400, 300);
  QMdiSubWindow* first = area.addSubWindow(new QWidget);
  area.addSubWindow(new QWidget);
  area.show();
  area.setActiveSubWindow(first);
  QCoreApplication::processEvents();
  QStringList heard;
  QStringList heard_leaving;
  WatchMdiActivation(
      first->widget(), first,
      [&heard](bool active) { heard << (active ? QStringLiteral("active") : QString("inactive")); },
      NoActiveChild::kStays);
  WatchMdiActivation(first->widget(), first, [&heard_leaving](bool active) {
    heard_leaving << (active ? QStringLiteral("active") : QString("inactive"));
  });

  area.setActiveSubWindow(nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(heard.isEmpty());
  EXPECT_EQ(heard_leaving, QStringList{QStringLiteral("inactive")});
}

}  // namespace
}  // namespace foundation
