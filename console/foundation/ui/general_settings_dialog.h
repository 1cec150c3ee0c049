#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <optional>

#include "console/foundation/general_settings_form.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/users.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace station {
class KnobPort;
class OperatorDialogs;
}  // namespace station

namespace platform {
class Clock;
}

namespace foundation {

class TimecodeEdit;

// What the general settings dialog works with; the composition fills it.
struct GeneralSettingsDeps {
  SettingsStore& settings;
  QString settings_file_path;
  station::KnobPort& knob_port;
  station::OperatorDialogs& dialogs;
  // The one current text of the console's time-code boxes.
  QString& timecode_entry_text;
  const platform::Clock& clock;
  // Whether the server has reported IDs longer than 8 characters (LongIdMode).
  std::function<bool()> long_id_mode = {};
  // menuSetKnob: enabled for the JLCooper knob only.
  std::function<void(bool enabled)> set_knob_menu_enabled = {};
  // Font 1 to the ID and description labels of the open server, VTR, segmenting and digitise
  // windows; font 2 to the catalogue browser's grid, which is then refilled.
  std::function<void(const QFont& font)> apply_id_label_font = {};
  std::function<void(const QFont& font)> apply_catalogue_font = {};
  // The activity log (a refused save is written there).
  std::function<void(const QString& line)> log = {};
  // The colour and font dialogs; nullopt when the operator cancels. Empty: the system dialogs.
  std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> choose_color = {};
  std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> choose_font = {};
};

// frmSetGen, "General Settings": the console-wide settings in seven tabs. "Apply And Save"
// stores them, reopens the knob's port and writes the settings file; "Cancel", and another
// window of the console becoming active, close it without storing anything.
class GeneralSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens the dialog for an administrator only: the privilege gate is asked first. nullptr when
  // refused.
  static GeneralSettingsDialog* Open(const UserTable& users, OperatorMessages& messages,
                                     GeneralSettingsDeps deps, QWidget* parent = nullptr);

  // The dialog's "Apply And Save".
  void ApplyAndSave();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  GeneralSettingsDialog(GeneralSettingsDeps deps, QWidget* parent);
  void BuildColorTab(QTabWidget* tabs, const QString& caption, const QString& name,
                     std::array<double, kColorCount + 1>& colors,
                     std::array<QLabel*, kColorCount + 1>& swatches);
  void BuildDurationsTab(QTabWidget* tabs);
  void BuildOtherTab(QTabWidget* tabs);
  void BuildFontsTab(QTabWidget* tabs);
  void BuildBankTab(QTabWidget* tabs);
  void BuildGuiTab(QTabWidget* tabs);
  void ShowForm();
  GeneralSettingsForm ReadForm() const;
  void ChooseColor(std::array<double, kColorCount + 1>& colors,
                   std::array<QLabel*, kColorCount + 1>& swatches, int n);
  void ChooseFont(int n);
  void ShowFont(int n);
  void Warn(const QString& text, std::function<void()> then = {});
  void StoreAndSave(const GeneralSettingsForm& form);
  void CloseIfAnotherWindowIsActive();

  GeneralSettingsDeps deps_;
  bool unicode_at_open_ = false;
  std::array<double, kColorCount + 1> catalogue_colors_{};
  std::array<double, kColorCount + 1> other_colors_{};
  std::array<FormFont, kGeneralSettingsFontCount + 1> fonts_;

  std::array<QLabel*, kColorCount + 1> lblSBCOLOR{};
  std::array<QLabel*, kColorCount + 1> lblOTCOLOR{};
  std::array<TimecodeEdit*, kDefaultDurationCount + 1> txtDur{};
  std::array<TimecodeEdit*, kSegmentingSplitCount + 1> txtSEGDur{};
  QCheckBox* chkCrashOn;
  QCheckBox* chkCrashOff;
  QCheckBox* chkDTAOn;
  QCheckBox* chkDTAOff;
  QComboBox* cmbMaxRec;
  QCheckBox* chkDosID;
  QCheckBox* chkDosOther;
  QCheckBox* chkUnicodeOn;
  QCheckBox* chkUnicodeOff;
  QCheckBox* chkNTSC;
  QCheckBox* chkPAL;
  QCheckBox* chkSEARCH;
  QComboBox* cmbSEARCH;
  QComboBox* cmbType;
  QComboBox* cmbSpeed;
  QComboBox* cmbRange;
  QComboBox* cmbJogSpeed;
  QCheckBox* chkKnobEnable;
  QCheckBox* chkTBarEnable;
  QComboBox* cmbUDP;
  QComboBox* cmbZyrkMAX;
  std::array<QLabel*, kGeneralSettingsFontCount + 1> lblFONT{};
  QCheckBox* chkBankOn;
  QCheckBox* chkBankOff;
  QComboBox* cmbBank;
  QCheckBox* chkSSChan1;
  QCheckBox* chkSSChan2;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
};

// The colour of a swatch: the settings' 24-bit RGB number has red in its low byte.
QColor ColorOfSetting(double value);
double SettingOfColor(const QColor& color);

}  // namespace foundation
