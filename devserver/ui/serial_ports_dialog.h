#pragma once

// frmSETCOM: the 32 serial ports, their line settings and the equipment on each. It edits the
// serial-port fields of the settings record and saves the whole file; the ports follow the new
// values at the next start.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <array>
#include <functional>

#include "devserver/device_server_settings.h"
#include "devserver/ui/tool_window.h"

namespace devserver {

class DialogMessages;

class SerialPortsDialog : public ToolWindow {
  Q_OBJECT
 public:
  struct PortControls {
    QCheckBox* chkENABLE = nullptr;
    QComboBox* cmbBR = nullptr;
    QComboBox* cmbPARITY = nullptr;
    QComboBox* cmbDATA = nullptr;
    QComboBox* cmbSB = nullptr;
    QCheckBox* chkDTR = nullptr;
    QCheckBox* chkRTS = nullptr;
    QComboBox* cmbType = nullptr;
    QComboBox* cmbID = nullptr;
    QComboBox* cmbPro = nullptr;
  };

  SerialPortsDialog(DeviceServerSettings& settings, std::function<bool(QString*)> save,
                    DialogMessages& messages, QWidget* parent = nullptr);

  PortControls& port(int n) { return ports_[static_cast<std::size_t>(n)]; }
  QPushButton* cmdOK() const { return cmd_ok_; }
  QPushButton* cmdCANCEL() const { return cmd_cancel_; }
  // Shows the tab of port n.
  void ShowPort(int n);

 private:
  QWidget* BuildPortPage(int n);
  void Load();
  void OnTypeChanged(int n, int index);
  void OnSave();

  DeviceServerSettings& settings_;
  std::function<bool(QString*)> save_;
  DialogMessages& messages_;
  std::array<PortControls, kSerialPortCount + 1> ports_;
  QButtonGroup* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QPushButton* cmd_ok_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
};

}  // namespace devserver
