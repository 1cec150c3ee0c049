/*
 * Runs the console's periodic upkeep of server channels and windows from one polled entry point.
 * Start arms the timers on the monotonic clock, NextDueMs tells the caller when the next one falls
 * due, and Tick runs those that have. TimeEnd stands apart: it is called for one channel when that
 * channel's clip ends. The work reads and clears flags shared with the link, the window bindings
 * and the program tables. Callbacks in seams_ are tested at each use, so windows can fill them
 * after construction.
 */
#include "console/serverlink/area/upkeep_timers.h"

#include <QTime>

#include "console/foundation/gpo_pulse.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace serverlink {

namespace {

// The clock request goes out only between 00:04:00 and 23:53:20.
constexpr float kFirstClockRequestSecond = 240;
constexpr float kLastClockRequestSecond = 86000;

}  // namespace

UpkeepTimers::UpkeepTimers(ServerLink& link, WindowBindings& bindings, ChannelCommands& commands,
                           BankMarks& bank_marks, station::ProgramTables& tables,
                           station::ListRedrawFlags& redraw, foundation::GpoPulser& gpo,
                           station::MainWindowControl& main_window, const platform::Clock& clock,
                           Log activity_log)
    : link_(link),
      bindings_(bindings),
      commands_(commands),
      bank_marks_(bank_marks),
      tables_(tables),
      redraw_(redraw),
      gpo_(gpo),
      main_window_(main_window),
      clock_(clock),
      activity_log_(std::move(activity_log)) {}

void UpkeepTimers::Start() {
  const std::int64_t now = clock_.MonotonicMs();
  request_.SetInterval(kFirstRequestMs);
  request_.Start(now);
  loop_.Start(now);
  redraw_timer_.Start(now);
  time_.Start(now);
  bank_marks_.Start();
}

// A timer added to Start and Tick must be folded in here too, or a caller that waits for this time
// runs it late.
std::int64_t UpkeepTimers::NextDueMs() const {
  std::int64_t due = foundation::EarlierDue(request_.DueMs(), loop_.DueMs());
  due = foundation::EarlierDue(due, redraw_timer_.DueMs());
  due = foundation::EarlierDue(due, time_.DueMs());
  return foundation::EarlierDue(due, bank_marks_.NextDueMs());
}

// Each timer restarts from now, not from the time it was due, so missed periods are not made up: a
// 500 ms loop first handled at 1700 runs once and is next due at 2200.
void UpkeepTimers::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  if (request_.Due(now)) {
    TimeRequest();
    // The interval changes before the restart, so with prompt ticks the requests run at 2000,
    // 62000 and 122000 ms after Start.
    request_.SetInterval(kRequestMs);
    request_.Start(now);
  }
  if (loop_.Due(now)) {
    loop_.Start(now);
    TimeLoop();
  }
  if (redraw_timer_.Due(now)) {
    redraw_timer_.Start(now);
    TimeAirEditView();
  }
  bank_marks_.Tick();
  if (time_.Due(now)) {
    time_.Start(now);
    TimeTime();
  }
}

void UpkeepTimers::Send(int channel, const QByteArray& command, int tag) {
  link_.SendChannelCommand(channel, command, tag, false);
}

void UpkeepTimers::TimeRequest() {
  const float second = foundation::SecondsSinceMidnight(clock_);
  // With no current channel the clock request reaches no server.
  if (second > kFirstClockRequestSecond && second < kLastClockRequestSecond &&
      link_.CurrentChannel() >= 1) {
    Send(link_.CurrentChannel(), CommandBytes({0xC0, 0xA4}), 0);
  }
  for (int channel = 1; channel <= station::kChannelCount; ++channel) {
    Send(channel, CommandBytes({0xA0, 0x1C}), 0);
  }
  // Tag 1 sets this request apart from the tag 0 of A0 1C; the link hands the tag to the reply's
  // handler.
  for (int channel = 1; channel <= station::kChannelCount; ++channel) {
    Send(channel, CommandBytes({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x80}), 1);
  }
}

