#pragma once

// The composed console as an operator first meets it, for widget tests and the screenshot
// program: the video-server simulator on the loopback address with a few clips, a settings
// file that points four channels at it, the first administrator entered, logged in by the
// start-up's login and the splash gone. Then a tour of every window the console registers,
// opened through its opener as the toolbar and menus open it.

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/ui/held_window_test_support.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/login_window.h"
#include "console/rundown/rundown_event.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {

class ConsoleOnSimulator {
 public:
  // Writes the settings file into `data_root`; `ports` as the test or program needs them.
  ConsoleOnSimulator(const QString& data_root, station::PortPlan ports) {
    if (!sim_.bound() || !sim_.RunScript(testing_peers::SimulatorDemoScript())) {
      error_ = QStringLiteral("the simulator did not start");
      return;
    }
    sim_.KeepResends(false);
    if (!testing_peers::WriteSimulatorSettings(data_root + QStringLiteral("/Cadmere.INI"),
                                               QStringLiteral("127.0.0.1"), sim_.port(), 4)) {
      error_ = QStringLiteral("cannot write the settings file");
      return;
    }
    StationOptions options;
    options.data_root = data_root;
    options.program_dir = data_root;
    options.ports = ports;
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.quit = [] {};
    options.set_realtime = [](long long, long) { return EPERM; };
    options.clock = &clock_;
    console_ = std::make_unique<Console>(options);
  }

