/*
 * Edits the MOS part of a SettingsStore that the caller owns and that must outlive the dialog. The
 * constructor copies the stored values into the widgets, and nothing flows back until Save() reads
 * them, trims the texts and has the whole store written. If writing fails, Save() puts the
 * previous values back and the dialog stays open. Losing activation counts as a cancel, except
 * while saving_ is set.
 */
#include "console/newsroom/ui/mos_settings_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace newsroom {

namespace {

QLineEdit* Text(const char* name, const QString& value, QWidget* parent) {
  auto* edit = new QLineEdit(value, parent);
  // findChild() looks the fields up by this name, so a changed name breaks such lookups.
  edit->setObjectName(name);
  return edit;
}

}  // namespace

MosSettingsDialog::MosSettingsDialog(foundation::SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("frmSetMOS");
  setWindowTitle(QStringLiteral("MOS Settings"));
  const foundation::MosSettings& mos = settings_.MosSettings;
  auto* frame = new QGroupBox(QStringLiteral("MOS Settings"), this);
  chkEnable = new QCheckBox(QStringLiteral("Enable"), frame);
  chkEnable->setObjectName("chkEnable");
  chkEnable->setChecked(mos.Enable);
  chkLogEnable = new QCheckBox(QStringLiteral("Enable Logs"), frame);
  chkLogEnable->setObjectName("chkLogEnable");
  chkLogEnable->setChecked(mos.LogEnable);
  chkLogEnable->setToolTip(
      QStringLiteral("If checked, mos logs are stored in \"C:\\Mos Logs\\\" folder."));
  txtMosID = Text("txtMosID", mos.MosId, frame);
  txtNcsID = Text("txtNcsID", mos.NcsId, frame);
  txtNmgIP = Text("txtNmgIP", mos.NmgIp, frame);
  txtNmgPort = Text("txtNmgPort", mos.NmgPort, frame);

  auto* fields = new QFormLayout(frame);
  fields->addRow(chkEnable);
  fields->addRow(chkLogEnable);
  fields->addRow(QStringLiteral("MOS ID"), txtMosID);
  fields->addRow(QStringLiteral("NCS ID"), txtNcsID);
  fields->addRow(QStringLiteral("NMG IP"), txtNmgIP);
  fields->addRow(QStringLiteral("NMG TCP Port"), txtNmgPort);

  cmdOK = new QPushButton(QStringLiteral("Save"), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName("cmdCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool MosSettingsDialog::Save() {
  foundation::MosSettings& mos = settings_.MosSettings;
  // A copy is needed because mos refers into the shared store, where the assignments below take
  // effect at once.
  const foundation::MosSettings before = mos;
  mos.Enable = chkEnable->isChecked();
  mos.LogEnable = chkLogEnable->isChecked();
  mos.MosId = txtMosID->text().trimmed();
  mos.NcsId = txtNcsID->text().trimmed();
  mos.NmgIp = txtNmgIP->text().trimmed();
  mos.NmgPort = txtNmgPort->text().trimmed();
  QString error;
  if (foundation::SaveSettings(settings_, &error)) return true;
  // The file keeps its old values, so the console does too.
  mos = before;
  // The warning takes the activation from this dialog while it is open. Without the flag
  // changeEvent() would reject the dialog and the operator's entries would be lost.
  saving_ = true;
  QMessageBox::warning(this, QStringLiteral("Warning!"), error);
  saving_ = false;
  return false;
}

void MosSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Only a loss that follows a gained activation closes the dialog, so events before it first
  // became active do nothing. The isVisible() test keeps a dialog already hidden by accept() from
  // being rejected afterwards.
  if (event->type() != QEvent::ActivationChange || saving_) return;
  if (isActiveWindow()) {
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    reject();
  }
}

}  // namespace newsroom
