#include "console/foundation/ui/login_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "console/foundation/privilege.h"
#include "console/foundation/ui/text_key_filter.h"

namespace foundation {

LoginWindow::LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      users_(users),
      hasher_(hasher),
      txtName(new QLineEdit(this)),
      txtPass(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      cmdLOGOUT(new QPushButton(QStringLiteral("Log out"), this)),
      lblERROR(new QLabel(QStringLiteral(
                              "The system could not log you in.  Please make sure your user name "
                              "and password are correct.  If you require assistance, please "
                              "contact your local administrator."),
                          this)),
      timeError(new QTimer(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  txtName->setObjectName("txtName");
  txtPass->setObjectName("txtPass");
  txtPass->setEchoMode(QLineEdit::Password);
  cmdOK->setObjectName("cmdOK");
  cmdCancel->setObjectName("cmdCancel");
  cmdLOGOUT->setObjectName("cmdLOGOUT");
  lblERROR->setObjectName("lblERROR");
  lblERROR->setWordWrap(true);
  lblERROR->hide();
  timeError->setObjectName("timeError");
  timeError->setInterval(3000);
  timeError->setSingleShot(true);
  cmdLOGOUT->setVisible(users_.logged_in_user > 0);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
  layout->addWidget(txtName, 0, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
  layout->addWidget(txtPass, 1, 1, 1, 2);
  layout->addWidget(lblERROR, 2, 0, 1, 3);
  layout->addWidget(cmdLOGOUT, 3, 0);
  layout->addWidget(cmdOK, 3, 1);
  layout->addWidget(cmdCancel, 3, 2);

  for (QLineEdit* box : {txtName, txtPass}) {
    auto* filter = new TextKeyFilter(unicode_mode, /*discard_dash=*/true, box);
    box->installEventFilter(filter);
    connect(filter, &TextKeyFilter::EnterPressed, this, &LoginWindow::OnOk);
  }
  connect(cmdOK, &QPushButton::clicked, this, &LoginWindow::OnOk);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdLOGOUT, &QPushButton::clicked, this, &LoginWindow::OnLogout);
  connect(timeError, &QTimer::timeout, lblERROR, &QLabel::hide);
}

void LoginWindow::OnOk() {
  const int slot = FindLoginSlot(users_, txtName->text(), txtPass->text(), hasher_);
  if (slot == 0) {
    QApplication::beep();
    lblERROR->show();
    timeError->start();
    return;
  }
  users_.logged_in_user = slot;
  emit LoggedIn(slot);
  close();
}

void LoginWindow::OnLogout() {
  users_.logged_in_user = 0;
  emit LoggedOut();
  close();
}

void LoginWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Another window of the console became active: the login gives way without a change.
  if (isActiveWindow()) {
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

// The window has no title bar; it moves when dragged by its background.
void LoginWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_offset_);
  QDialog::mouseMoveEvent(event);
}

}  // namespace foundation