  // Starts, shows the main window at `size`, enters the first administrator, logs in by the
  // login that the start-up opens and waits for the splash to go, so that nothing of the start-up
  // stands over the main window afterwards. The start-up runs on the console's manual clock, the
  // same on any machine and in a fraction of a second; then the clock runs free.
  bool StartAndLogIn(QSize size = {1600, 1000}) {
    if (console_ == nullptr) return false;
    if (!console_->Start()) return Fail(QStringLiteral("the console did not start"));
    mainwindow::MainWindow& w = console_->main_window();
    w.resize(size);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return Fail(QStringLiteral("no main window"));
    const HeldWindow<QDialog> first =
        FindVisible<QDialog>(&w, QStringLiteral("FirstAdministratorDialog"));
    if (first == nullptr) return Fail(QStringLiteral("no first-administrator dialog"));
    first->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Chief"));
    first->findChild<QLineEdit*>(QStringLiteral("txtPW"))->setText(QStringLiteral("s3cret"));
    first->findChild<QLineEdit*>(QStringLiteral("txtConfirm"))->setText(QStringLiteral("s3cret"));
    first->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    const WaitUntil until = OnTheManualClock(clock_, &console_->station(), {&sim_});
    HeldWindow<foundation::LoginWindow> login;
    if (!until([&] { return (login = FindVisible<foundation::LoginWindow>(&w)) != nullptr; })) {
      return Fail(QStringLiteral("the start-up opened no login"));
    }
    login->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Chief"));
    login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("s3cret"));
    login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    if (!until([&] {
          return !console_->station().bindings().StartupWindowOpen &&
                 WindowsStandingOver(w).isEmpty();
        })) {
      return Fail(WindowsStandingOver(w).join(QStringLiteral(", ")) +
                  QStringLiteral(" still stand over the main window"));
    }
    clock_.RunFree();
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
    return true;
  }

  // The formats of the simulated channels 1..4 known (their labels carry them), as an operator
  // finds them a moment after the login.
  bool WaitForChannels() {
    const foundation::SettingsStore& settings = console_->station().settings();
    return QTest::qWaitFor(
        [&] {
          for (int c = 1; c <= 4; ++c) {
            const QString& label = settings.ServerChannelSettings[static_cast<size_t>(c)].Label;
            if (!label.endsWith(QLatin1String("-SD")) && !label.endsWith(QLatin1String("-HD"))) {
              return false;
            }
          }
          return true;
        },
        15000);
  }

  // Playlist 1 with the simulator's clips, one row each.
  void FillPlaylistOne() {
    rundown::RundownStore& rows = console_->station().rundowns();
    const QStringList ids = {QStringLiteral("NEWS0001"), QStringLiteral("NEWS0002"),
                             QStringLiteral("SPORT001"), QStringLiteral("WEATHER1")};
    const QStringList titles = {QStringLiteral("Fire downtown"), QStringLiteral("Council vote"),
                                QStringLiteral("Cup final"), QStringLiteral("Weather map")};
    for (int r = 1; r <= ids.size(); ++r) {
      rundown::RundownEvent& e = rows.Event(1, r);
      e = rundown::NewRundownEvent(QDate::currentDate());
      e.Device = rundown::kDeviceServer;
      e.Panel = 1;
      e.Id = rundown::FixedText(ids[r - 1], rundown::kIdWidth);
      e.Title = rundown::FixedText(titles[r - 1], rundown::kTitleWidth);
    }
    if (station::RundownWindowEffects* effects =
            console_->station().registry().rundown_window_effects()) {
      effects->RefreshGrid(1, true);
    }
  }

  Console& console() { return *console_; }
  mainwindow::MainWindow& main_window() { return console_->main_window(); }
  station::AreaRegistry& registry() { return console_->station().registry(); }
  testing_peers::VideoServerSim& sim() { return sim_; }
  const QString& error() const { return error_; }

  // Every form the console registers, in name order.
  QStringList Forms() { return registry().Forms(); }

  // Opens a form as the toolbar and menus do (the first slot of a multi-instance form, playlist
  // 1 of the rundown windows) and lets it settle; its window, or none.
  HeldWindow<QWidget> Open(const QString& form) {
    // The rundowns' dialogs close when another window takes the activation; the activation of
    // a window the tour opened a moment before may still be on its way, so such a dialog is
    // opened once more when it closed at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
      QObject* opened = main_window().OpenWindow(form, form == station::form::kRundown ? 1 : 0);
      QPointer<QWidget> window = qobject_cast<QWidget*>(opened);
      if (window == nullptr) return nullptr;
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (window != nullptr && window->isWindow()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.data(), 1000);
      }
      QTest::qWait(100);
      if (window != nullptr && window->isVisible()) return window.data();
    }
    return {};
  }

  // The channel dialogs, by form, each opened through its opener for channel 1 and the
  // simulator's first clip. Openers an area has not filled are left out.
  std::vector<std::pair<QString, std::function<void()>>> ChannelDialogs() {
    std::vector<std::pair<QString, std::function<void()>>> dialogs;
    serverlink::ChannelDialogOpeners* o = console_->channel_dialogs();
    if (o == nullptr) return dialogs;
    const QString id = QStringLiteral("NEWS0001");
    if (o->load_id) dialogs.push_back({QStringLiteral("frmLoadID"), [o] { o->load_id(1); }});
    if (o->add_id) dialogs.push_back({QStringLiteral("frmAddID"), [o] { o->add_id(1); }});
    if (o->id_information) {
      dialogs.push_back({QStringLiteral("frmSpotInfo"), [o, id] { o->id_information(id, id); }});
    }
    if (o->sub_clip) {
      dialogs.push_back({QStringLiteral("frmSubClip"), [o, id] {
                           o->sub_clip(QStringLiteral("10:00:01;00"), QStringLiteral("10:00:05;00"),
                                       1, id);
                         }});
    }
    if (o->re_stripe) dialogs.push_back({QStringLiteral("frmReStripe"), [o] { o->re_stripe(1); }});
    return dialogs;
  }

  // Runs an opener and gives the window it showed (a new top-level window or MDI child), held:
  // a dialog may close itself while it settles.
  HeldWindow<QWidget> OpenThrough(const std::function<void()>& opener) {
    const std::set<QWidget*> before = ShownWindows();
    opener();
    HeldWindow<QWidget> opened;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* w : ShownWindows()) {
            if (before.count(w) == 0) opened = w;
          }
          return opened.alive();
        },
        3000);
    QTest::qWait(50);
    return opened;
  }

  // Top-level windows and MDI children shown now.
  std::set<QWidget*> ShownWindows() {
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) shown.insert(w);
    }
    for (QMdiSubWindow* sub : main_window().findChildren<QMdiSubWindow*>()) {
      if (sub->isVisible() && sub->widget() != nullptr) shown.insert(sub->widget());
    }
    return shown;
  }

  // Closes a dialog (a top-level window) the tour opened; MDI children stay open.
  static void CloseDialog(const HeldWindow<QWidget>& window) {
    if (window.alive() && Frame(window) == window && window->isWindow()) Close(window);
  }

  // Closes a window the tour opened (an MDI child's frame) and lets the activation settle before
  // the next one opens.
  static void Close(const HeldWindow<QWidget>& window) {
    if (!window.alive()) return;
    QPointer<QWidget> closing = Frame(window);
    closing->close();
    (void)QTest::qWaitFor([&] { return closing == nullptr || !closing->isVisible(); }, 1000);
    QTest::qWait(50);
  }

  // The frame the operator sees: the MDI frame of a child window, else the window itself.
  static QWidget* Frame(QWidget* window) {
    if (window == nullptr) return nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
    return window;
  }

  template <typename T>
  static HeldWindow<T> FindVisible(QWidget* root, const QString& name = {}) {
    for (T* w : root->findChildren<T*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }

 private:
  bool Fail(const QString& what) {
    error_ = what;
    return false;
  }

  testing_peers::VideoServerSim sim_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  std::unique_ptr<Console> console_;
  QString error_;
};

}  // namespace station
