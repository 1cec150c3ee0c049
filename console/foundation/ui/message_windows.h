#pragma once

// frmPROBLEM and frmALARM: the event-problem and alarm notices. Nothing in the console opens
// them yet; they are ready for the flows that will.

#include <QDialog>

#include "console/foundation/channel_shortcut_keys.h"

class QLabel;
class QPushButton;

namespace platform {
class Clock;
}

namespace foundation {

class LoopTimer;

inline const QString kEventProblemTitle = QStringLiteral("Event Problem");
inline const QString kAlarmEventTitle = QStringLiteral("Alarm Event");

// Flashes red and blue with a beep every half second of `clock` until OK; keys go on to the
// channel shortcut keys.
class ProblemWindow : public QDialog {
  Q_OBJECT
 public:
  ProblemWindow(const QString& problem_message, ChannelShortcutKeyHandler shortcut_keys,
                const platform::Clock& clock, QWidget* parent = nullptr);

  // One timePROBLEM tick: red when the window is not red, else blue; and a beep.
  void FlashTick();
  bool ShowsRed() const { return red_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChannelShortcutKeyHandler shortcut_keys_;
  QLabel* lblPROBLEM;
  QLabel* lblHEAD;
  QPushButton* cmdOK;
  LoopTimer* timePROBLEM;
  bool red_ = false;
};

// Beeps every second of `clock` until OK while the alarm beep was enabled when it opened.
class AlarmWindow : public QDialog {
  Q_OBJECT
 public:
  AlarmWindow(const QString& alarm_message, bool alarm_beep_enabled, const platform::Clock& clock,
              QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lblTITLE;
  QLabel* lblMSG;
  QPushButton* cmdOK;
  LoopTimer* timeALARM;
};

}  // namespace foundation
