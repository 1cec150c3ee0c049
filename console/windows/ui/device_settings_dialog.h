#pragma once

// What every device settings dialog has in common: one modeless instance built afresh from the
// settings store; "Apply And Save" (or "Save") checks the privilege again, refuses values it
// cannot store (naming the tab and field), stores the dialog's values and writes the settings
// file, closing only when all of that worked; "Cancel", and another window of the console
// becoming active, close it without storing anything. The controls' builders and key filters
// the dialogs share are here too.

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "console/windows/device_settings_form.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
}

namespace windows {

struct DeviceSettingsDeps {
  foundation::SettingsStore& settings;
  QString settings_file_path;
  const foundation::UserTable& users;
  // The privilege refusal.
  foundation::OperatorMessages& messages;
  // Every other message of the dialogs, titled "Warning!".
  station::OperatorDialogs& dialogs;
  // The one current text of the console's time-code boxes.
  QString& timecode_entry_text;
  const platform::Clock& clock;
  // The activity log (a refused save is written there).
  std::function<void(const QString& line)> log = {};
};

class DeviceSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // The dialog's "Apply And Save".
  void ApplyAndSave();

 protected:
  DeviceSettingsDialog(DeviceSettingsDeps deps, const QString& object_name, const QString& caption,
                       QWidget* parent);
  // Puts `content` above the buttons cmdOK (`ok_caption`) and cmdCancel.
  void SetContent(QWidget* content, const QString& ok_caption = kApplyAndSaveCaption);

  // The first value the operator changed that cannot be stored.
  virtual std::optional<FormProblem> CheckForm() { return std::nullopt; }
  // The dialog's values into `settings` (first a copy of the store, for the length check, then
  // the store itself).
  virtual void StoreForm(foundation::SettingsStore& settings) = 0;
  // Puts the values into the store; a text is a failure to show, and the dialog then stays open
  // with nothing written.
  virtual std::optional<QString> Commit();
  // After the file was written, before the dialog closes.
  virtual void AfterSave() {}

  void Warn(const QString& text);
  const DeviceSettingsDeps& deps() const { return deps_; }

  void changeEvent(QEvent* event) override;

 private:
  void CloseIfAnotherWindowIsActive();

  DeviceSettingsDeps deps_;
};

// --- Controls the dialogs share ---

// "name(n)", the name of element n of a control array.
QString ControlName(const char* name, int n);
// A text box; `max_length` characters, or more when the shown text is longer (a value is never
// cut by showing it).
QLineEdit* TextBox(QWidget* parent, const QString& name, int max_length,
                   Qt::Alignment alignment = Qt::AlignLeft);
void ShowText(QLineEdit* box, const QString& text);
QComboBox* ListBox(QWidget* parent, const QString& name, const QStringList& entries);

// A key filter for boxes that keep only some characters: a typed character passes when
// `accepted` takes its code (backspace is 8); keys that type nothing (the caret keys) pass.
class CharacterKeyFilter : public QObject {
 public:
  CharacterKeyFilter(std::function<bool(int code)> accepted, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool(int)> accepted_;
};
// Number boxes (digits and backspace), address boxes (digits, the period and backspace), and
// free-text boxes (FilterTextKey of the console's Unicode mode).
void FilterDigits(QLineEdit* box);
void FilterAddress(QLineEdit* box);
void FilterText(QLineEdit* box, bool unicode_mode);

// The "Router Settings" group of a server channel and of a VTR: a source row (router, input
// number, label) over a destination row (router, output number, label). `names` are the stems
// of the six controls' names in that order, numbered with `n`.
struct RouterPairControls {
  QGroupBox* group = nullptr;
  QComboBox* source_router = nullptr;
  QLineEdit* input = nullptr;
  QLineEdit* source_label = nullptr;
  QComboBox* destination_router = nullptr;
  QLineEdit* output = nullptr;
  QLineEdit* destination_label = nullptr;
};
RouterPairControls BuildRouterPair(QWidget* parent, int n, const QStringList& routers,
                                   bool unicode_mode, const std::array<const char*, 6>& names);

}  // namespace windows
