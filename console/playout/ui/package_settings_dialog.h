#pragma once

// frmSetMultiPL, "Package Builder Settings": three tabs (the window's thirty shortcut keys, mix
// mode, the default mark duration) over section [MultiPoint]. "Apply And Save" stores what is
// entered and writes the settings file, then closes; "Cancel", or any other window becoming
// active, closes it without change.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <array>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"

namespace foundation {
class TimecodeEdit;
}
namespace platform {
class Clock;
}

namespace playout {

// The 62 entries of a shortcut-key box; the entry index is the stored key code.
QStringList PackageShortcutKeyEntries();

class PackageSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  PackageSettingsDialog(foundation::SettingsStore& settings, const QString& settings_file_path,
                        foundation::OperatorMessages& messages, QString& timecode_entry_text,
                        const platform::Clock& clock, QWidget* parent = nullptr);

  QTabWidget* SSTab1 = nullptr;
  std::array<QComboBox*, foundation::kMultiPointShortcutCount + 1> cmbKey{};
  std::array<QComboBox*, 4> cmbGPO{};
  QComboBox* cmbMix = nullptr;
  QComboBox* cmbGPIFrames = nullptr;
  std::array<QCheckBox*, 2> chkMMEnabled{};
  std::array<QCheckBox*, 2> chkMixStop{};
  foundation::TimecodeEdit* txtDur = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyAndSave();

  foundation::SettingsStore& settings_;
  QString settings_file_path_;
  foundation::OperatorMessages& messages_;
  const platform::Clock& clock_;
  bool busy_ = false;
};

}  // namespace playout
