#include "devserver/ui/close_confirm_window.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "devserver/device_server_texts.h"

namespace devserver {

CloseConfirmWindow::CloseConfirmWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCLOSE"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  // Fixed and without a control box: the two buttons are the only ways out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
  setStyleSheet(QStringLiteral("CloseConfirmWindow { background: red; }"));
  auto* layout = new QVBoxLayout(this);
  warning_ = new QLabel(DeviceServerText(132), this);
  warning_->setObjectName(QStringLiteral("lblWARNING"));
  warning_->setWordWrap(true);
  warning_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  layout->addWidget(warning_);
  auto* buttons = new QHBoxLayout;
  stay_ = new QPushButton(DeviceServerText(133), this);
  exit_ = new QPushButton(DeviceServerText(134), this);
  buttons->addWidget(stay_);
  buttons->addWidget(exit_);
  layout->addLayout(buttons);
  setFixedWidth(420);
  connect(stay_, &QPushButton::clicked, this, &QWidget::close);
  connect(exit_, &QPushButton::clicked, this, [this] {
    emit ExitConfirmed();
    close();
  });
}

}  // namespace devserver
