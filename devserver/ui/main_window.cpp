#include "devserver/ui/main_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "devserver/device_server.h"
#include "devserver/device_server_texts.h"
#include "devserver/ui/about_window.h"
#include "devserver/ui/close_confirm_window.h"
#include "devserver/ui/dialog_messages.h"
#include "devserver/ui/network_cards_dialog.h"
#include "devserver/ui/network_devices_dialog.h"
#include "devserver/ui/serial_ports_dialog.h"
#include "devserver/ui/vtr_test_window.h"

namespace devserver {
namespace {

constexpr int kErrorDelayMs = 1000;
constexpr int kCloseDelayMs = 250;
constexpr int kWidth = 360;

}  // namespace

DeviceServerWindow::DeviceServerWindow(DeviceServer& server, DialogMessages& messages,
                                       QWidget* parent)
    : QMainWindow(parent), server_(server), messages_(messages) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kWidth, kHeight);
  setStyleSheet(
      QStringLiteral("DeviceServerWindow { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                     "stop:0 #203050, stop:1 #101820); }"));

  QMenu* settings = menuBar()->addMenu(DeviceServerText(102));
  settings->setObjectName(QStringLiteral("menuSet"));
  menu_set_comm_ = settings->addAction(DeviceServerText(103));
  menu_set_net_devices_ = settings->addAction(QStringLiteral("Network Devices"));
  menu_set_nic_ = settings->addAction(DeviceServerText(104));
  QMenu* test = menuBar()->addMenu(DeviceServerText(105));
  test->setObjectName(QStringLiteral("menuTest"));
  menu_test_vtr_ = test->addAction(DeviceServerText(106));
  menu_about_ = menuBar()->addAction(DeviceServerText(107));

  const auto save = [this](QString* error) { return server_.SaveSettings(error); };
  connect(menu_set_comm_, &QAction::triggered, this, [this, save] {
    ShowWindow(
        serial_ports_,
        serial_ports_ ? nullptr : new SerialPortsDialog(server_.settings(), save, messages_, this));
  });
  connect(menu_set_net_devices_, &QAction::triggered, this, [this, save] {
    ShowWindow(network_devices_, network_devices_ ? nullptr
                                                  : new NetworkDevicesDialog(
                                                        server_.settings(), save, messages_, this));
  });
  connect(menu_set_nic_, &QAction::triggered, this, [this, save] {
    ShowWindow(network_cards_,
               network_cards_ ? nullptr
                              : new NetworkCardsDialog(server_.settings(), save, messages_, this));
  });
  connect(menu_test_vtr_, &QAction::triggered, this, [this] {
    ShowWindow(vtr_test_, vtr_test_ ? nullptr : new VtrTestWindow(server_.engine(), this));
  });
  connect(menu_about_, &QAction::triggered, this,
          [this] { ShowWindow(about_, about_ ? nullptr : new AboutWindow(this)); });

  time_error_.setSingleShot(true);
  time_error_.setInterval(kErrorDelayMs);
  connect(&time_error_, &QTimer::timeout, this, &DeviceServerWindow::ShowStartupError);
  time_close_.setSingleShot(true);
  time_close_.setInterval(kCloseDelayMs);
  connect(&time_close_, &QTimer::timeout, this, [this] {
    exit_allowed_ = true;
    close();
  });
}

template <typename Window>
void DeviceServerWindow::ShowWindow(QPointer<Window>& slot, Window* created) {
  if (created != nullptr) slot = created;
  slot->show();
  slot->raise();
  slot->activateWindow();
}

void DeviceServerWindow::Start() {
  setWindowTitle(DeviceServer::Caption());
  server_.Start();
  if (!server_.StartupErrorText().trimmed().isEmpty()) {
    showNormal();
    time_error_.start();
  } else {
    showMinimized();
  }
}

void DeviceServerWindow::ShowStartupError() {
  messages_.Show(QMessageBox::Warning, DeviceServerText(135), server_.StartupErrorText(), this);
  exit_allowed_ = true;
}

void DeviceServerWindow::closeEvent(QCloseEvent* event) {
  if (exit_allowed_) {
    server_.Shutdown();
    event->accept();
    emit Closed();
    return;
  }
  event->ignore();
  if (!close_window_) {
    close_window_ = new CloseConfirmWindow(this);
    connect(close_window_, &CloseConfirmWindow::ExitConfirmed, &time_close_,
            qOverload<>(&QTimer::start));
  }
  close_window_->show();
  close_window_->raise();
}

}  // namespace devserver
