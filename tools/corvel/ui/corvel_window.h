#pragma once

// frmMain of the picon tool: a small status window that lives in the tray. It shows the link's
// status text and the button "Load Full List", carries the menus, runs the link's timers and
// ends the program in its two ways: "Exit" at once, closing the window with "Program closed"
// logged and the picon library shut down.

#include <QMainWindow>

#include "console/foundation/clock_timer.h"
#include "tools/corvel/picon_tool.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace platform {
class Clock;
}

namespace corvel {

// Where the tray icon lives: the desktop's tray, a stand-in that only records it (tests run
// without a tray), or nowhere (a desktop without a tray: the window then stays reachable,
// minimised instead of hidden).
enum class TrayMode { kSystemTray, kRecorded, kNone };

class CorvelWindow : public QMainWindow {
  Q_OBJECT
 public:
  CorvelWindow(PiconTool& tool, const platform::Clock& clock, TrayMode tray_mode,
               QWidget* parent = nullptr);
  ~CorvelWindow() override;

  // The start-up steps from the caption on: log, settings, tray icon, library, then the window
  // hidden in the tray and the link's timers running.
  void Start();

  // A datagram from the socket, handed to the link.
  void DatagramArrived(const QByteArray& datagram, const QHostAddress& sender, quint16 port);
  // Runs what the link's timers have due (the timer driver calls it).
  void TickTimers();

  // The tray icon's events: a left double click, and the pop-up menu's two items.
  void TrayDoubleClicked();
  // "File", "Exit" and the pop-up's "Exit": the tray icon removed and the program ended at once.
  void ExitProgram();

  bool tray_icon_added() const { return tray_icon_added_; }
  QLabel* StatusText() const { return status_; }
  QPushButton* LoadButton() const { return load_; }
  QAction* ExitAction() const { return exit_; }
  QAction* ZumarSettingsAction() const { return zumar_settings_; }
  QAction* PiconSettingsAction() const { return picon_settings_; }
  QAction* AboutAction() const { return about_; }
  QMenu* TrayMenu() const { return tray_menu_; }

 signals:
  // The program is to end.
  void Ended();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Without a tray: shown minimised, never active, and placed where it covers no menu.
  void ShowOutOfTheWay();
  void AddTrayIcon();
  void RemoveTrayIcon();
  void OpenZumarSettings();
  void OpenPiconSettings();
  void OpenAbout();
  void Present(QWidget* window);

  PiconTool& tool_;
  TrayMode tray_mode_;
  foundation::ClockTimerDriver driver_;
  QSystemTrayIcon* tray_ = nullptr;
  bool tray_icon_added_ = false;
  bool ended_ = false;
  QLabel* status_ = nullptr;
  QPushButton* load_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* zumar_settings_ = nullptr;
  QAction* picon_settings_ = nullptr;
  QAction* about_ = nullptr;
  QMenu* tray_menu_ = nullptr;
};

}  // namespace corvel
