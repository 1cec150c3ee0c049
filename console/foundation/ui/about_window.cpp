/*
 * Builds a dialog that sets its own texts and layout, shows itself through a static opener and
 * deletes itself when closed. The pointer the opener returns is therefore valid only until that
 * close, which the OK button or a loss of activation can bring about.
 */
#include "console/foundation/ui/about_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/program_version.h"

namespace foundation {

AboutWindow* AboutWindow::Show(bool harnow_enabled, QWidget* parent) {
  auto* window = new AboutWindow(harnow_enabled, parent);
  window->show();
  return window;
}

AboutWindow::AboutWindow(bool harnow_enabled, QWidget* parent)
    : QDialog(parent),
      lblV(new QLabel(
          harnow_enabled ? QStringLiteral("Vortan Station") : QStringLiteral("[Cadmere] Version:"),
          this)),
      lblVERSION(new QLabel(ProgramVersionText(), this)),
      Command1(new QPushButton(QStringLiteral("OK"), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(harnow_enabled ? "frmAbout2" : "frmAbout");
  setWindowTitle(QStringLiteral("About"));
  lblV->setObjectName("lblV");
  lblVERSION->setObjectName("lblVERSION");
  Command1->setObjectName("Command1");
  auto* line = new QHBoxLayout;
  line->addWidget(lblV);
  line->addWidget(lblVERSION);
  line->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addWidget(Command1, 0, Qt::AlignRight);
  connect(Command1, &QPushButton::clicked, this, &QDialog::close);
}

void AboutWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // A loss of activation counts only after the window has been active once, so a change that
  // arrives before it first becomes active does not close it.
  if (isActiveWindow()) {
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

}  // namespace foundation
