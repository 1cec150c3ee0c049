#pragma once

// frmAddEditPri, "Add / Edit Event": the window of the event dialog. Its controls mirror
// EventDialogForm and hand the operator's actions to it; Insert and Update store through it.
// Cancel, the close picture and another console window becoming active close it without storing
// anything.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "console/foundation/channel_shortcut_keys.h"
#include "console/rundown/event_dialog_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace foundation {
class TimecodeEdit;
}
namespace platform {
class Clock;
}

namespace rundown::ui {

struct EventDialogDeps {
  EventDialogParts parts;
  // The console's one current time-code entry text.
  QString& timecode_entry_text;
  const platform::Clock& clock;
  std::function<bool()> is_pal;
  // The server channels' shortcut keys, which keep working while the dialog has the focus (only
  // the function keys: the dialog's boxes take the others as typing).
  foundation::ChannelShortcutKeyHandler shortcut_keys = {};
};

class EventDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows a new dialog on the working event (EventDialogShared) with the opener's Tag.
  static EventDialog* Show(EventDialogDeps deps, const QString& tag, QWidget* parent = nullptr);

  EventDialogForm& form() { return *form_; }

  // Insert (cmdOk(0)) and Update (cmdOk(1)); the window closes when the event was stored.
  void Store(bool insert);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EventDialog(EventDialogDeps deps, QWidget* parent);
  void Build();
  void Sync();
  void PlaceFocus();
  void FilterKeys(QWidget* widget);

  EventDialogDeps deps_;
  std::unique_ptr<EventDialogForm> form_;
  bool syncing_ = false;
  QLabel* title_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* id_ = nullptr;
  QComboBox* source_ = nullptr;
  QLineEdit* description_ = nullptr;
  foundation::TimecodeEdit* air_time_ = nullptr;
  foundation::TimecodeEdit* som_ = nullptr;
  foundation::TimecodeEdit* duration_ = nullptr;
  QCheckBox* roll_ = nullptr;
  QCheckBox* advance_ = nullptr;
  QCheckBox* manual_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QCheckBox* hard_ = nullptr;
  QCheckBox* news_ = nullptr;
  QCheckBox* gpi_ = nullptr;
  QLabel* stereo_ = nullptr;
  QLabel* expired_ = nullptr;
  QLabel* not_prepared_ = nullptr;
  QComboBox* roll_speed_ = nullptr;
  QSpinBox* transition_ = nullptr;
  QSpinBox* speed_ = nullptr;
  QWidget* frame_id_ = nullptr;
  QWidget* frame_time_ = nullptr;
  QPoint drag_from_;
};

}  // namespace rundown::ui
