#include "tools/corvel/ui/corvel_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "tools/corvel/ui/settings_dialogs.h"
#include "tools/pellam/ui/tool_windows.h"

namespace corvel {
namespace {

QString LicenseText() {
  return QStringLiteral(
      "This tool is licensed for use with the station's own consoles and video servers. It may "
      "be installed on the PCs that the licence names; it may not be passed on or resold. It "
      "comes without any warranty beyond what the law requires.");
}

// The window's and the tray's icon: a small picture frame.
QIcon ToolIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(40, 60, 120));
  QPainter painter(&pixmap);
  painter.setPen(QPen(QColor(230, 230, 230), 3));
  painter.drawRect(5, 8, 21, 15);
  painter.fillRect(9, 12, 7, 7, QColor(240, 200, 60));
  return QIcon(pixmap);
}

}  // namespace

CorvelWindow::CorvelWindow(PiconTool& tool, const platform::Clock& clock, TrayMode tray_mode,
                           QWidget* parent)
    : QMainWindow(parent),
      tool_(tool),
      tray_mode_(tray_mode),
      driver_(
          clock, [this] { return tool_.link().NextDueMs(); }, [this] { TickTimers(); }) {
  setObjectName(QStringLiteral("frmMain"));
  // A minimise button and no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(ToolIcon());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* frame = new QGroupBox(QStringLiteral("Status"), central);
  auto* frame_layout = new QVBoxLayout(frame);
  status_ = new QLabel(frame);
  status_->setObjectName(QStringLiteral("lblStatus"));
  status_->setMinimumWidth(260);
  frame_layout->addWidget(status_);
  layout->addWidget(frame);
  load_ = new QPushButton(QStringLiteral("Load Full List"), central);
  load_->setObjectName(QStringLiteral("cmdLoad"));
  layout->addWidget(load_);
  setCentralWidget(central);

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  exit_ = file->addAction(QStringLiteral("Exit"));
  QMenu* settings = menuBar()->addMenu(QStringLiteral("Settings"));
  zumar_settings_ = settings->addAction(QStringLiteral("Zumar Settings"));
  picon_settings_ = settings->addAction(QStringLiteral("Picon Settings"));
  about_ = menuBar()->addAction(QStringLiteral("About"));

  tray_menu_ = new QMenu(this);
  QAction* show = tray_menu_->addAction(QStringLiteral("Show"));
  QAction* tray_exit = tray_menu_->addAction(QStringLiteral("Exit"));

  connect(load_, &QPushButton::clicked, this, [this] {
    tool_.link().LoadFullList();
    driver_.Rearm();
  });
  connect(exit_, &QAction::triggered, this, &CorvelWindow::ExitProgram);
  connect(tray_exit, &QAction::triggered, this, &CorvelWindow::ExitProgram);
  connect(show, &QAction::triggered, this, &QWidget::showNormal);
  connect(zumar_settings_, &QAction::triggered, this, &CorvelWindow::OpenZumarSettings);
  connect(picon_settings_, &QAction::triggered, this, &CorvelWindow::OpenPiconSettings);
  connect(about_, &QAction::triggered, this, &CorvelWindow::OpenAbout);
  tool_.link().SetStatusChanged([this](const QString& text) { status_->setText(text); });
}

CorvelWindow::~CorvelWindow() {
  tool_.link().SetStatusChanged({});
  RemoveTrayIcon();
}

void CorvelWindow::Start() {
  setWindowTitle(CorvelCaption());
  tool_.LoadAtStart();
  AddTrayIcon();
  tool_.InitPiconLibrary();
  // The window opens minimised, which hides it in the tray; without a tray it stays on the
  // task bar, minimised.
  if (!tray_icon_added_) ShowOutOfTheWay();
  tool_.link().Start();
  driver_.Rearm();
}

void CorvelWindow::ShowOutOfTheWay() {
  // The console starts the tool while its operator logs in: the tool never takes the keyboard
  // focus. Where nothing iconifies a window (a bare X server, no window manager) it stays in
  // view as it was placed, so it goes to the screen's bottom right corner, clear of the
  // console's menus, and beneath the windows already open.
  setAttribute(Qt::WA_ShowWithoutActivating);
  showMinimized();
  // Placed once shown, when its frame is known.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(pos() + screen->availableGeometry().bottomRight() - frameGeometry().bottomRight());
  }
  lower();
}

void CorvelWindow::AddTrayIcon() {
  if (tray_mode_ == TrayMode::kNone) return;
  if (tray_mode_ == TrayMode::kSystemTray) {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(CorvelCaption());
    tray_->setContextMenu(tray_menu_);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) TrayDoubleClicked();
            });
    tray_->show();
  }
  tray_icon_added_ = true;
}

void CorvelWindow::RemoveTrayIcon() {
  if (tray_ != nullptr) {
    tray_->hide();
    delete tray_;
    tray_ = nullptr;
  }
  tray_icon_added_ = false;
}

void CorvelWindow::TrayDoubleClicked() { showNormal(); }

void CorvelWindow::DatagramArrived(const QByteArray& datagram, const QHostAddress& sender,
                                   quint16 port) {
  tool_.link().OnDatagram(datagram, sender, port);
  driver_.Rearm();
}

void CorvelWindow::TickTimers() { tool_.link().Tick(); }

void CorvelWindow::ExitProgram() {
  RemoveTrayIcon();
  ended_ = true;
  emit Ended();
}

void CorvelWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (ended_) return;
  ended_ = true;
  RemoveTrayIcon();
  tool_.Close();
  emit Ended();
}

void CorvelWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Minimised, the window leaves only its tray icon; any other state shows it again.
  if (isMinimized() && tray_icon_added_) {
    hide();
  } else if (!isMinimized() && !isVisible() && !ended_) {
    show();
  }
}

void CorvelWindow::Present(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  window->setFocus();
}

void CorvelWindow::OpenZumarSettings() { Present(new ZumarSettingsDialog(tool_, this)); }

void CorvelWindow::OpenPiconSettings() { Present(new PiconSettingsDialog(tool_, this)); }

void CorvelWindow::OpenAbout() {
  Present(
      new pellam::ToolAboutBox({QStringLiteral("[Corvel] Version:1.0.0")}, LicenseText(), this));
}

}  // namespace corvel
