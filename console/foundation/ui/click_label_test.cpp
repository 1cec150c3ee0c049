#include "console/foundation/ui/click_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include "testing/mouse_clicks.h"

namespace foundation {
namespace {

// A double click reports its first click before the double click, and nothing after it, as the
// console's handlers expect (End: cue, then chase; Stop: stop, then eject).
TEST(ClickLabelTest, ClickComesBeforeDoubleClickAndOnlyOnce) {
  ClickLabel label(QStringLiteral("End"));
  label.resize(40, 20);
  label.show();
  QStringList events;
  QObject::connect(&label, &ClickLabel::Pressed, [&](Qt::MouseButton b) {
    events << (b == Qt::LeftButton ? QStringLiteral("press") : QStringLiteral("press other"));
  });
  QObject::connect(&label, &ClickLabel::Clicked, [&] { events << QStringLiteral("click"); });
  QObject::connect(&label, &ClickLabel::DoubleClicked, [&] { events << QStringLiteral("double"); });

  testing_peers::PlatformDoubleClick(&label);
  EXPECT_EQ(events, (QStringList{"press", "click", "press", "double"}));

  // The next single click is a click again; a right click is a press only.
  events.clear();
  QTest::mouseClick(&label, Qt::LeftButton);
  QTest::mouseClick(&label, Qt::RightButton);
  EXPECT_EQ(events, (QStringList{"press", "click", "press other"}));
}

}  // namespace
}  // namespace foundation
