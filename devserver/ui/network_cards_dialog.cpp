#include "devserver/ui/network_cards_dialog.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <tuple>

#include "devserver/device_server_texts.h"
#include "devserver/settings_checks.h"
#include "devserver/ui/dialog_messages.h"

namespace devserver {

NetworkCardsDialog::NetworkCardsDialog(DeviceServerSettings& settings,
                                       std::function<bool(QString*)> save, DialogMessages& messages,
                                       QWidget* parent)
    : ToolWindow(parent), settings_(settings), save_(std::move(save)), messages_(messages) {
  setObjectName(QStringLiteral("frmSETNIC"));
  setWindowTitle(DeviceServerText(104));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  for (int n = 1; n <= kCardCount; ++n) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    QLineEdit*& ip = ip_[static_cast<std::size_t>(n)];
    QLineEdit*& port = port_[static_cast<std::size_t>(n)];
    ip = new QLineEdit(page);
    ip->setObjectName(QStringLiteral("txtIP%1").arg(n));
    ip->setAlignment(Qt::AlignCenter);
    ip->setMaxLength(15);
    // Only typed keys reach these boxes: no pasting or dropping past the filter.
    ip->setContextMenuPolicy(Qt::NoContextMenu);
    ip->setAcceptDrops(false);
    ip->installEventFilter(this);
    port = new QLineEdit(page);
    port->setObjectName(QStringLiteral("txtPT%1").arg(n));
    port->setAlignment(Qt::AlignCenter);
    port->setMaxLength(4);
    port->setEnabled(false);
    port->installEventFilter(this);
    form->addRow(DeviceServerText(127), ip);
    form->addRow(DeviceServerText(128), port);
    tabs_->addTab(page, DeviceServerText(122 + n));
    ip->setText(settings_.CardIp[static_cast<std::size_t>(n)]);
    port->setText(settings_.CardPort[static_cast<std::size_t>(n)]);
  }
  layout->addWidget(tabs_);
  std::tie(cmd_ok_, cmd_cancel_) =
      AddSaveCancelRow(this, layout, DeviceServerText(121), DeviceServerText(122));
  connect(cmd_ok_, &QPushButton::clicked, this, &NetworkCardsDialog::OnSave);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool NetworkCardsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type nothing (arrows, Home, Delete) move and delete as usual; every character
    // the box does not take is discarded, control characters (paste, cut) included.
    if (key->key() != Qt::Key_Delete && !key->text().isEmpty()) {
      const bool address = std::find(ip_.begin(), ip_.end(), watched) != ip_.end();
      for (const QChar c : key->text()) {
        if (!(address ? AddressKeyAllowed(c) : PortKeyAllowed(c))) return true;
      }
    }
  }
  return ToolWindow::eventFilter(watched, event);
}

void NetworkCardsDialog::OnSave() {
  std::vector<QString> addresses, ports;
  for (int n = 1; n <= kCardCount; ++n) {
    addresses.push_back(txtIP(n)->text());
    ports.push_back(txtPT(n)->text());
  }
  if (const auto message = CheckNetworkCards(addresses, ports)) {
    messages_.Show(QMessageBox::Critical, DeviceServerText(135), *message, this);
    return;
  }
  for (int n = 1; n <= kCardCount; ++n) {
    settings_.CardIp[static_cast<std::size_t>(n)] = txtIP(n)->text().trimmed();
    settings_.CardPort[static_cast<std::size_t>(n)] = txtPT(n)->text().trimmed();
  }
  SaveAndClose(save_, messages_);
}

}  // namespace devserver
