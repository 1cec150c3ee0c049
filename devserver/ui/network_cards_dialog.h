#pragma once

// frmSETNIC: the address and UDP port of the four network cards on which the device server
// listens for consoles. The port is shown but changed only in the settings file.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <functional>

#include "devserver/device_server_settings.h"
#include "devserver/ui/tool_window.h"

namespace devserver {

class DialogMessages;

class NetworkCardsDialog : public ToolWindow {
  Q_OBJECT
 public:
  NetworkCardsDialog(DeviceServerSettings& settings, std::function<bool(QString*)> save,
                     DialogMessages& messages, QWidget* parent = nullptr);

  QLineEdit* txtIP(int card) const { return ip_[static_cast<std::size_t>(card)]; }
  QLineEdit* txtPT(int card) const { return port_[static_cast<std::size_t>(card)]; }
  QTabWidget* tabs() const { return tabs_; }
  QPushButton* cmdOK() const { return cmd_ok_; }
  QPushButton* cmdCANCEL() const { return cmd_cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSave();

  DeviceServerSettings& settings_;
  std::function<bool(QString*)> save_;
  DialogMessages& messages_;
  QTabWidget* tabs_ = nullptr;
  std::array<QLineEdit*, kCardCount + 1> ip_{};
  std::array<QLineEdit*, kCardCount + 1> port_{};
  QPushButton* cmd_ok_ = nullptr;
  QPushButton* cmd_cancel_ = nullptr;
};

}  // namespace devserver
