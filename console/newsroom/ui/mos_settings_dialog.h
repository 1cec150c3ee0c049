#pragma once

// frmSetMOS: the MOS link's settings. "Save" takes the two switches and the four texts (each
// trimmed), writes the whole settings file and closes; "Cancel", and the dialog losing the
// focus, close it without saving. Open connections are not restarted: the values count from the
// next connection attempt and the next message.

#include <QDialog>

#include "console/foundation/settings_store.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace newsroom {

class MosSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  MosSettingsDialog(foundation::SettingsStore& settings, QWidget* parent = nullptr);

  // Saves as the "Save" button does; false (the dialog stays open, the error shown) when the
  // settings file could not be written.
  bool Save();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  foundation::SettingsStore& settings_;
  QCheckBox* chkEnable;
  QCheckBox* chkLogEnable;
  QLineEdit* txtMosID;
  QLineEdit* txtNcsID;
  QLineEdit* txtNmgIP;
  QLineEdit* txtNmgPort;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  bool was_active_ = false;
  bool saving_ = false;
};

}  // namespace newsroom
