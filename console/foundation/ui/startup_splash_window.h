#pragma once

#include <QWidget>

#include "console/foundation/clock_timer.h"
#include "console/foundation/startup_splash.h"

class QLabel;
class QProgressBar;

namespace platform {
class Clock;
}

namespace foundation {

// frmStart: shows the splash's state, drives its timers and goes when the splash closes. A click
// anywhere on it hides it; its timers run on.
class StartupSplashWindow : public QWidget {
  Q_OBJECT
 public:
  // Creates the window, opens the splash and shows it. The window deletes itself when the splash
  // closes; `splash` must outlive it. Returns nullptr when the splash has been opened before.
  static StartupSplashWindow* Show(StartupSplash& splash, const platform::Clock& clock,
                                   bool harnow_enabled, QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  StartupSplashWindow(StartupSplash& splash, const platform::Clock& clock, bool harnow_enabled,
                      QWidget* parent);
  void ShowProgress();

  StartupSplash& splash_;
  ClockTimerDriver driver_;
  QLabel* lblSB;
  QLabel* lblMAIN;
  QProgressBar* progBarSB;
  QLabel* lblCount;
};

}  // namespace foundation
