#pragma once

// The start-up splash (frmStart) as logic: it stands while the console starts, wakes every
// server channel half a second after it opens, opens the login after 2.5 s, shows the catalogue
// load's progress and closes 3 s after it opened or after the last progress, whichever is
// later; its closing starts the catalogue refresh and ends the first catalogue load.
//
// Its three timers run on the clock (see ClockTimer); the window drives them and shows the
// state. The splash opens once per run: progress that arrives after it has closed is ignored,
// so a late catalogue reply never brings it back or runs its timers again.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace foundation {

inline const QString kSplashStatusText = QStringLiteral("Loading Arkivo.  Please Standby........");
inline const QString kSplashProductTitle = QStringLiteral(" Vortan Station");

// What the splash needs of the rest of the console; every hook is optional.
struct StartupSplashHooks {
  // Queues a command for a server channel (the link's SendChannelCommand, normal queueing).
  std::function<void(int channel, const QByteArray& payload, int tag)> send_channel_command;
  // Set when start-up could not bind a network card's socket or open a listener.
  std::function<bool()> network_problem_found;
  // Shows the login window.
  std::function<void()> open_login;
  // Starts the main window's catalogue refresh timer (timeSB).
  std::function<void()> start_catalogue_refresh;
  // Ends the first catalogue load (the catalogue-load flag the reply handlers keep).
  std::function<void()> end_first_load;
  // SplashShowing changed: true from the opening until the close (the window bindings'
  // StartupWindowOpen follows it).
  std::function<void(bool showing)> showing_changed;
};

class StartupSplash : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int64_t kWakeUpMs = 500;   // timeDodeZizu
  static constexpr std::int64_t kLoginMs = 2500;   // timeMain
  static constexpr std::int64_t kUnloadMs = 3000;  // timeUNLOAD
  static constexpr int kWakeUpRepeats = 4;
  static constexpr int kFileLoadStep = 1000;

  StartupSplash(const platform::Clock& clock, StartupSplashHooks hooks, QObject* parent = nullptr);

  // The start-up's one opening: SplashShowing becomes set and the three timers start. A later
  // call does nothing.
  void Open();
  // Runs every timer that is due, in the order of their due times.
  void Tick();
  // The earliest due time of a running timer; -1 when none runs.
  std::int64_t NextDueMs() const;

  // A click on the splash: it goes out of sight but its timers and progress run on.
  void Hide();

  // -1 in the console's terms: from the opening until the close, hidden or not.
  bool SplashShowing() const { return state_ == State::kOpen; }
  bool Hidden() const { return hidden_; }
  bool HasClosed() const { return state_ == State::kClosed; }

  // Progress, each ignored unless the splash is showing.
  // The catalogue-count reply: maximum and value as the reply handler computed them.
  void SetProgress(int maximum, int value);
  // Stop and start timeUNLOAD, so its 3 s count from now.
  void RestartUnloadTimer();
  // A catalogue entry arrived; `count` is the channel's count of entries so far.
  void OnCatalogueEntry(int count);
  // The catalogue file loader read `count_label` records (every 1000).
  void OnFileLoadProgress(int count_label);
  // The catalogue file loader finished.
  void OnFileLoadDone();

  int ProgressMaximum() const { return maximum_; }
  int ProgressValue() const { return value_; }
  // lblCount: empty until the file loader reports.
  const QString& CountText() const { return count_text_; }

 signals:
  void ProgressChanged();
  void HiddenChanged();
  void Closed();

 private:
  enum class State { kNotOpened, kOpen, kClosed };
  void WakeUpChannels();
  void OpenLogin();
  void Unload();

  const platform::Clock& clock_;
  StartupSplashHooks hooks_;
  State state_ = State::kNotOpened;
  bool hidden_ = false;
  ClockTimer time_wake_up_{kWakeUpMs};
  ClockTimer time_login_{kLoginMs};
  ClockTimer time_unload_{kUnloadMs};
  int maximum_ = 100;
  int value_ = 0;
  QString count_text_;
};

}  // namespace foundation
