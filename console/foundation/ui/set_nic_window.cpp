/*
 * Lets the operator edit the network card addresses and save them to the settings file. The
 * constructor fills one box per card from the settings, eventFilter screens what is typed, and
 * OnSave copies the boxes into the settings before writing the file. The dialog also closes when
 * it loses activation, so OnSave and changeEvent share two flags that keep it open while a save
 * runs or its failure is reported. It deletes itself on closing.
 */
#include "console/foundation/ui/set_nic_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/settings_network_cards.h"

namespace foundation {

SetNicWindow::SetNicWindow(SettingsStore& settings, const QString& settings_file_path,
                           OperatorMessages& messages, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      settings_file_path_(settings_file_path),
      messages_(messages),
      Frame1(new QGroupBox(QStringLiteral("Local Network Card IP Addresses"), this)),
      cmdOK(new QPushButton(QStringLiteral("Save"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("frmSetNic"));
  setWindowTitle(QStringLiteral("Network Card Settings"));
  setAttribute(Qt::WA_DeleteOnClose);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  auto* grid = new QGridLayout(Frame1);
  // Cards count from 1, so slot 0 of the arrays stays null and card n sits in grid row n - 1: card
  // 1 is in row 0.
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    auto* label = new QLabel(QStringLiteral("Card %1 Address").arg(n), Frame1);
    label->setObjectName(QStringLiteral("lbl%1").arg(n));
    auto* box = new QLineEdit(settings_.NetworkCardAddresses[static_cast<size_t>(n)], Frame1);
    box->setObjectName(QStringLiteral("txtIP_%1").arg(n));
    // The boxes send their key presses through eventFilter of this dialog before handling them.
    box->installEventFilter(this);
    lbl[static_cast<size_t>(n)] = label;
    txtIP[static_cast<size_t>(n)] = box;
    grid->addWidget(label, n - 1, 0);
    grid->addWidget(box, n - 1, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, &SetNicWindow::OnSave);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

bool SetNicWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type a character keep only digits, the period and backspace; moving the caret
    // types nothing and stays allowed.
    if (text.size() == 1 && !key->matches(QKeySequence::Paste)) {
      // Backspace is passed on as code 8 whatever text the key event carries.
      const int code = key->key() == Qt::Key_Backspace ? 8 : text[0].unicode();
      // Returning true swallows the key, so the box never sees it.
      if (!NetworkAddressKeyAccepted(code)) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SetNicWindow::OnSave() {
  std::array<QString, kNetworkCardCount + 1> boxes;
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    boxes[static_cast<size_t>(n)] = txtIP[static_cast<size_t>(n)]->text();
  }
  // The settings in memory change before the file is written, and a failed save does not roll them
  // back.
  StoreNetworkCardAddresses(settings_, boxes);
  QString error;
  // Should the window lose activation while the save runs, changeEvent must not close it; the flag
  // covers exactly this call.
  saving_ = true;
  const bool saved = SaveSettings(settings_, settings_file_path_, &error);
  saving_ = false;
  if (!saved) {
    // The addresses are in memory; the file keeps its old contents, and the operator is told.
    // The box takes the focus, which must not close the dialog with what was typed.
    was_active_ = false;
    messages_.ShowWarning(QStringLiteral("The settings could not be saved: ") + error,
                          QStringLiteral("Warning!"));
    // The dialog stays open with the typed text, so the operator can press Save again or cancel.
    return;
  }
  close();
}

void SetNicWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Another window of the console became active: the dialog closes, like Cancel.
  if (isActiveWindow()) {
    // Only a window that has once been active can close by losing activation; changes that arrive
    // while it is still opening do nothing.
    was_active_ = true;
  } else if (was_active_ && isVisible() && !saving_) {
    close();
  }
}

}  // namespace foundation
