/*
 * Runs the splash through one-way states: not opened, open, closed. Open starts three timers, and
 * Tick, called from outside, runs those that the clock has passed; the unload timer is the one
 * that closes. Catalogue entries and file-load steps restart that timer and so put the close off,
 * while SetProgress and OnFileLoadDone change only the progress value.
 */
#include "console/foundation/startup_splash.h"

#include <algorithm>

#include "platform/clock.h"

namespace foundation {

StartupSplash::StartupSplash(const platform::Clock& clock, StartupSplashHooks hooks,
                             QObject* parent)
    : QObject(parent), clock_(clock), hooks_(std::move(hooks)) {}

void StartupSplash::Open() {
  if (state_ != State::kNotOpened) return;
  state_ = State::kOpen;
  // One reading serves all three timers, so their due times stay exactly 500, 2500 and 3000 ms
  // from the same moment.
  const std::int64_t now = clock_.MonotonicMs();
  time_wake_up_.Start(now);
  time_login_.Start(now);
  time_unload_.Start(now);
  if (hooks_.showing_changed) hooks_.showing_changed(true);
}

std::int64_t StartupSplash::NextDueMs() const {
  return EarlierDue(time_wake_up_.DueMs(), EarlierDue(time_login_.DueMs(), time_unload_.DueMs()));
}

void StartupSplash::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  // One tick may find several timers due after a stall; they run in the order they fell due,
  // and the close ends the rest.
  while (state_ == State::kOpen) {
    // Worked out afresh on each pass, because the handler just run has stopped its timer and a
    // hook may have restarted the unload one.
    const std::int64_t due = NextDueMs();
    if (due < 0 || due > now) return;
    if (time_wake_up_.DueMs() == due) {
      // Stopped before its work, or the next pass would find the same due time and run it again.
      time_wake_up_.Stop();
      WakeUpChannels();
    } else if (time_login_.DueMs() == due) {
      time_login_.Stop();
      OpenLogin();
    } else {
      Unload();
    }
  }
}

void StartupSplash::WakeUpChannels() {
  if (!hooks_.send_channel_command) return;
  static const QByteArray kRemainingRecordTime("\xC1\xC7\x05", 3);
  for (int channel = 1; channel <= 32; ++channel) {
    for (int i = 0; i < kWakeUpRepeats; ++i) {
      hooks_.send_channel_command(channel, kRemainingRecordTime, 0);
    }
  }
}

void StartupSplash::OpenLogin() {
  // The login timer is already stopped, so a network problem means no login from this splash at
  // all. Without the hook the login opens.
  if (hooks_.network_problem_found && hooks_.network_problem_found()) return;
  if (hooks_.open_login) hooks_.open_login();
}

void StartupSplash::Unload() {
  if (hooks_.start_catalogue_refresh) hooks_.start_catalogue_refresh();
  if (hooks_.end_first_load) hooks_.end_first_load();
  time_wake_up_.Stop();
  time_login_.Stop();
  time_unload_.Stop();
  // Set before the listeners are told, so SplashShowing() already reads false for them and any
  // progress they report is ignored.
  state_ = State::kClosed;
  if (hooks_.showing_changed) hooks_.showing_changed(false);
  emit Closed();
}

void StartupSplash::Hide() {
  if (state_ != State::kOpen || hidden_) return;
  hidden_ = true;
  emit HiddenChanged();
}

void StartupSplash::SetProgress(int maximum, int value) {
  if (state_ != State::kOpen) return;
  // The maximum is fixed first, since std::clamp needs an upper bound no lower than 0.
  maximum_ = std::max(maximum, 0);
  value_ = std::clamp(value, 0, maximum_);
  emit ProgressChanged();
}

void StartupSplash::RestartUnloadTimer() {
  if (state_ != State::kOpen) return;
  time_unload_.Start(clock_.MonotonicMs());
}

void StartupSplash::OnCatalogueEntry(int count) {
  if (state_ != State::kOpen) return;
  // The maximum only grows here: with 10 announced, an eleventh entry makes it 11 and the bar
  // stays full.
  if (maximum_ < count) maximum_ = count;
  value_ = std::clamp(count, 0, maximum_);
  RestartUnloadTimer();
  emit ProgressChanged();
}

void StartupSplash::OnFileLoadProgress(int count_label) {
  if (state_ != State::kOpen) return;
  value_ += kFileLoadStep;
  if (value_ > maximum_) value_ = 0;
  count_text_ = QString::number(count_label);
  RestartUnloadTimer();
  emit ProgressChanged();
}

void StartupSplash::OnFileLoadDone() {
  if (state_ != State::kOpen) return;
  // The unload timer is left alone, so the close still counts from the last step.
  value_ = maximum_;
  emit ProgressChanged();
}

}  // namespace foundation
