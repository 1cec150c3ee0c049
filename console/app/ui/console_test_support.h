#pragma once

// What the composed console's tests share: finding the message boxes the console shows and
// answering them, and finding a visible window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <cerrno>

#include "console/app/station.h"
#include "console/app/ui/console.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace station {

// Every message box the console shows, answered by the test.
inline QMessageBox* WaitForBox(const QString& title, int timeout_ms = 2000) {
  QMessageBox* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* box = qobject_cast<QMessageBox*>(w);
          if (box == nullptr) {
            for (QMessageBox* child : w->findChildren<QMessageBox*>()) {
              if (child->isVisible() && child->windowTitle() == title) box = child;
            }
          }
          if (box != nullptr && box->isVisible() && box->windowTitle() == title) found = box;
        }
        return found != nullptr;
      },
      timeout_ms);
  return found;
}

inline void Press(QMessageBox* box, QMessageBox::StandardButton button) {
  ASSERT_NE(box, nullptr);
  box->button(button)->click();
}

// The options of a console on free ports in `data_root`, with the cheapest password hash and
// without ending the process or touching the system clock.
inline StationOptions OffscreenConsoleOptions(const QString& data_root) {
  StationOptions options;
  options.data_root = data_root;
  options.ports = PortPlan::FreePorts();
  options.hash_cost = foundation::PasswordHashCost::Minimum();
  options.quit = [] {};
  options.set_realtime = [](long long, long) { return EPERM; };
  return options;
}

// The same on the manual clock.
inline StationOptions OffscreenConsoleOptions(const QString& data_root,
                                              platform::ManualClock& clock) {
  StationOptions options = OffscreenConsoleOptions(data_root);
  options.clock = &clock;
  return options;
}

// The started console's main window shown at 1600 x 1000, with an operator ("Op", level 1)
// logged in for the windows' buttons and keys.
inline void ShowWithOperatorLoggedIn(Console& console) {
  mainwindow::MainWindow& w = console.main_window();
  w.resize(1600, 1000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  foundation::UserTable& users = console.station().users();
  users.slot[1] = {QStringLiteral("Op"), console.station().hasher().Hash(QStringLiteral("pw")), 1};
  users.logged_in_user = 1;
}

// Channels 1..`channels` of the link came on line within `timeout_ms`.
inline bool WaitForChannelsOnline(serverlink::ServerLink& link, int channels = 4,
                                  int timeout_ms = 5000) {
  return QTest::qWaitFor(
      [&] {
        for (int c = 1; c <= channels; ++c) {
          if (link.Link(c).Online == 0) return false;
        }
        return true;
      },
      timeout_ms);
}

// Every command queued for channels 1..`channels` has gone out within three seconds.
inline bool WaitForEmptyQueues(serverlink::ServerLink& link, int channels = 4) {
  return QTest::qWaitFor(
      [&] {
        for (int c = 1; c <= channels; ++c) {
          if (link.Queue(c).Count() > 0) return false;
        }
        return true;
      },
      3000);
}

template <typename T>
T* FindVisible(QWidget* root, const QString& name = {}) {
  for (T* w : root->findChildren<T*>(name)) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// How many times `command` (the bytes after the header) was sent to channel `channel`: one key
// press that acts once sends each of its commands once. The composed consoles' simulators leave
// the link's resends out of what they received (VideoServerSim::KeepResends), so a resent
// command counts once.
inline int TimesReceived(const testing_peers::VideoServerSim& sim, int channel,
                         const QByteArray& command) {
  int times = 0;
  for (const testing_peers::Datagram& d : sim.received()) {
    if (d.data.size() > 5 && static_cast<unsigned char>(d.data[2]) == channel &&
        d.data.mid(5) == command) {
      ++times;
    }
  }
  return times;
}

// A left press and release on the row of `grid` whose ID starts with `short_id`, as a drag from
// a catalogue grid begins (the press makes it the dragged clip). False when no such row shows
// within 15 s.
inline bool PressGridRow(QTableView* grid, const QString& short_id) {
  int row = -1;
  const bool shown = QTest::qWaitFor(
      [&] {
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
          if (grid->model()->index(r, 0).data().toString().startsWith(short_id)) row = r;
        }
        return row >= 0 && grid->isVisible();
      },
      15000);
  if (!shown) return false;
  const QPoint cell = grid->visualRect(grid->model()->index(row, 1)).center();
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
  return true;
}

// The console's operator messages showing `text`.
inline int OperatorMessagesShown(const QWidget& main_window, const QString& text) {
  int shown = 0;
  for (const QMessageBox* box : main_window.findChildren<QMessageBox*>()) {
    if (box->isVisible() && box->text() == text) ++shown;
  }
  return shown;
}

// A left press on the row of `short_id` in the catalogue browser, which toolbar button 7 opens:
// the clip being dragged. False when the browser or the row does not show.
inline bool PressCatalogueRow(Console& console, const QString& short_id) {
  console.main_window().ClickToolbar(7);
  auto* browser = qobject_cast<mediadb::CatalogueBrowserWindow*>(
      console.station().registry().Instance(form::kCatalogue, 1));
  return browser != nullptr && PressGridRow(browser->gridSB, short_id);
}

// A catalogue drag enters `control`, moves over it and is dropped there: the drop reads the
// dragged clip, the data carries only its kind.
inline void DropCatalogueClipOn(QWidget* control) {
  const QPoint at = control->rect().center();
  std::unique_ptr<QMimeData> data(mediadb::CatalogueBrowserWindow::MakeClipMimeData({}));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &drop);
}

}  // namespace station
