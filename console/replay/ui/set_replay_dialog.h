#pragma once

// frmSetEVS, "Replay Settings": four tabs (server channels, fonts and labels, remote consoles,
// other options) over the replay settings. "Apply And Save" stores what is entered and writes
// the settings file, then closes; a failed write says why and leaves the dialog open with what
// was entered. "Cancel", or any other window becoming active, closes it without change.

#include <QDialog>
#include <QFont>
#include <array>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace foundation {
class TimecodeEdit;
}
namespace platform {
class Clock;
}

namespace replay::ui {

class SetReplayDialog : public QDialog {
  Q_OBJECT
 public:
  // `timecode_entry_text` is the text shared by the replay module's time-code boxes.
  SetReplayDialog(foundation::SettingsStore& settings, const QString& settings_file_path,
                  foundation::OperatorMessages& messages, QString& timecode_entry_text,
                  const platform::Clock& clock, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  QComboBox* ingest(int n) const { return cmbIngest[static_cast<std::size_t>(n)]; }
  QComboBox* playout(int n) const { return cmbPlayout[static_cast<std::size_t>(n)]; }
  QLineEdit* remote_address(int n) const { return txtIP[static_cast<std::size_t>(n)]; }
  foundation::TimecodeEdit* mark_out() const { return txtMarkOut; }
  QLabel* font_label() const { return lblFont; }
  // "Change Bank Font" ends with this font chosen.
  void ChooseFont(const QFont& font);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void OnApplyAndSave();

  foundation::SettingsStore& settings_;
  QString settings_file_path_;
  foundation::OperatorMessages& messages_;
  const platform::Clock& clock_;
  QTabWidget* tabs_;
  std::array<QComboBox*, 5> cmbIngest{};
  std::array<QComboBox*, 5> cmbPlayout{};
  QLabel* lblFont;
  QPushButton* cmdFont;
  std::array<QLineEdit*, 5> txtAngle{};
  std::array<QLineEdit*, 5> txtName{};
  std::array<QLineEdit*, 5> txtIP{};
  QLineEdit* txtPrefix;
  QLineEdit* txtAppend;
  foundation::TimecodeEdit* txtMarkOut;
  QCheckBox* chkMetaData;
  QCheckBox* chkMarkInOnOut;
  QCheckBox* chkMarkInAutoSave;
  QCheckBox* chkMarkInJog;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QFont chosen_font_;
  // While its own font dialog or message box is up the dialog stays.
  bool busy_ = false;
};

}  // namespace replay::ui
