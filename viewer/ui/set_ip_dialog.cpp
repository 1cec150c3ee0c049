/*
 * Builds one tab of edit fields per console from the given settings and, on Save, collects them
 * into an array for the caller's handler. The dialog itself stores nothing: the settings are read
 * only during construction, and Cancel closes without calling the handler. Consoles are numbered
 * from 1 throughout, so slot 0 of each array stays unused.
 */
#include "viewer/ui/set_ip_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer {

SetIpDialog::SetIpDialog(const RemoteSettings& settings, SaveHandler save, MessageHandler message,
                         QWidget* parent)
    : QDialog(parent), save_(std::move(save)), message_(std::move(message)) {
  setObjectName(QStringLiteral("frmSetIP"));
  setWindowTitle(QStringLiteral("Server Settings"));
  auto* frame = new QGroupBox(QStringLiteral("Server Settings"), this);
  tabs_ = new QTabWidget(frame);
  for (int n = 1; n <= kConsoleCount; ++n) {
    // The console number is also the array index and the suffix of the object names: console 2
    // uses slot 2 and "txtName2".
    const auto i = static_cast<std::size_t>(n);
    auto* page = new QWidget(tabs_);
    auto* form = new QFormLayout(page);
    names_[i] = new QLineEdit(settings.Console(n).Name, page);
    names_[i]->setObjectName(QStringLiteral("txtName%1").arg(n));
    addresses_[i] = new QLineEdit(settings.Console(n).Address, page);
    addresses_[i]->setObjectName(QStringLiteral("txtIP%1").arg(n));
    downloads_[i] = new QCheckBox(page);
    downloads_[i]->setObjectName(QStringLiteral("chkBoot%1").arg(n));
    downloads_[i]->setChecked(settings.Console(n).DownloadConfig);
    form->addRow(QStringLiteral("Vortan Name"), names_[i]);
    form->addRow(QStringLiteral("Vortan IP address"), addresses_[i]);
    form->addRow(QStringLiteral("Download configuration on connection"), downloads_[i]);
    tabs_->addTab(page, QStringLiteral("Vortan %1").arg(n));
  }
  auto* frame_layout = new QVBoxLayout(frame);
  frame_layout->addWidget(tabs_);

  auto* save_button = new QPushButton(QStringLiteral("Save"), this);
  save_button->setObjectName(QStringLiteral("cmdSave"));
  auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_button->setObjectName(QStringLiteral("cmdCancel"));
  connect(save_button, &QPushButton::clicked, this, &SetIpDialog::Save);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_button);
  buttons->addWidget(cancel_button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  // The window takes the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SetIpDialog::Save() {
  // The notice comes before the fields are read, so what is saved is their content once the
  // handler has returned.
  if (message_) {
    message_({QStringLiteral("Restart Required"),
              QStringLiteral("Program must be restarted for changes to take effect."),
              ViewerMessage::Icon::kInformation});
  }
  // Slot 0 keeps its default values; a handler must read from 1 to kConsoleCount.
  std::array<ViewerConsole, kConsoleCount + 1> entries{};
  for (int n = 1; n <= kConsoleCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    entries[i] = {names_[i]->text(), addresses_[i]->text(), downloads_[i]->isChecked()};
  }
  // Without a handler nothing is stored, yet the dialog still closes as accepted.
  if (save_) save_(entries);
  accept();
}

}  // namespace viewer
