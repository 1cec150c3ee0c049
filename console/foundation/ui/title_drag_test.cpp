#include "console/foundation/ui/title_drag.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>

namespace foundation {
namespace {

void Mouse(QWidget* label, QEvent::Type type, QPoint global, Qt::MouseButton button,
           Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(label->mapFromGlobal(global)), QPointF(global), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(label, &event);
}

// The left button drags the title 30 across and 20 down.
void DragTitle(QLabel* title) {
  const QPoint from = title->mapToGlobal(QPoint(5, 5));
  Mouse(title, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(title, QEvent::MouseMove, from + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
  Mouse(title, QEvent::MouseButtonRelease, from + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
}

// What moves is the window the operator drags: its frame inside an MDI area, the window itself
// when it stands on its own, whether or not another window owns it (a tool box over the main
// window); the owner stays where it is.
TEST(TitleDragTest, TheDraggedWindowMovesAndItsOwnerStays) {
  enum class Stands { kAlone, kOwned, kInFrame };
  for (const Stands stands : {Stands::kAlone, Stands::kOwned, Stands::kInFrame}) {
    SCOPED_TRACE(static_cast<int>(stands));
    auto owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 100, 600, 400);
    QMdiArea* area = nullptr;
    QWidget* window = nullptr;
    QWidget* moved = nullptr;
    switch (stands) {
      case Stands::kAlone:
        window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        moved = window;
        break;
      case Stands::kOwned:
        window = new QWidget(owner.get(), Qt::Tool | Qt::FramelessWindowHint);
        moved = window;
        break;
      case Stands::kInFrame:
        area = new QMdiArea(owner.get());
        area->resize(600, 400);
        window = new QWidget;
        moved = area->addSubWindow(window);
        break;
    }
    std::unique_ptr<QWidget> alone(stands == Stands::kAlone ? window : nullptr);
    auto* title = new QLabel(QStringLiteral("Title"), window);
    title->setGeometry(0, 0, 120, 20);
    new TitleDrag(title, window);
    owner->show();
    if (stands == Stands::kOwned || stands == Stands::kAlone)
      window->setGeometry(150, 150, 200, 100);
    if (stands == Stands::kInFrame) moved->setGeometry(10, 10, 200, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint moved_from = moved->pos();
    const QPoint owner_from = owner->pos();

    DragTitle(title);

    EXPECT_EQ(moved->pos(), moved_from + QPoint(30, 20));
    EXPECT_EQ(owner->pos(), owner_from);
  }
}

}  // namespace
}  // namespace foundation
