#pragma once

// Three small device settings dialogs: frmSetJLC "Search Knob Settings" (a function per knob key
// for each device class), frmSetZumar "ZUMAR Settings" (the server's four user-field titles) and
// frmSetVedEvuvo "GPI Settings (VedEvuvo)" (the Modbus GPI box's port and unit address, applied
// to the box's port at once).

#include <QStringList>
#include <array>

#include "console/windows/knob_key_settings_form.h"
#include "console/windows/titles_and_modbus_forms.h"
#include "console/windows/ui/device_settings_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace windows {

class KnobKeySettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  KnobKeySettingsDialog(DeviceSettingsDeps deps, QWidget* parent);

  QPushButton* KeyButton(KnobKeyClass c, int key) const;
  QMenu* PopupMenu(KnobKeyClass c) const { return page_[Index(c)].menu; }
  QLabel* Display(KnobKeyClass c) const { return page_[Index(c)].display; }
  QLabel* KnobPicture(KnobKeyClass c) const { return page_[Index(c)].picture; }
  const KnobKeySettingsForm& working() const { return working_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void StoreForm(foundation::SettingsStore& settings) override;

 private:
  struct Page {
    QLabel* picture = nullptr;
    QLabel* display = nullptr;
    QMenu* menu = nullptr;
    std::array<QPushButton*, kKnobDialogKeyCount> keys{};
    QStringList names;
  };
  static size_t Index(KnobKeyClass c) { return static_cast<size_t>(c); }
  void BuildPage(QTabWidget* tabs, KnobKeyClass c, const QString& caption, const char* key_name,
                 const char* display_name, const char* menu_name);
  void ShowKeyName(KnobKeyClass c, int key);

  KnobKeySettingsForm working_;
  std::array<Page, 3> page_;
  // The key whose pop-up menu is open.
  int pressed_key_ = -1;
};

class UserFieldTitlesDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  UserFieldTitlesDialog(DeviceSettingsDeps deps, QWidget* parent);
  std::array<QLineEdit*, foundation::kUserFieldCount + 1> txtUF{};
  std::array<QLabel*, foundation::kUserFieldCount + 1> lblUF{};

 protected:
  void StoreForm(foundation::SettingsStore& settings) override;
};

class ModbusSettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  ModbusSettingsDialog(DeviceSettingsDeps deps, devices::GpiDevices& gpi,
                       station::AreaRegistry& registry, QWidget* parent);
  QComboBox* cmbCom = nullptr;
  QComboBox* cmbModBus = nullptr;

 protected:
  void StoreForm(foundation::SettingsStore& settings) override;
  std::optional<QString> Commit() override;

 private:
  ModbusSettingsForm ReadForm() const;

  devices::GpiDevices& gpi_;
  station::AreaRegistry& registry_;
};

}  // namespace windows
