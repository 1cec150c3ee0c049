#include "devserver/ui/about_window.h"

#include <QGridLayout>

#include "devserver/device_server_texts.h"

namespace devserver {
namespace {

// 3500 twips: at or above it the window counts as showing the licence.
constexpr int kTallThreshold = 233;

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : ToolWindow(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("[Device Server] Version:"), this), 0, 0);
  version_ =
      new QLabel(QStringLiteral("%1.%2").arg(kTannockVersionMajor).arg(kTannockVersionMinor), this);
  version_->setObjectName(QStringLiteral("lblVersion"));
  layout->addWidget(version_, 0, 1);
  layout->addWidget(
      new QLabel(
          QStringLiteral("This software is subject to the license agreement set forth in the"),
          this),
      1, 0, 1, 2);
  license_link_ = new QLabel(QStringLiteral("<a href=\"#\">license.</a>"), this);
  license_link_->setObjectName(QStringLiteral("Label3"));
  layout->addWidget(license_link_, 2, 0);
  layout->addWidget(
      new QLabel(QStringLiteral("Please read and agree to all terms before using this software."),
                 this),
      3, 0, 1, 2);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("Command1"));
  layout->addWidget(ok_, 4, 1);
  license_ = new QPlainTextEdit(this);
  license_->setObjectName(QStringLiteral("txtLIC"));
  license_->setReadOnly(true);
  license_->setPlainText(QStringLiteral(
      "This device server is licensed for use with the station's own broadcast equipment and "
      "consoles. It may be installed on the PCs that the licence names; it may not be "
      "passed on or resold. It comes without any warranty beyond what the law requires."));
  layout->addWidget(license_, 5, 0, 1, 2);
  layout->setRowStretch(5, 1);
  connect(license_link_, &QLabel::linkActivated, this, &AboutWindow::ToggleLicense);
  connect(ok_, &QPushButton::clicked, this, &QWidget::close);
  license_->hide();
  setFixedSize(360, kShortHeight);
}

void AboutWindow::ToggleLicense() {
  const bool tall = height() < kTallThreshold;
  license_->setVisible(tall);
  setFixedHeight(tall ? kTallHeight : kShortHeight);
}

}  // namespace devserver
