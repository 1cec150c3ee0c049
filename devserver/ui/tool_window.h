#pragma once

// The device server's settings dialogs and test window: modeless, filled from the record each
// time they open, destroyed when they close, and closed without storing when another window of
// the program becomes active.

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <utility>

namespace devserver {

class DialogMessages;

class ToolWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ToolWindow(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

  // The end of every dialog's Save: writes the whole settings file, then tells the operator a
  // restart is needed and closes, or says why the file could not be written and stays open.
  void SaveAndClose(const std::function<bool(QString*)>& save, DialogMessages& messages);
};

// The drop-down lists of the dialogs store the position of their selection + 1 (0 without one).
// SelectPosition selects an entry the list has and otherwise leaves the list as it is.
void SelectPosition(QComboBox* list, int position);
std::int16_t StoredPosition(const QComboBox* list);
std::int16_t CheckedFlag(const QCheckBox* box);
// The Save and Cancel buttons below a settings dialog's tabs; Cancel closes without storing.
std::pair<QPushButton*, QPushButton*> AddSaveCancelRow(QDialog* dialog, QBoxLayout* layout,
                                                       const QString& save_text,
                                                       const QString& cancel_text);
// Clears the list, adds the twenty router protocols in their order and selects the first.
void FillRouterProtocols(QComboBox* list);

}  // namespace devserver