// With package_list_online unfilled no channel is excluded, even one that a package list names.
bool UpkeepTimers::ExcludedFromUnmute(int channel) const {
  const WindowBindings& b = bindings_;
  for (int list = 1; list <= 2; ++list) {
    if (b.PackageProgramChannel[static_cast<size_t>(list)] == channel &&
        seams_.package_list_online && seams_.package_list_online(list)) {
      return true;
    }
  }
  return false;
}

void UpkeepTimers::TimeLoop() {
  WindowBindings& b = bindings_;
  for (int n = 1; n <= station::kChannelCount; ++n) {
    const auto index = static_cast<size_t>(n);
    ChannelLinkState& state = link_.Link(n);
    const bool online = state.Online == -1;
    const QByteArray& loaded = link_.LoadedId(n);
    if (b.ChannelLoop[index] == -1 && online) {
      const ChannelStatusRecord& status = link_.Status()[n];
      if (status.Recording == -1) {
        // Recording is tested before the ID, so a recording channel is disarmed without the A0 06
        // that a changed ID sends.
        b.ChannelLoop[index] = 0;
      } else if (loaded != b.LoopId[index]) {
        b.ChannelLoop[index] = 0;
        Send(n, CommandBytes({0xA0, 0x06}), 0);
      } else if (status.Stacked != -1) {
        // The loop stays armed, so this pair goes out again on each pass until Stacked becomes -1
        // or the loop is disarmed.
        Send(n, CommandBytes({0xA8, 0x04}) + PadClipIdBytes(loaded), 0);
        Send(n, CommandBytes({0xA0, 0x05}), 0);
      }
    }
    // The clip that was loaded at muting stays muted. The exclusion is asked afresh on each pass,
    // so it only delays the un-mute until the package list goes off line.
    if (!ExcludedFromUnmute(n) && state.ChannelMuted != 0 && online && loaded != state.MutedId) {
      commands_.ToggleChannelMute(n, true);
    }
  }
}

void UpkeepTimers::TimeEnd(int channel) {
  if (channel < 1 || channel > station::kChannelCount) return;
  // Runs before the pulse test, because the switcher event is due at the end of a clip whether or
  // not a pulse is armed.
  if (seams_.take_next_switcher_event) seams_.take_next_switcher_event(channel);
  ChannelLinkState& state = link_.Link(channel);
  if (state.EndPulsePending == 0) return;
  // Cleared first, so a second call for the same clip end pulses nothing.
  state.EndPulsePending = 0;
  gpo_.PulseGpo(state.EndPulseGpo);
  if (activity_log_) {
    activity_log_(kEndPulseLine +
                  link_.Settings().ServerChannelSettings[static_cast<size_t>(channel)].Label);
  }
  if (link_.Settings().ShowRollMaster && state.EndPulseGpo == 0) {
    main_window_.LightRollMasterButton();
  }
}

void UpkeepTimers::TimeAirEditView() {
  for (int list = 1; list <= 5; ++list) {
    std::int16_t& pending = redraw_[static_cast<size_t>(list)];
    if (pending == 0) continue;
    // Cleared before the callbacks, so a change flagged during a redraw is kept for the next pass.
    // A list that is not shown loses its flag without being drawn.
    pending = 0;
    if (list <= station::kPlaylistCount &&
        tables_.PlaylistWindowOpen[static_cast<size_t>(list)] != 0 && seams_.redraw_playlist_grid) {
      seams_.redraw_playlist_grid(list);
    }
    if (tables_.ShotBoxOpen != 0 && seams_.shot_box_shown_list &&
        seams_.shot_box_shown_list() == list && seams_.refresh_shot_box_playlist) {
      seams_.refresh_shot_box_playlist(list);
    }
  }
}

void UpkeepTimers::TimeTime() {
  if (!seams_.show_time_of_day) return;
  // The label follows the wall clock while the timers follow the monotonic one, so setting the
  // time changes the text but not the schedule.
  seams_.show_time_of_day(
      foundation::LocalWallClock(clock_).time().toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace serverlink
