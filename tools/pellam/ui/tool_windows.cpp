/*
 * Provides dialogs that close when another window of the program becomes active, and an about box
 * built on them. Closing also deletes the object, so it must be created with new, and a plain
 * pointer to it must not be used afterwards. The about box keeps no flag for its expanded state
 * but reads it from its own height.
 */
#include "tools/pellam/ui/tool_windows.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellam {

ToolDialog::ToolDialog(QWidget* parent) : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void ToolDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The visibility test keeps a dialog that is already hidden from being closed again by a late
  // activation change.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
  // Only another window of this program closes it; its own message boxes do not, nor does
  // switching to another program.
  QWidget* active = QApplication::activeWindow();
  // Qt reports no active window when another program has the focus.
  if (active == nullptr || active == this || isAncestorOf(active)) return;
  close();
}

ToolAboutBox::ToolAboutBox(const QStringList& lines, const QString& license_text, QWidget* parent)
    : ToolDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  for (const QString& line : lines) layout->addWidget(new QLabel(line, this));
  auto* notice = new QLabel(
      QStringLiteral("This software is subject to the license agreement set forth in the"), this);
  notice->setWordWrap(true);
  layout->addWidget(notice);
  license_link_ = new QLabel(QStringLiteral("<a href=\"#\">license.</a>"), this);
  license_link_->setObjectName(QStringLiteral("lblLicense"));
  layout->addWidget(license_link_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  layout->addWidget(ok_, 0, Qt::AlignRight);
  license_ = new QPlainTextEdit(license_text, this);
  license_->setObjectName(QStringLiteral("txtLicense"));
  license_->setReadOnly(true);
  license_->hide();
  // The stretch factor gives the licence text the height gained when the box grows.
  layout->addWidget(license_, 1);
  connect(license_link_, &QLabel::linkActivated, this, &ToolAboutBox::ToggleLicense);
  connect(ok_, &QPushButton::clicked, this, &QWidget::close);
  setFixedSize(380, kAboutShortHeight);
}

void ToolAboutBox::ToggleLicense() {
  // At 213 the height is below 233, so the box grows to 391; at 391 it is not, so the next call
  // shrinks it to 213.
  const bool tall = height() < kAboutTallThreshold;
  license_->setVisible(tall);
  setFixedHeight(tall ? kAboutTallHeight : kAboutShortHeight);
}

}  // namespace pellam
