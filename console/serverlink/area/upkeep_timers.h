#pragma once

// The main window's upkeep timers besides the link's own: the clock and status requests to the
// servers (timeRequest), loop play and the automatic un-mute (timeLoop), the end of a clip on a
// channel (timeEnd, the link's end-of-clip timer), redraws of changed rundowns and shot-box
// lists (timeAirEditView), the bank marks (timeBanks) and the clock label (timeTime). They keep
// their due times on the clock; Tick() runs each that is due, so tests move a ManualClock.
// Commands wait in the channels' queues like any other.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/program_tables.h"

namespace foundation {
class GpoPulser;
}
namespace station {
class MainWindowControl;
struct ProgramTables;
}  // namespace station
namespace platform {
class Clock;
}

namespace serverlink {

class BankMarks;
class ChannelCommands;
class ServerLink;
struct WindowBindings;

// What the timers reach in windows of other areas; each entry that is not filled is skipped.
struct UpkeepSeams {
  // TakeNextSwitcherEvent: the next switcher event of every on-line playlist showing the channel.
  std::function<void(int channel)> take_next_switcher_event;
  // RefreshPlaylistGrid of the open rundown window of the playlist (without taking the focus).
  std::function<void(int playlist)> redraw_playlist_grid;
  // The list (1..5) the open shot box's playlist panel shows; 0 when none.
  std::function<int()> shot_box_shown_list;
  std::function<void(int list)> refresh_shot_box_playlist;
  // Whether package-builder list 1 or 2 is on line; its program channel is then never
  // un-muted automatically.
  std::function<bool(int list)> package_list_online;
  // lblTime of the main window.
  std::function<void(const QString& time_of_day)> show_time_of_day;
};

inline const QString kEndPulseLine = QStringLiteral("Automated pulse to master from server ");

class UpkeepTimers {
 public:
  static constexpr std::int64_t kFirstRequestMs = 2000;
  static constexpr std::int64_t kRequestMs = 60000;
  static constexpr std::int64_t kLoopMs = 500;
  static constexpr std::int64_t kRedrawMs = 1000;
  static constexpr std::int64_t kTimeLabelMs = 250;

  using Log = std::function<void(const QString& line)>;

  UpkeepTimers(ServerLink& link, WindowBindings& bindings, ChannelCommands& commands,
               BankMarks& bank_marks, station::ProgramTables& tables,
               station::ListRedrawFlags& redraw, foundation::GpoPulser& gpo,
               station::MainWindowControl& main_window, const platform::Clock& clock,
               Log activity_log);

  // The timers that run from load start here (timeBanks too).
  void Start();
  // Runs every timer that is due, in the order timeRequest, timeLoop, timeAirEditView,
  // timeBanks, timeTime.
  void Tick();
  std::int64_t NextDueMs() const;

  // timeEnd(channel): the link's end-of-clip timer of the channel fired.
  void TimeEnd(int channel);

  UpkeepSeams& seams() { return seams_; }

 private:
  void TimeRequest();
  void TimeLoop();
  void TimeAirEditView();
  void TimeTime();
  void Send(int channel, const QByteArray& command, int tag);
  bool ExcludedFromUnmute(int channel) const;

  ServerLink& link_;
  WindowBindings& bindings_;
  ChannelCommands& commands_;
  BankMarks& bank_marks_;
  station::ProgramTables& tables_;
  station::ListRedrawFlags& redraw_;
  foundation::GpoPulser& gpo_;
  station::MainWindowControl& main_window_;
  const platform::Clock& clock_;
  Log activity_log_;
  UpkeepSeams seams_;
  foundation::ClockTimer request_{kFirstRequestMs};
  foundation::ClockTimer loop_{kLoopMs};
  foundation::ClockTimer redraw_timer_{kRedrawMs};
  foundation::ClockTimer time_{kTimeLabelMs};
};

}  // namespace serverlink
