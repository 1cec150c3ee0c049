#pragma once

// frmSetNic: the local addresses of network cards 1 to 4. Save stores the trimmed boxes and
// writes the settings file; the new addresses take effect at the next start.

#include <QDialog>
#include <array>

#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace foundation {

class SetNicWindow : public QDialog {
  Q_OBJECT
 public:
  SetNicWindow(SettingsStore& settings, const QString& settings_file_path,
               OperatorMessages& messages, QWidget* parent = nullptr);

  QLineEdit* AddressBox(int card) const { return txtIP[static_cast<size_t>(card)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnSave();

  SettingsStore& settings_;
  QString settings_file_path_;
  OperatorMessages& messages_;
  QGroupBox* Frame1;
  std::array<QLabel*, kNetworkCardCount + 1> lbl{};
  std::array<QLineEdit*, kNetworkCardCount + 1> txtIP{};
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  bool was_active_ = false;
  bool saving_ = false;
};

}  // namespace foundation
