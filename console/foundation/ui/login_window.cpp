/*
 * Takes a name and a password, looks them up in the user table and writes the matching slot, or 0
 * on logout, to the table's logged-in user. The OK button and Enter in either box lead to OnOk,
 * which asks the optional throttle before it tries the password. A failure leaves the window open
 * with a message; a success or a logout changes the table, emits its signal and closes. The two
 * message labels have a timer each, and the window is refitted whenever one of them appears or
 * goes.
 */
#include "console/foundation/ui/login_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "console/foundation/login_throttle.h"
#include "console/foundation/loop_timer.h"
#include "console/foundation/privilege.h"
#include "console/foundation/ui/text_key_filter.h"

namespace foundation {

LoginWindow::LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
                         const platform::Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      users_(users),
      hasher_(hasher),
      txtName(new QLineEdit(this)),
      txtPass(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      cmdLOGOUT(new QPushButton(QStringLiteral("Log out"), this)),
      lblERROR(new QLabel(
          QStringLiteral("The system could not log you in.  Please make sure your user name "
                         "and password are correct.  If you require assistance, please "
                         "contact your local administrator."),
          this)),
      timeError(new LoopTimer(clock, this)),
      lblWAIT(new QLabel(this)),
      timeWait(new LoopTimer(clock, this)) {
  // Closing also deletes the window, from the event loop, so it must be created with new, and a
  // pointer kept to it must be guarded.
  setAttribute(Qt::WA_DeleteOnClose);
  lblWAIT->setObjectName("lblWAIT");
  lblWAIT->setWordWrap(true);
  lblWAIT->hide();
  timeWait->setObjectName("timeWait");
  // Repeats until ShowWait stops it; each tick works out the seconds left anew.
  timeWait->setInterval(250);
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
  // Decided once, here: the table must already hold the logged-in user when the window is built.
  // Slot 0 means nobody.
  cmdLOGOUT->setVisible(users_.logged_in_user > 0);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
  layout->addWidget(txtName, 0, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
  layout->addWidget(txtPass, 1, 1, 1, 2);
  layout->addWidget(lblERROR, 2, 0, 1, 3);
  layout->addWidget(lblWAIT, 3, 0, 1, 3);
  layout->addWidget(cmdLOGOUT, 4, 0);
  layout->addWidget(cmdOK, 4, 1);
  layout->addWidget(cmdCancel, 4, 2);

  // Both boxes get the same filter settings, so a dash cannot be typed into the password either.
  for (QLineEdit* box : {txtName, txtPass}) {
    auto* filter = new TextKeyFilter(unicode_mode, /*discard_dash=*/true, box);
    box->installEventFilter(filter);
    connect(filter, &TextKeyFilter::EnterPressed, this, &LoginWindow::OnOk);
  }
  connect(cmdOK, &QPushButton::clicked, this, &LoginWindow::OnOk);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdLOGOUT, &QPushButton::clicked, this, &LoginWindow::OnLogout);
  connect(timeError, &LoopTimer::timeout, this, [this] {
    lblERROR->hide();
    FitMessages();
  });
  connect(timeWait, &LoopTimer::timeout, this, &LoginWindow::ShowWait);
  // The wait belongs to a name, so editing the name shows or hides the notice at once instead of
  // at the next tick.
  connect(txtName, &QLineEdit::textChanged, this, [this] {
    if (throttle_ != nullptr) ShowWait();
  });
}

LoginWindow::LoginWindow(UserTable& users, const PasswordHasher& hasher, bool unicode_mode,
                         const platform::Clock& clock, LoginThrottle& throttle, QWidget* parent)
    : LoginWindow(users, hasher, unicode_mode, clock, parent) {
  // Set after the shared constructor has connected everything; the handlers read throttle_ when
  // they run, so they see it.
  throttle_ = &throttle;
}

void LoginWindow::OnOk() {
  const QString name = txtName->text();
  if (throttle_ != nullptr && throttle_->WaitMs(name) > 0) {
    // Not tried: the name's wait after its failures has not passed yet.
    QApplication::beep();
    ShowWait();
    return;
  }
  // Slot 0 means that no user matched.
  const int slot = FindLoginSlot(users_, name, txtPass->text(), hasher_);
  if (slot == 0) {
    if (throttle_ != nullptr) {
      // Recorded before ShowWait, which reads the wait that this failure may have caused.
      throttle_->RecordFailure(name);
      ShowWait();
    }
    QApplication::beep();
    lblERROR->show();
    FitMessages();
    timeError->start();
    return;
  }
  if (throttle_ != nullptr) throttle_->RecordSuccess(name);
  // Written before the signal, so that a listener reading the table finds the new user.
  users_.logged_in_user = slot;
  emit LoggedIn(slot);
  close();
}

void LoginWindow::ShowWait() {
  const std::int64_t wait_ms = throttle_ != nullptr ? throttle_->WaitMs(txtName->text()) : 0;
  if (wait_ms <= 0) {
    if (lblWAIT->isVisible()) {
      lblWAIT->hide();
      FitMessages();
    }
    timeWait->stop();
    return;
  }
  // Rounds up, so a wait that is not over never reads 0: 1000 ms gives 1, 1001 ms gives 2.
  const std::int64_t seconds = (wait_ms + 999) / 1000;
  lblWAIT->setText(seconds == 1
                       ? QStringLiteral("Too many failed logins.  Please wait 1 second before "
                                        "trying again.")
                       : QStringLiteral("Too many failed logins.  Please wait %1 seconds before "
                                        "trying again.")
                             .arg(seconds));
  if (!lblWAIT->isVisible()) {
    lblWAIT->show();
    FitMessages();
  }
  // This method is also the timer's own handler and runs on edits of the name, so a running timer
  // is left alone.
  if (!timeWait->isActive()) timeWait->start();
}

void LoginWindow::FitMessages() {
  // A top-level window does not follow the height its wrapped labels ask for at its width on its
  // own: without this the messages are cut to the lines that fit the window as it opened.
  QLayout* grid = layout();
  // Brings the layout up to date with a label just shown or hidden before its height is read.
  grid->activate();
  const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width())
                                               : grid->totalSizeHint().height();
  resize(width(), std::max(height, grid->totalMinimumSize().height()));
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
    // Remembered because a window that has not been active yet must not close on an activation
    // change. The visibility check below skips the change that closing itself brings.
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

// The window has no title bar; it moves when dragged by its background.
void LoginWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Pressed at (520, 310) with the frame at (500, 300), the offset is (20, 10); a move to (620,
    // 360) then puts the frame at (600, 350).
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no single button, so the held ones are tested.
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_offset_);
  QDialog::mouseMoveEvent(event);
}

}  // namespace foundation
