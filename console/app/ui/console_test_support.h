#pragma once

// What the composed console's tests share: finding the message boxes the console shows and
// answering them, and finding a visible window. What they find is held (HeldWindow): the console
// may close it while the test waits.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QHostAddress>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "console/app/station.h"
#include "console/app/ui/console.h"
#include "console/app/ui/held_window_test_support.h"
#include "console/app/wiring/ui/playout_wiring.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/device_server_link.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/login_window.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/playout/ui/media_list_window.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/video_server_sim.h"

namespace station {

// Nothing of the console stands over `target` (WindowsStandingOver): a helper that clicks, drags
// or types on a window asks this first, so that a window left open over it fails the test by its
// name and not by a lost click some lines later. `expected` names the windows the test opened.
inline ::testing::AssertionResult NothingStandsOver(const QWidget& target,
                                                    const QStringList& expected = {}) {
  const QStringList over = WindowsStandingOver(target, expected);
  if (over.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << over.join(QStringLiteral(", ")).toStdString()
                                       << (over.size() == 1 ? " stands" : " stand") << " over "
                                       << WindowName(target).toStdString();
}

// The same for a helper that gives something back: false, with the test failed by the name of
// what stands over `target`.
inline bool CanDrive(const QWidget& target, const QStringList& expected = {}) {
  const ::testing::AssertionResult free = NothingStandsOver(target, expected);
  if (!free) ADD_FAILURE() << free.message();
  return static_cast<bool>(free);
}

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
  ASSERT_TRUE(NothingStandsOver(*box));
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

// Channels 1..`channels` of the link are on line.
inline bool ChannelsOnline(const serverlink::ServerLink& link, int channels = 4) {
  for (int c = 1; c <= channels; ++c) {
    if (link.Link(c).Online == 0) return false;
  }
  return true;
}

// Where the frame's style draws `control` of the title bar of `frame`: in its title strip, inside
// its border.
inline QRect TitleBarControl(QMdiSubWindow& frame, QStyle::SubControl control) {
  QStyleOptionTitleBar option;
  option.initFrom(&frame);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = frame.windowFlags();
  option.titleBarState = frame.windowState();
  option.text = frame.windowTitle();
  constexpr int kBorder = 4;
  option.rect = QRect(kBorder, kBorder, frame.width() - 2 * kBorder,
                      frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &frame));
  return frame.style()->subControlRect(QStyle::CC_TitleBar, &option, control, &frame);
}

// A left click at `at` in `frame`, as the operator clicks there: the pointer comes over the
// place, is pressed and released there.
inline void ClickFrameAt(QMdiSubWindow& frame, QPoint at) {
  QMouseEvent over(QEvent::MouseMove, at, frame.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&frame, &over);
  QTest::mouseClick(&frame, Qt::LeftButton, {}, at);
}

// A left click on the close button in the title bar of the MDI frame that holds `window`.
inline void ClickFrameCloseButton(QWidget* window) {
  ASSERT_NE(window, nullptr);
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(NothingStandsOver(*frame));
  ClickFrameAt(*frame, TitleBarControl(*frame, QStyle::SC_TitleBarCloseButton).center());
}

// A left click on the caption in the title bar of the MDI frame that holds `window`, where no
// other frame covers it, as the operator makes a frame the active one (the picture at the
// caption's left opens the frame's own menu instead).
inline void ClickFrame(QWidget* window) {
  ASSERT_NE(window, nullptr);
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(NothingStandsOver(*frame));
  QWidget* area = frame->parentWidget();
  ASSERT_NE(area, nullptr);
  const QRect caption = TitleBarControl(*frame, QStyle::SC_TitleBarLabel);
  for (int x = caption.left() + 2; x < caption.right() - 2; x += 4) {
    const QPoint at(x, caption.center().y());
    QWidget* hit = area->childAt(frame->mapTo(area, at));
    if (hit == frame || (hit != nullptr && frame->isAncestorOf(hit))) {
      ClickFrameAt(*frame, at);
      return;
    }
  }
  FAIL() << "every frame above covers the title bar of " << WindowName(*window).toStdString();
}

template <typename T>
HeldWindow<T> FindVisible(QWidget* root, const QString& name = {}) {
  for (T* w : root->findChildren<T*>(name)) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

// An operator entered in the user file before the console starts, who logs in by the login
// window.
struct ListedOperator {
  int slot = 1;
  QString name = QStringLiteral("Olga");
  QString password = QStringLiteral("pw");
  qint16 level = 1;
};

// Waits until a condition holds, for as long as its own limit allows; false when it never did.
using WaitUntil = std::function<bool(const std::function<bool()>&)>;

// The event loop runs on the system clock, for at most `limit_ms` of it.
inline WaitUntil OnTheSystemClock(int limit_ms = 15000) {
  return [limit_ms](const std::function<bool()>& done) { return QTest::qWaitFor(done, limit_ms); };
}

// The peers of a test that answer the console: the simulators its server channels point at
// (each answers every message it does not decline), and the ports of its device servers that
// answer every message.
struct TestPeers {
  TestPeers() = default;
  TestPeers(std::initializer_list<const testing_peers::VideoServerSim*> sims,
            std::set<quint16> ports = {})
      : servers(sims), device_ports(std::move(ports)) {}

  std::vector<const testing_peers::VideoServerSim*> servers;
  std::set<quint16> device_ports;
};

// The one rule for settled links, which a test waits for, the clock moving, before it counts
// what an action sent: every queue of every link of the console is empty and no link waits for
// the reply to a message it sent (each was answered or given up after its resends): the server
// link (serverlink::LinkSettled), and every row of the device server's link.
inline bool LinksSettled(Station& station) {
  if (!serverlink::LinkSettled(station.link())) return false;
  devices::DevicesArea* devices = devices::FindDevicesArea(station.parts());
  if (devices == nullptr) return true;
  for (int row = 1; row < devices::kDeviceServerRowCount; ++row) {
    for (const devices::DeviceServerQueueSlot& slot : devices->device_link().Queue(row)) {
      if (!slot.Message.isEmpty()) return false;
    }
    if (devices->device_link().AwaitsReply(row)) return false;
  }
  return true;
}

// The message whose answer one of `peers` owes the console, named; empty when none. A step of the
// manual clock waits for it with the clock standing (serverlink::ClockSteps): a server channel
// waits for the reply to a message that a simulator of `peers` at its address has received, or
// will, and has not declined (serverlink::AnswerOwed); a device row waits for the reply of a
// device whose port `peers` names. Nothing is owed by a server or device that no peer stands in
// for: its resends and time-out come with the clock.
inline QString AnswerOwed(Station& station, const TestPeers& peers) {
  const QString server = serverlink::AnswerOwed(
      station.link(), [&peers](const QHostAddress& host, quint16 port, const QByteArray& message) {
        return std::any_of(peers.servers.begin(), peers.servers.end(),
                           [&](const testing_peers::VideoServerSim* sim) {
                             return sim->Answers(host, port, message);
                           });
      });
  if (!server.isEmpty() || peers.device_ports.empty()) return server;
  devices::DevicesArea* devices = devices::FindDevicesArea(station.parts());
  if (devices == nullptr) return {};
  const foundation::SettingsStore& settings = station.settings();
  for (int row = 1; row < devices::kDeviceServerRowCount; ++row) {
    if (!devices->device_link().AwaitsReply(row)) continue;
    const QByteArray& sent = devices->device_link().LastSent(row);
    const int index = sent.size() > 4 ? static_cast<std::uint8_t>(sent[2]) : 0;
    const int type = sent.size() > 4 ? static_cast<std::uint8_t>(sent[4]) : 0;
    const foundation::DeviceLinkSettings* device = nullptr;
    if (type == devices::kDeviceTypeVtr && index >= 1 && index <= devices::kVtrCount) {
      device = &settings.VtrSettings[static_cast<size_t>(index)];
    } else if (type == devices::kDeviceTypeRouter && index >= 1 &&
               index <= foundation::kRouterCount) {
      device = &settings.RouterSettings[static_cast<size_t>(index)];
    }
    if (device != nullptr && peers.device_ports.contains(device->Port.value())) {
      return QStringLiteral("device row %1: %2")
          .arg(row)
          .arg(QString::fromLatin1(sent.toHex(' ').toUpper()));
    }
  }
  return {};
}

// What one action sent is all in what the peers received, and a second sending would be too: at
// least `at_least_ms` of the clock pass in `steps`, every step answered, and then the links settle
// (LinksSettled) within `limit_ms` of the clock. A timer that sends again within that time (a
// window's tick, a follow-up 50 ms later) has sent by then, and its command has been answered.
inline ::testing::AssertionResult SettleAfter(serverlink::ClockSteps& steps, Station& station,
                                              int at_least_ms = 100, int limit_ms = 10000) {
  if (!steps.Run(at_least_ms)) return ::testing::AssertionFailure() << "a step went unanswered";
  if (steps.Until([&station] { return LinksSettled(station); }, limit_ms)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the links still have commands waiting or unanswered";
}

// `clock` moves on a millisecond at a time, for at most `limit_ms` of it, and the console's
// timers follow it (serverlink::ClockSteps); with a `station`, every step waits for what `peers`
// owe it (AnswerOwed) before the clock moves on.
inline WaitUntil OnTheManualClock(platform::ManualClock& clock, Station* station = nullptr,
                                  const TestPeers& peers = {}, int limit_ms = 120000) {
  serverlink::ClockSteps::Owed owed;
  if (station != nullptr) {
    owed = [station, peers] { return AnswerOwed(*station, peers); };
  }
  auto steps = std::make_shared<serverlink::ClockSteps>(clock, std::move(owed));
  return
      [steps, limit_ms](const std::function<bool()>& done) { return steps->Until(done, limit_ms); };
}

// `listed` written into the user file of `console` before it starts: the start-up then finds its
// operators, as an operator's console does, and asks for no first administrator.
inline void ListOperators(Console& console, std::initializer_list<ListedOperator> listed) {
  const foundation::PasswordHasher& hasher = console.station().hasher();
  foundation::UserTable users;
  for (const ListedOperator& l : listed) {
    users.slot[static_cast<size_t>(l.slot)] = {l.name, hasher.Hash(l.password), l.level};
  }
  ASSERT_TRUE(foundation::SaveUsers(
      users, console.station().data_root().FileBesideProgram(QStringLiteral("USER.INI")), hasher,
      true));
}

// `listed`'s name and password typed into `login` and OK clicked. `expected` names the windows
// the test lets stand beside the login.
inline void AnswerLogin(foundation::LoginWindow& login, const ListedOperator& listed,
                        const QStringList& expected = {}) {
  ASSERT_TRUE(NothingStandsOver(login, expected));
  login.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(listed.name);
  login.findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(listed.password);
  login.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
}

// The started console's start-up seen through as the operator sees it through: the main window
// shown (at `size`, when one is given), the login that the start-up opens answered for `listed`
// (cancelled without one, for a test that logs in itself) and the splash gone, each waited for by
// `until`. Then nothing stands over the main window.
inline void FinishStartUp(Console& console, const ListedOperator* listed, QSize size = {},
                          const WaitUntil& until = OnTheSystemClock()) {
  mainwindow::MainWindow& w = console.main_window();
  if (size.isValid()) w.resize(size);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  HeldWindow<foundation::LoginWindow> login;
  ASSERT_TRUE(until([&] { return (login = FindVisible<foundation::LoginWindow>(&w)) != nullptr; }))
      << "the start-up opened no login: " << NothingStandsOver(w).message();
  // The splash stands until its time is up, the login before it.
  const QStringList splash = {QStringLiteral("frmStart")};
  if (listed != nullptr) {
    ASSERT_NO_FATAL_FAILURE(AnswerLogin(*login, *listed, splash));
    ASSERT_EQ(console.station().users().logged_in_user, listed->slot);
  } else {
    ASSERT_TRUE(NothingStandsOver(*login, splash));
    login->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  }
  ASSERT_TRUE(until([&] {
    return !console.station().bindings().StartupWindowOpen && WindowsStandingOver(w).isEmpty();
  })) << NothingStandsOver(w).message();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// `console` started as an operator's starts, with `listed` in its user file, and its start-up
// seen through (FinishStartUp).
inline void StartAsOperator(Console& console, const ListedOperator& listed = {},
                            QSize size = {1600, 1000},
                            const WaitUntil& until = OnTheSystemClock()) {
  ASSERT_NO_FATAL_FAILURE(ListOperators(console, {listed}));
  ASSERT_TRUE(console.Start());
  ASSERT_NO_FATAL_FAILURE(FinishStartUp(console, &listed, size, until));
}

// `console`, built on `clock`, started as an operator's starts (StartAsOperator), its start-up
// run on the clock with every command `peers` owe answered before the clock moves on: it takes
// the same time of the clock on any machine, and a fraction of a second of real time. Then the
// clock runs free, for a test of the simulator's real replies in real time (a test that moves the
// clock by hand throughout passes OnTheManualClock to StartAsOperator instead).
inline void StartOnTheManualClock(Console& console, platform::ManualClock& clock,
                                  const TestPeers& peers, const ListedOperator& listed = {},
                                  QSize size = {1600, 1000}) {
  ASSERT_NO_FATAL_FAILURE(
      StartAsOperator(console, listed, size, OnTheManualClock(clock, &console.station(), peers)));
  clock.RunFree();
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
    ASSERT_TRUE(NothingStandsOver(*table));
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
    ASSERT_NO_FATAL_FAILURE(move(bank, l.bank));
    ASSERT_NO_FATAL_FAILURE(move(clip, l.clip));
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
// while `until` waits.
inline bool PressGridRow(QTableView* grid, const QString& short_id,
                         const WaitUntil& until = OnTheSystemClock()) {
  int row = -1;
  const bool shown = until([&] {
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      if (grid->model()->index(r, 0).data().toString().startsWith(short_id)) row = r;
    }
    return row >= 0 && grid->isVisible();
  });
  if (!shown || !CanDrive(*grid)) return false;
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
inline bool PressCatalogueRow(Console& console, const QString& short_id,
                              const WaitUntil& until = OnTheSystemClock()) {
  if (!CanDrive(console.main_window())) return false;
  console.main_window().ClickToolbar(7);
  auto* browser = qobject_cast<mediadb::CatalogueBrowserWindow*>(
      console.station().registry().Instance(form::kCatalogue, 1));
  return browser != nullptr && PressGridRow(browser->gridSB, short_id, until);
}

// Toolbar button 15 pressed; the media list player once its start has run (it shows its title)
// and it is the active window, as `until` waits for it, or none.
inline HeldWindow<playout::MediaListWindow> OpenMediaListFromToolbar(
    Console& console, const WaitUntil& until = OnTheSystemClock(3000)) {
  if (!CanDrive(console.main_window())) return {};
  console.main_window().ClickToolbar(15);
  const HeldWindow<playout::MediaListWindow> window =
      playout::FindMediaListWindow(console.station().parts());
  if (window == nullptr) return {};
  if (!until(
          [&] { return !window->player().look().title.isEmpty() && window->player().active(); })) {
    return {};
  }
  return window;
}

// A catalogue drag enters `control` at `at` (its middle when none is given), moves over it and,
// unless `drop` is false, is dropped there: the drop reads the dragged clip, the data carries only
// its kind. True when `control` took the drag.
inline bool DropCatalogueClipOn(QWidget* control, QPoint at = {}, bool drop = true) {
  if (control == nullptr) {
    ADD_FAILURE() << "nothing to drop on";
    return false;
  }
  if (!CanDrive(*control)) return false;
  if (at.isNull()) at = control->rect().center();
  std::unique_ptr<QMimeData> data(mediadb::CatalogueBrowserWindow::MakeClipMimeData({}));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &move);
  if (drop) {
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &dropped);
  }
  return enter.isAccepted();
}

}  // namespace station
