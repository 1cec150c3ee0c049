#pragma once

// frmVDINFO on screen: the row editor's fields, its kill-date panel with a month calendar and
// its own title strip. The logic is RowEditor; the dialog reloads on every request and closes
// itself half a second after it has lost the activation.

#include <QWidget>
#include <functional>

#include "console/windows/row_editor.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace foundation {
class ClockTimerDriver;
class TimecodeEdit;
}  // namespace foundation
namespace station {
class PictureLists;
}

namespace windows {

class RowEditorDialog : public QWidget {
  Q_OBJECT
 public:
  RowEditorDialog(RowEditorContext& context, const station::PictureLists& pictures,
                  QWidget* parent = nullptr);

  RowEditor& logic() { return logic_; }
  // A request: the fields are read afresh from the row it names. False when its list is gone.
  bool Open(ListKind kind, int window, int column);

  QLineEdit* id_box() const { return id_; }
  QLineEdit* description_box() const { return description_; }
  foundation::TimecodeEdit* start_box() const { return start_; }
  foundation::TimecodeEdit* end_box() const { return end_; }
  foundation::TimecodeEdit* duration_box() const { return duration_; }
  QComboBox* agency_box() const { return agency_; }
  QComboBox* type_box() const { return type_; }
  QLabel* kill_date_label() const { return kill_date_; }
  QWidget* date_panel() const { return date_panel_; }
  QCalendarWidget* calendar() const { return calendar_; }
  QPushButton* ok_button() const { return ok_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void ShowFields();
  void ShowTitle();
  void SetFocusByColumn();
  void ShowDatePanel();
  void TakeDate();
  void Confirm();

  RowEditorContext& context_;
  const station::PictureLists& pictures_;
  RowEditor logic_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  bool filling_ = false;

  QLabel* img_form_ = nullptr;
  QLineEdit* id_ = nullptr;
  QLineEdit* description_ = nullptr;
  QComboBox* agency_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* kill_date_ = nullptr;
  foundation::TimecodeEdit* start_ = nullptr;
  foundation::TimecodeEdit* end_ = nullptr;
  foundation::TimecodeEdit* duration_ = nullptr;
  QWidget* tape_part_ = nullptr;
  QLineEdit* tape_ = nullptr;
  QLineEdit* store_room_ = nullptr;
  QLineEdit* bin_ = nullptr;
  QWidget* date_panel_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QPushButton* date_ok_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace windows
