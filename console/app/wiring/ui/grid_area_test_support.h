#pragma once

// The composed console of the grid area's window tests: the shared station fixture, with the
// main window's side recorded (messages shown, windows opened), and helpers to find and close
// windows.

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/privilege.h"
#include "testing/station/station_fixture.h"

namespace rundown::testing {

// The shared station fixture with users 1 an administrator, 2 an operator; the administrator is
// logged in.
class StationRig : public testing_peers::StationFixture {
 public:
  StationRig() { AddAdministratorAndOperator(true); }
};

// The widget `name` (objectName) inside `window`.
template <typename Widget = QWidget>
Widget* Child(QObject* window, const QString& name) {
  return window->findChild<Widget*>(name);
}

// True once a window closed for good (deleted on close).
inline bool Gone(const QPointer<QObject>& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window.isNull();
}

// Gone, allowing the events under way (a close decided from a zero timer) up to a second.
inline bool GoneSoon(const QPointer<QObject>& window) {
  for (int i = 0; i < 200 && !Gone(window); ++i) QTest::qWait(5);
  return window.isNull();
}

}  // namespace rundown::testing
