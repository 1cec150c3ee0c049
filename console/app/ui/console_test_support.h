#pragma once

// What the composed console's tests share: finding the message boxes the console shows and
// answering them, and finding a visible window. What they find is held (HeldWindow): the console
// may close it while the test waits.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <array>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <vector>

#include "console/app/station.h"
#include "console/app/ui/console.h"
#include "console/app/ui/held_window_test_support.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace station {

// Every message box the console shows, answered by the test.
inline HeldWindow<QMessageBox> WaitForBox(const QString& title, int timeout_ms = 2000) {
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

// Every command for `channels` has gone out and been answered, so the simulator has received it:
// nothing waits in their queues and none awaits its reply (the polls come and go between).
inline bool WaitForAnswers(serverlink::ServerLink& link, std::initializer_list<int> channels,
                           int timeout_ms = 5000) {
  return QTest::qWaitFor(
      [&] {
        for (int c : channels) {
          if (link.Queue(c).Count() > 0 || link.Link(c).PendingResends > 0) return false;
        }
        return true;
      },
      timeout_ms);
}

// A left click on the close button in the title bar of the MDI frame that holds `window`, as
// the operator clicks it: the pointer comes over the button, is pressed and released there. The
// button stands where the frame's style draws it in the frame's title strip, inside its border.
inline void ClickFrameCloseButton(QWidget* window) {
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  QStyleOptionTitleBar option;
  option.initFrom(frame);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = frame->windowFlags();
  option.titleBarState = frame->windowState();
  option.text = frame->windowTitle();
  constexpr int kBorder = 4;
  option.rect = QRect(kBorder, kBorder, frame->width() - 2 * kBorder,
                      frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
  const QPoint at =
      frame->style()
          ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame)
          .center();
  QMouseEvent over(QEvent::MouseMove, at, frame->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(frame, &over);
  QTest::mouseClick(frame, Qt::LeftButton, {}, at);
}

template <typename T>
HeldWindow<T> FindVisible(QWidget* root, const QString& name = {}) {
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

// The loads (C8 4A) and transport commands (20 ..) console channel `channel` received, as hex.
// The link's own look-ups of the loaded ID (C8 4A with tag 0) are left out.
inline QStringList LoadsAndTransport(const testing_peers::VideoServerSim& sim, int channel) {
  QStringList out;
  for (const testing_peers::Datagram& d : sim.received()) {
    if (d.data.size() < 7 || d.data[2] != channel) continue;
    const QString command = QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
    const bool load = command.startsWith(QLatin1String("C8 4A")) && d.data[1] != 0;
    if (load || command.startsWith(QLatin1String("20 "))) out << command;
  }
  return out;
}

// Where the operator left the bank and clip grids of a replay banks view for one source (a
// console): the top row, current row and current column of each, rows counted from 1.
struct LeftGrids {
  int source = 0;
  std::array<int, 3> bank{}, clip{};
};

// Each source that `show` shows has its grids moved to where `left` says (the slider dragged to
// the top row, then a click on the cell); then each source shown again must give them back, and
// `again` checks what else comes back with them.
inline void ExpectGridsComeBack(QTableWidget* bank, QTableWidget* clip,
                                const std::function<void(int source)>& show,
                                const std::vector<LeftGrids>& left,
                                const std::function<void(const LeftGrids&)>& again = {}) {
  ASSERT_NE(bank, nullptr);
  ASSERT_NE(clip, nullptr);
  auto move = [](QTableWidget* table, const std::array<int, 3>& place) {
    table->verticalScrollBar()->setSliderPosition(place[0] - 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(place[1] - 1, place[2])).center());
  };
  auto shown = [](const QTableWidget* table) {
    return std::array<int, 3>{table->verticalScrollBar()->value() + 1, table->currentRow() + 1,
                              table->currentColumn()};
  };
  for (const LeftGrids& l : left) {
    show(l.source);
    move(bank, l.bank);
    move(clip, l.clip);
    ASSERT_EQ(shown(bank), l.bank);
    ASSERT_EQ(shown(clip), l.clip);
  }
  for (const LeftGrids& l : left) {
    SCOPED_TRACE(l.source);
    show(l.source);
    EXPECT_EQ(shown(bank), l.bank);
    EXPECT_EQ(shown(clip), l.clip);
    if (again) again(l);
  }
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
