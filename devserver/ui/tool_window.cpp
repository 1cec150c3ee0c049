/*
 * Holds what the settings dialogs share: window behaviour, the end of a save, and helpers that
 * convert between list positions and stored numbers. A dialog fills its lists through
 * SelectPosition, reads them back through StoredPosition and CheckedFlag, and ends with
 * SaveAndClose.
 */
#include "devserver/ui/tool_window.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>

#include "devserver/device_server_settings.h"
#include "devserver/device_server_texts.h"
#include "devserver/router_takes.h"
#include "devserver/settings_checks.h"
#include "devserver/ui/dialog_messages.h"

namespace devserver {

ToolWindow::ToolWindow(QWidget* parent) : QDialog(parent) {
  // Closing deletes the object, so a window has to be created with new and must not be used after
  // control returns to the event loop.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  // CustomizeWindowHint turns off the default title bar buttons, so title and close button are
  // asked for explicitly.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void ToolWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The event arrives both on gaining and on losing activation, and only the loss matters. A
  // window that is already hidden needs no closing.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
  // Only another window of this program closes it; its own message boxes do not, nor does
  // switching to another program.
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || active == this || isAncestorOf(active)) return;
  close();
}

void ToolWindow::SaveAndClose(const std::function<bool(QString*)>& save, DialogMessages& messages) {
  QString error;
  // The caller must have copied its controls into the record by now, as nothing is passed to the
  // callback except the place for an error text.
  if (!save(&error)) {
    messages.Show(QMessageBox::Critical, DeviceServerText(135), SaveFailedMessage(error), this);
    return;
  }
  messages.Show(QMessageBox::Critical, DeviceServerText(152), DeviceServerText(148), this);
  close();
}

void SelectPosition(QComboBox* list, int position) {
  if (position >= 0 && position < list->count()) list->setCurrentIndex(position);
}

std::int16_t StoredPosition(const QComboBox* list) {
  // Position 6 gives 7, and an empty selection, -1, gives 0.
  return static_cast<std::int16_t>(list->currentIndex() + 1);
}

std::int16_t CheckedFlag(const QCheckBox* box) { return box->isChecked() ? kFlagSet : kFlagClear; }

std::pair<QPushButton*, QPushButton*> AddSaveCancelRow(QDialog* dialog, QBoxLayout* layout,
                                                       const QString& save_text,
                                                       const QString& cancel_text) {
  auto* row = new QHBoxLayout;
  auto* save = new QPushButton(save_text, dialog);
  auto* cancel = new QPushButton(cancel_text, dialog);
  row->addStretch();
  row->addWidget(save);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QWidget::close);
  return {save, cancel};
}

void FillRouterProtocols(QComboBox* list) {
  // Without this a second switch to router would append the protocols again and break the match
  // between position and number.
  list->clear();
  for (int p = 1; p <= kRouterProtocolCount; ++p) list->addItem(RouterProtocolText(p));
  list->setCurrentIndex(0);
}

}  // namespace devserver
