#pragma once

// frmSetZyrk, "Server Settings": the 32 server channels on one tab each. A tab's controls are
// made the first time it is shown; until then the tab's values stay in the form the dialog
// opened with, which is what makes the dialog open quickly. "Apply And Save" stores every tab,
// writes the settings file, asks every channel for its video format (so the labels get their
// "-SD" / "-HD" ending back) and has every window redraw its channel labels.

#include <QColor>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "console/foundation/clock_timer.h"
#include "console/windows/server_settings_form.h"
#include "console/windows/ui/device_settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class Clock;
}
namespace serverlink {
class ServerLink;
class ChannelViewSink;
}  // namespace serverlink

namespace windows {

struct ServerSettingsDeps {
  serverlink::ServerLink& link;
  // The main window's view sink: RedrawChannelLabels reaches every window that shows labels.
  serverlink::ChannelViewSink& views;
  const platform::Clock& clock;
  // The colour dialog; nullopt when the operator cancels. Empty: the toolkit's colour dialog,
  // opened on the dialog and answered later.
  std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> choose_color = {};
};

class ServerSettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  ServerSettingsDialog(DeviceSettingsDeps deps, ServerSettingsDeps server, QWidget* parent);
  ~ServerSettingsDialog() override;

  // The controls of channel n's tab (made when missing).
  struct Tab {
    QLineEdit* txtLB = nullptr;
    QCheckBox* chkKL = nullptr;
    QComboBox* cmbNicOne = nullptr;
    QLineEdit* txtIPOne = nullptr;
    QComboBox* cmbNicTwo = nullptr;
    QLineEdit* txtIPTwo = nullptr;
    QComboBox* cmbNUM = nullptr;
    QComboBox* cmbSrc = nullptr;
    QLineEdit* txtIn = nullptr;
    QLineEdit* txtSrcLb = nullptr;
    QComboBox* cmbDes = nullptr;
    QLineEdit* txtOut = nullptr;
    QLineEdit* txtDesLb = nullptr;
    QLabel* lblPS = nullptr;
    QComboBox* cmbProZyrk = nullptr;
    QPushButton* cmdColor = nullptr;
    QComboBox* cmbTallyGPI = nullptr;
    QComboBox* cmbRollKey = nullptr;
    QComboBox* cmbCueKey = nullptr;
    QComboBox* cmbCueNextKey = nullptr;
    QComboBox* cmbEjectKey = nullptr;
    QComboBox* cmbMuteKey = nullptr;
    QComboBox* cmbRollGPI = nullptr;
    QComboBox* cmbCueGPI = nullptr;
    QComboBox* cmbCueNextGPI = nullptr;
    QComboBox* cmbPlayGPO = nullptr;
  };
  const Tab& TabOf(int channel);
  bool TabBuilt(int channel) const;
  QTabWidget* tabs() const { return tabs_; }

  // timeUpdate's tick: rebuilds the partner lists when due.
  void RunPartnerRefresh();
  bool PartnerRefreshPending() const { return refresh_.Running(); }
  // The colour of a channel's button (a 0xBBGGRR number).
  double ChannelColor(int channel) const {
    return form_.channels[size_t(channel)].background_color;
  }

 protected:
  std::optional<FormProblem> CheckForm() override;
  void StoreForm(foundation::SettingsStore& settings) override;
  void AfterSave() override;

 private:
  void BuildTab(int channel);
  void ShowChannel(int channel);
  void ReadTabs();
  void LabelEdited();
  void ChooseColor(int channel);
  void PaintColor(int channel);

  ServerSettingsDeps server_;
  ServerSettingsForm form_;
  std::array<QString, foundation::kServerChannelCount + 1> partner_names_;
  std::array<Tab, foundation::kServerChannelCount + 1> tab_;
  QTabWidget* tabs_ = nullptr;
  QStringList card_entries_;
  QStringList router_entries_;
  PartnerListRefresh refresh_;
  std::unique_ptr<foundation::ClockTimerDriver> refresh_driver_;
};

}  // namespace windows
