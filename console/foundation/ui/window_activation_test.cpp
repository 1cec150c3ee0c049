#include "console/foundation/ui/window_activation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace foundation {
namespace {

QString Word(bool active) { return active ? QStringLiteral("active") : QStringLiteral("inactive"); }

// A window of its own follows its own activation, both ways.
TEST(WindowActivationTest, WindowWithoutFrameFollowsItsOwnActivation) {
  QWidget window;
  QStringList heard;
  WindowActivation activation(&window, [&heard](bool active) { heard << Word(active); });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(heard.value(heard.size() - 1), QStringLiteral("active"));

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(heard.value(heard.size() - 1), QStringLiteral("inactive"));
}

// An area with two frames, the first active; `window` is the first frame's window.
class WindowActivationInAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area.resize(500, 400);
    frame = area.addSubWindow(window);
    other = area.addSubWindow(new QWidget);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.setActiveSubWindow(frame);
  }

  QMdiArea area;
  QWidget* window = new QWidget;
  QMdiSubWindow* frame = nullptr;
  QMdiSubWindow* other = nullptr;
  QStringList heard;
};

// The first show in a frame spreads the frame over the area and takes the frame's state at once;
// from then on only the frame's watch speaks, and a later show leaves the frame where it was put.
TEST_F(WindowActivationInAreaTest, FirstShowInFrameFillsTheAreaAndFollowsTheFrame) {
  WindowActivation activation(window, [this](bool active) { heard << Word(active); });

  activation.OpenOverArea();
  EXPECT_EQ(frame->geometry(), area.viewport()->rect());
  EXPECT_EQ(heard, QStringList{QStringLiteral("active")});

  heard.clear();
  area.setActiveSubWindow(other);
  EXPECT_EQ(heard, QStringList{QStringLiteral("inactive")});

  frame->setGeometry(10, 10, 200, 150);
  heard.clear();
  activation.OpenOverArea();
  EXPECT_EQ(frame->geometry(), QRect(10, 10, 200, 150));
  EXPECT_TRUE(heard.isEmpty());
}

// The frame's watch goes with the part: a window whose parts have gone hears nothing of the area,
// neither a change nor an activation still on its way from the event loop.
TEST_F(WindowActivationInAreaTest, NothingIsHeardOnceThePartHasGone) {
  {
    WindowActivation activation(window, [this](bool active) { heard << Word(active); });
    activation.FollowFrame(frame);
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(frame);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("active"), QStringLiteral("inactive")}));
  }
  area.setActiveSubWindow(other);
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, (QStringList{QStringLiteral("active"), QStringLiteral("inactive")}));
}

}  // namespace
}  // namespace foundation
