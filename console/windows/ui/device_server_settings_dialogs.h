/*
 * Declares three modeless dialogs that share one pattern: the constructor builds and fills the
 * controls, and the protected overrides let the base class check and store them during a save. Tab
 * arrays have one element more than there are devices, so a device number serves directly as index
 * and element 0 stays empty. The control pointers do not own anything; Qt's parent-child tree
 * deletes the widgets with the dialog.
 */
#pragma once

// The settings dialogs of the devices reached through the device server: frmSetVTR "VTR
// Settings" (16 tabs), frmSetRTR "Router Settings" (8 router tabs and "Monitor") and frmSetGPI
// "GPI Settings" (4 devices with 36 output descriptions each).

#include <array>
#include <functional>

#include "console/windows/device_server_settings_forms.h"
#include "console/windows/ui/device_settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace foundation {
class TimecodeEdit;
}

namespace windows {

// The controls of one device's link fields.
struct DeviceLinkControls {
  // Null until BuildLinkControls has run, and in element 0 of each tab array for good.
  QLineEdit* txtLB = nullptr;
  QCheckBox* chkKL = nullptr;
  QComboBox* cmbNIC = nullptr;
  QLineEdit* txtIP = nullptr;
  QLineEdit* txtPT = nullptr;
  QComboBox* cmbNUM = nullptr;
};

class VtrSettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  // `labels_changed` is VtrLabelsChanged (VTR windows 0..8), set by a save.
  VtrSettingsDialog(DeviceSettingsDeps deps, std::array<bool, 9>& labels_changed, QWidget* parent);

  struct Tab {
    DeviceLinkControls link;
    foundation::TimecodeEdit* txtTC = nullptr;
    QComboBox* cmbSRC = nullptr;
    QLineEdit* txtIN = nullptr;
    QLineEdit* txtSRCLB = nullptr;
    QComboBox* cmbDES = nullptr;
    QLineEdit* txtOUT = nullptr;
    QLineEdit* txtDESLB = nullptr;
  };
  // `vtr` runs from 1 to kVtrCount. The reference lives only as long as the dialog, which deletes
  // itself on closing.
  const Tab& TabOf(int vtr) const { return tab_[size_t(vtr)]; }
  QTabWidget* tabs() const { return tabs_; }

 protected:
  std::optional<FormProblem> CheckForm() override;
  void StoreForm(foundation::SettingsStore& settings) override;
  void AfterSave() override;

 private:
  VtrSettingsForm ReadForm() const;

  // Belongs to the caller and is written after a successful save, so the array must outlive this
  // modeless dialog.
  std::array<bool, 9>& labels_changed_;
  std::array<Tab, foundation::kVtrCount + 1> tab_;
  QTabWidget* tabs_ = nullptr;
};

class RouterSettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  RouterSettingsDialog(DeviceSettingsDeps deps, QWidget* parent);

  // `router` counts from 1. The Monitor page is not in this array; its controls are the public
  // pointers below.
  const DeviceLinkControls& RouterTab(int router) const { return tab_[size_t(router)]; }
  QTabWidget* tabs() const { return tabs_; }
  QCheckBox* chkMONEN = nullptr;
  QComboBox* cmbDES = nullptr;
  QLineEdit* txtOUT = nullptr;
  QLineEdit* txtDESLB = nullptr;
  QCheckBox* chkQCMONEN = nullptr;
  QComboBox* cmbQCDes = nullptr;
  QLineEdit* txtQCOut = nullptr;
  QLineEdit* txtQCDesLB = nullptr;

 protected:
  std::optional<FormProblem> CheckForm() override;
  void StoreForm(foundation::SettingsStore& settings) override;

 private:
  RouterSettingsForm ReadForm() const;

  std::array<DeviceLinkControls, foundation::kRouterCount + 1> tab_;
  QTabWidget* tabs_ = nullptr;
};

class GpiSettingsDialog : public DeviceSettingsDialog {
  Q_OBJECT
 public:
  GpiSettingsDialog(DeviceSettingsDeps deps, QWidget* parent);

  struct Tab {
    DeviceLinkControls link;
    // Indexed by output number. The braces make every pointer null, including the unused element
    // 0.
    std::array<QLineEdit*, foundation::kGpiOutputLabelCount + 1> txtOUT{};  // 1..36
  };
  const Tab& TabOf(int device) const { return tab_[size_t(device)]; }
  QTabWidget* tabs() const { return tabs_; }

 protected:
  std::optional<FormProblem> CheckForm() override;
  void StoreForm(foundation::SettingsStore& settings) override;

 private:
  GpiSettingsForm ReadForm() const;

  // The dialog keeps one Tab per device number, each with its link controls and its own set of
  // output boxes.
  std::array<Tab, foundation::kGpiDeviceCount + 1> tab_;
  QTabWidget* tabs_ = nullptr;
};

}  // namespace windows
