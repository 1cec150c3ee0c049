#pragma once

// frmMain: the device server's window. It runs the start-up, opens minimized, shows a start-up
// failure once, opens the settings dialogs, the VTR test window and the about window, and asks
// before the program may close.

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "devserver/ui/about_window.h"
#include "devserver/ui/close_confirm_window.h"
#include "devserver/ui/network_cards_dialog.h"
#include "devserver/ui/network_devices_dialog.h"
#include "devserver/ui/serial_ports_dialog.h"
#include "devserver/ui/vtr_test_window.h"

namespace devserver {

class DeviceServer;
class DialogMessages;

class DeviceServerWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window's height: 2955 twips.
  static constexpr int kHeight = 197;

  DeviceServerWindow(DeviceServer& server, DialogMessages& messages, QWidget* parent = nullptr);

  // The load of the window: the server's start-up, then minimized, or restored with the error
  // box due one second later when a step failed.
  void Start();

  bool ExitAllowed() const { return exit_allowed_; }

  QAction* menuSetComm() const { return menu_set_comm_; }
  QAction* menuSetNetDevices() const { return menu_set_net_devices_; }
  QAction* menuSetNic() const { return menu_set_nic_; }
  QAction* menuTestVTR() const { return menu_test_vtr_; }
  QAction* menuABOUT() const { return menu_about_; }

  SerialPortsDialog* serial_ports_dialog() const { return serial_ports_; }
  NetworkCardsDialog* network_cards_dialog() const { return network_cards_; }
  NetworkDevicesDialog* network_devices_dialog() const { return network_devices_; }
  VtrTestWindow* vtr_test_window() const { return vtr_test_; }
  AboutWindow* about_window() const { return about_; }
  CloseConfirmWindow* close_window() const { return close_window_; }

 signals:
  // The window has closed for good: the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowStartupError();
  template <typename Window>
  void ShowWindow(QPointer<Window>& slot, Window* created);

  DeviceServer& server_;
  DialogMessages& messages_;
  bool exit_allowed_ = false;
  QTimer time_error_;
  QTimer time_close_;
  QAction* menu_set_comm_ = nullptr;
  QAction* menu_set_net_devices_ = nullptr;
  QAction* menu_set_nic_ = nullptr;
  QAction* menu_test_vtr_ = nullptr;
  QAction* menu_about_ = nullptr;
  QPointer<SerialPortsDialog> serial_ports_;
  QPointer<NetworkCardsDialog> network_cards_;
  QPointer<NetworkDevicesDialog> network_devices_;
  QPointer<VtrTestWindow> vtr_test_;
  QPointer<AboutWindow> about_;
  QPointer<CloseConfirmWindow> close_window_;
};

}  // namespace devserver
