#pragma once

// frmSetNetDevices: the eight network-attached devices, their address, port, TCP or UDP, and the
// equipment behind them. Only routers can be enabled; VTRs are refused on the network.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "devserver/device_server_settings.h"
#include "devserver/ui/tool_window.h"

namespace devserver {

class DialogMessages;

class NetworkDevicesDialog : public ToolWindow {
  Q_OBJECT
 public:
  struct DeviceControls {
    QCheckBox* chkEnabled = nullptr;
    QLineEdit* txtIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QComboBox* cmbTCPType = nullptr;
    QComboBox* cmbType = nullptr;
    QComboBox* cmbID = nullptr;
    QComboBox* cmbPro = nullptr;
  };

  NetworkDevicesDialog(DeviceServerSettings& settings, std::function<bool(QString*)> save,
                       DialogMessages& messages, QWidget* parent = nullptr);

  DeviceControls& device(int n) { return devices_[static_cast<std::size_t>(n)]; }
  QTabWidget* tabs() const { return tabs_; }
  QPushButton* cmdOK() const { return cmd_ok_; }
  QPushButton* cmdCANCEL() const { return cmd_cancel_; }

 private:
  QWidget* BuildDevicePage(int n);
  void Load();
  void OnTypeChanged(int n, int index);
  void OnSave();

  DeviceServerSettings& settings_;
  std::function<bool(QString*)> save_;
  DialogMessages& messages_;
  std::array<DeviceControls, kNetDeviceCount + 1> devices_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* cmd_ok_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
};

}  // namespace devserver
