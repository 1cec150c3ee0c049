/*
 * Drives the login window by key presses and clicks on children found by object name, then checks
 * the user table, the signals and the messages. The fixture supplies one known user and a clock
 * that moves only when a test advances it, so message times are checked to the millisecond.
 * Timeouts and deferred deletion still need the event loop, which is why clock steps are followed
 * by a short qWait. The last test covers opening the user management dialog by level.
 */
#include "console/foundation/ui/login_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/login_throttle.h"
#include "console/foundation/privilege.h"
#include "console/foundation/ui/user_management_dialog.h"
#include "platform/clock.h"

namespace foundation {
namespace {

class RecordingMessages : public OperatorMessages {
 public:
  // Keeps only the first string; the other argument is ignored.
  void ShowWarning(const QString& text, const QString&) override { shown << text; }
  QStringList shown;
};

class LoginWindowTest : public ::testing::Test {
 protected:
  // Slot 2 holds Anna at level 2, so a successful login is expected to report 2.
  LoginWindowTest() { users_.slot[2] = {"Anna", hasher_.Hash("Secret"), 2}; }
  PasswordHasher hasher_{PasswordHashCost::Minimum()};
  UserTable users_;
  platform::ManualClock clock_;
};

TEST_F(LoginWindowTest, CorrectNameAndPasswordLogIn) {
  QPointer<LoginWindow> window = new LoginWindow(users_, hasher_, true, clock_);
  QSignalSpy logged_in(window.data(), &LoginWindow::LoggedIn);
  window->show();
  EXPECT_FALSE(window->findChild<QPushButton*>("cmdLOGOUT")->isVisible());
  // Typed with outer spaces and in lower case: the name must match "Anna" all the same.
  QTest::keyClicks(window->findChild<QLineEdit*>("txtName"), " anna ");
  QTest::keyClicks(window->findChild<QLineEdit*>("txtPass"), "Secret");
  QTest::keyClick(window->findChild<QLineEdit*>("txtPass"), Qt::Key_Return);
  ASSERT_EQ(logged_in.size(), 1);
  EXPECT_EQ(logged_in[0][0].toInt(), 2);
  EXPECT_EQ(users_.logged_in_user, 2);
  // The deletion waits for the event loop, so the pointer does not turn null within the key press.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));  // closed and discarded
}

TEST_F(LoginWindowTest, WrongPasswordShowsTheErrorForThreeSecondsOfTheClock) {
  QPointer<LoginWindow> window = new LoginWindow(users_, hasher_, true, clock_);
  window->show();
  QTest::keyClicks(window->findChild<QLineEdit*>("txtName"), "Anna");
  // Differs from the stored password only in the case of its first letter, which is enough to
  // fail.
  QTest::keyClicks(window->findChild<QLineEdit*>("txtPass"), "secret");
  QTest::mouseClick(window->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  auto* error = window->findChild<QLabel*>("lblERROR");
  EXPECT_TRUE(error->isVisible());
  // The message shows whole: every wrapped line, inside the window and above the buttons.
  EXPECT_GE(error->height(), error->heightForWidth(error->width()));
  EXPECT_LE(error->geometry().bottom(), window->findChild<QPushButton*>("cmdOK")->geometry().top());
  EXPECT_LE(window->findChild<QPushButton*>("cmdOK")->geometry().bottom(), window->height());
  EXPECT_EQ(users_.logged_in_user, 0);
  EXPECT_EQ(window->findChild<QLineEdit*>("txtName")->text(), "Anna");  // entries stay
  // One millisecond short of the 3000 ms interval; the single millisecond added below completes
  // it.
  clock_.AdvanceMs(2999);
  QTest::qWait(5);
  EXPECT_TRUE(error->isVisible());
  clock_.AdvanceMs(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !error->isVisible(); }, 1000));
  delete window;
}

TEST_F(LoginWindowTest, DashIsDiscardedAndLogOutClearsTheUser) {
  // Set before the window is built, since the constructor reads it to decide whether the logout
  // button shows.
  users_.logged_in_user = 2;
  QPointer<LoginWindow> window = new LoginWindow(users_, hasher_, true, clock_);
  QSignalSpy logged_out(window.data(), &LoginWindow::LoggedOut);
  window->show();
  // Real key presses are needed here: setText would bypass the event filter that drops the dash.
  QTest::keyClicks(window->findChild<QLineEdit*>("txtName"), "a-b");
  EXPECT_EQ(window->findChild<QLineEdit*>("txtName")->text(), "ab");
  auto* logout = window->findChild<QPushButton*>("cmdLOGOUT");
  ASSERT_TRUE(logout->isVisible());
  QTest::mouseClick(logout, Qt::LeftButton);
  EXPECT_EQ(users_.logged_in_user, 0);
  EXPECT_EQ(logged_out.size(), 1);
}

TEST_F(LoginWindowTest, RepeatedFailuresMakeTheNameWaitAndAreLoggedWithoutThePassword) {
  QStringList log;
  LoginThrottle throttle(clock_, [&](const QString& line) { log << line; });
  QPointer<LoginWindow> window = new LoginWindow(users_, hasher_, true, clock_, throttle);
  window->show();
  auto* name = window->findChild<QLineEdit*>("txtName");
  auto* password = window->findChild<QLineEdit*>("txtPass");
  auto* wait = window->findChild<QLabel*>("lblWAIT");
  QTest::keyClicks(name, "Anna");
  // The clock stands still through all three tries, and the log size checked below shows that none
  // of them was refused. setText replaces the previous guess, which a failed login leaves in the
  // box.
  for (int i = 0; i < 3; ++i) {
    password->setText(QStringLiteral("guess%1").arg(i));
    QTest::keyClick(password, Qt::Key_Return);
  }
  EXPECT_TRUE(wait->isVisible());
  EXPECT_EQ(wait->text(),
            QStringLiteral("Too many failed logins.  Please wait 1 second before trying again."));
  EXPECT_GE(wait->height(), wait->heightForWidth(wait->width()));
  EXPECT_LE(wait->geometry().bottom(), window->findChild<QPushButton*>("cmdOK")->geometry().top());
  // The right password is not even tried while the name waits.
  password->setText(QStringLiteral("Secret"));
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(users_.logged_in_user, 0);
  // Still three lines: the refused try is not recorded as a failure.
  EXPECT_EQ(log.size(), 3);
  for (const QString& line : log) {
    EXPECT_TRUE(line.contains("Anna"));
    EXPECT_FALSE(line.contains("guess"));
  }
  // The notice follows the wait on the clock's quarter-second ticks and goes when it is over.
  auto pass = [&](int ms) {
    // Moves in steps of one timer interval and runs the event loop after each, so the notice is
    // refreshed along the way; pass(750) makes three steps.
    for (int t = 0; t < ms; t += 250) {
      clock_.AdvanceMs(250);
      QTest::qWait(2);
    }
  };
  // Leaves 250 ms of the 1000 ms wait, so the notice must still show; the next step ends it.
  pass(750);
  EXPECT_TRUE(wait->isVisible());
  pass(250);
  EXPECT_FALSE(wait->isVisible());
  // A fourth failure after the wait brings a longer one: 2000 ms, followed below as 1000 + 750 +
  // 250.
  password->setText(QStringLiteral("guess3"));
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(wait->text(),
            QStringLiteral("Too many failed logins.  Please wait 2 seconds before trying again."));
  pass(1000);
  EXPECT_EQ(wait->text(),
            QStringLiteral("Too many failed logins.  Please wait 1 second before trying again."));
  pass(750);
  EXPECT_TRUE(wait->isVisible());
  pass(250);
  EXPECT_FALSE(wait->isVisible());
  password->setText(QStringLiteral("Secret"));
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(users_.logged_in_user, 2);
  // Nothing is left to wait for after the successful login.
  EXPECT_EQ(throttle.WaitMs("Anna"), 0);
}

TEST_F(LoginWindowTest, UserManagementOpensForAdministratorsOnly) {
  QTemporaryDir dir;
  RecordingMessages messages;
  users_.logged_in_user = 2;  // a Master Operator
  // Level 2 is turned away: no dialog comes back and one warning is shown.
  EXPECT_EQ(UserManagementDialog::Open(users_, dir.filePath("USER.INI"), hasher_, true, messages),
            nullptr);
  EXPECT_EQ(messages.shown.size(), 1);

  // Level 3 is let in.
  users_.slot[1] = {"Boss", hasher_.Hash("b"), 3};
  users_.logged_in_user = 1;
  QPointer<UserManagementDialog> dialog =
      UserManagementDialog::Open(users_, dir.filePath("USER.INI"), hasher_, true, messages);
  ASSERT_FALSE(dialog.isNull());
  auto* number = dialog->findChild<QComboBox*>("cmbNUM");
  // The list counts from 0 and the slots from 1, so index 4 edits slot 5.
  number->setCurrentIndex(4);
  QTest::keyClicks(dialog->findChild<QLineEdit*>("txtName"), "Eve");
  QTest::keyClicks(dialog->findChild<QLineEdit*>("txtPW"), "pw");
  QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_EQ(users_.slot[5].name, "Eve");
  // Looking the new user up shows that the stored hash fits the typed password, and again that the
  // name's case does not matter.
  EXPECT_EQ(FindLoginSlot(users_, "eve", "pw", hasher_), 5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
}

}  // namespace
}  // namespace foundation
