/*
 * Tests the splash, about, problem and alarm windows through their child widgets, found by object
 * name. Time comes from a ManualClock, so timers move only when a test advances it; short real
 * waits merely let the event loop run. Windows that delete themselves are watched through
 * QPointer, and GoneSoon waits for the pointer to turn null. Tests that do not close their window
 * delete it themselves, before the clock it refers to goes out of scope.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "console/foundation/loop_timer.h"
#include "console/foundation/program_version.h"
#include "console/foundation/ui/about_window.h"
#include "console/foundation/ui/message_windows.h"
#include "console/foundation/ui/startup_splash_window.h"
#include "platform/clock.h"

namespace foundation {
namespace {

// Runs the event loop until the window is deleted and gives up after two seconds, since closing
// does not delete it immediately.
template <typename T>
bool GoneSoon(const QPointer<T>& window) {
  return QTest::qWaitFor([&] { return window.isNull(); }, 2000);
}

// Follows one splash from opening to closing: progress reaches the bar, a click hides the window
// without ending the splash, the login opens at 2500 ms and the window goes at 3000 ms.
TEST(StartupSplashWindow, ShowsProgressHidesOnAClickAndGoesWhenTheSplashCloses) {
  platform::ManualClock clock;
  int logins = 0;
  StartupSplashHooks hooks;
  // Counts how often the splash asks for the login, which must still happen after the window was
  // hidden.
  hooks.open_login = [&] { ++logins; };
  StartupSplash splash(clock, hooks);
  QPointer<QWidget> window = StartupSplashWindow::Show(splash, clock, /*harnow_enabled=*/false);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(splash.SplashShowing());
  EXPECT_EQ(StartupSplashWindow::Show(splash, clock, false), nullptr);  // opens once
  EXPECT_EQ(window->findChild<QLabel*>("lblSB")->text(),
            QStringLiteral("Loading Arkivo.  Please Standby........"));
  EXPECT_FALSE(window->findChild<QLabel*>("lblMAIN")->isVisible());

  splash.SetProgress(40, 0);
  // With a maximum of 40, entry 7 must put the bar at 7.
  splash.OnCatalogueEntry(7);
  auto* bar = window->findChild<QProgressBar*>("progBarSB");
  EXPECT_EQ(bar->maximum(), 40);
  EXPECT_EQ(bar->value(), 7);

  QTest::mouseClick(window->findChild<QLabel*>("lblSB"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  // Hidden is not closed: the splash still counts as showing.
  EXPECT_TRUE(splash.SplashShowing());
  clock.AdvanceMs(2500);
  // The test calls Tick itself rather than waiting for the window's driver to notice the new time.
  splash.Tick();
  EXPECT_EQ(logins, 1);
  // The login has been opened, but the window must live on until the splash closes 500 ms later.
  EXPECT_FALSE(window.isNull());

  clock.AdvanceMs(500);
  splash.Tick();
  EXPECT_TRUE(GoneSoon(window));
}

// The counterpart to the hidden title above: with the flag set, the product title is visible.
TEST(StartupSplashWindow, TheProductTitleShowsOnlyForItsLine) {
  platform::ManualClock clock;
  StartupSplash splash(clock, {});
  QPointer<QWidget> window = StartupSplashWindow::Show(splash, clock, /*harnow_enabled=*/true);
  auto* title = window->findChild<QLabel*>("lblMAIN");
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->text(), QStringLiteral(" Vortan Station"));
  // The splash never closes here, so the window would outlive the splash and clock it refers to.
  delete window;
}

// Runs both product lines through the same steps; object name and first label differ, while title,
// version text and closing by the button are the same.
TEST(AboutWindow, TheProductLineChoosesTheWindowAndOkClosesIt) {
  EXPECT_EQ(ProgramVersionText(4, 0, 42), QStringLiteral("4.0.42"));
  for (bool harnow : {false, true}) {
    QPointer<QWidget> window = AboutWindow::Show(harnow);
    EXPECT_EQ(window->objectName(), harnow ? "frmAbout2" : "frmAbout");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(window->findChild<QLabel*>("lblV")->text(),
              harnow ? QStringLiteral("Vortan Station") : QStringLiteral("[Cadmere] Version:"));
    EXPECT_EQ(window->findChild<QLabel*>("lblVERSION")->text(), ProgramVersionText());
    QTest::mouseClick(window->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    EXPECT_TRUE(GoneSoon(window));
  }
}

// Steps the clock across two flashes: no colour at 499 ms, red at 500 ms, blue at 1000 ms. Then a
// key must reach the handler and OK must delete the window.
TEST(MessageWindows, TheProblemWindowFlashesOnTheClockAndPassesKeysOn) {
  platform::ManualClock clock;
  std::vector<int> keys;
  QPointer<ProblemWindow> window = new ProblemWindow(
      QStringLiteral("Row 3 has no clip"),
      [&](int key, Qt::KeyboardModifiers, bool text_entry) {
        // The window has no text entry, so it must pass false with every key.
        EXPECT_FALSE(text_entry);
        keys.push_back(key);
      },
      clock);
  window->show();
  EXPECT_EQ(window->findChild<QLabel*>("lblPROBLEM")->text(), QStringLiteral("Event Problem"));
  EXPECT_EQ(window->findChild<QLabel*>("lblHEAD")->text(), QStringLiteral("Row 3 has no clip"));
  clock.AdvanceMs(499);
  // Lets the timer notice the advanced clock; advancing alone runs no event loop.
  QTest::qWait(5);
  EXPECT_FALSE(window->ShowsRed());
  clock.AdvanceMs(1);
  QTest::qWait(5);
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::red));
  clock.AdvanceMs(500);
  QTest::qWait(5);
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::blue));
  QTest::keyClick(window.data(), Qt::Key_F5);
  EXPECT_EQ(keys, std::vector<int>{Qt::Key_F5});
  QTest::mouseClick(window->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_TRUE(GoneSoon(window));
}

// Looks at the timer instead of listening for a beep: it must be active only when the flag was
// set, with an interval of one second in both cases.
TEST(MessageWindows, TheAlarmBeepsOnlyWhenEnabledAtOpening) {
  platform::ManualClock clock;
  for (bool beep : {false, true}) {
    QPointer<AlarmWindow> window = new AlarmWindow(QStringLiteral("Tape out"), beep, clock);
    EXPECT_EQ(window->findChild<QLabel*>("lblTITLE")->text(), QStringLiteral("Alarm Event"));
    EXPECT_EQ(window->findChild<QLabel*>("lblMSG")->text(), QStringLiteral("Tape out"));
    auto* timer = window->findChild<LoopTimer*>("timeALARM");
    EXPECT_EQ(timer->isActive(), beep);
    EXPECT_EQ(timer->interval(), 1000);
    // The window was never shown or closed, so nothing else would delete it.
    delete window;
  }
}

}  // namespace
}  // namespace foundation
