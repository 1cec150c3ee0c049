#include "console/devices/device_timers.h"

#include "platform/clock.h"

namespace devices {

ClockOneShot::ClockOneShot(const platform::Clock& clock, std::int64_t interval_ms,
                           std::function<void()> on_fire)
    : clock_(clock), interval_ms_(interval_ms), on_fire_(std::move(on_fire)) {}

void ClockOneShot::Start() { due_ = clock_.MonotonicMs() + interval_ms_; }

void ClockOneShot::Poll() {
  if (due_ < 0 || clock_.MonotonicMs() < due_) return;
  due_ = -1;
  if (on_fire_) on_fire_();
}

PreviewPlayRepeat::PreviewPlayRepeat(const platform::Clock& clock, GpiChannelLink& link)
    : link_(link), timer_(clock, kPreviewPlayMs, [this] {
        if (channel_ < 1 || channel_ > station::kGpiChannelCount) return;
        link_.SendChannelCommand(channel_, QByteArrayLiteral("\x20\x60"), 0, false);
        link_.SendChannelCommand(channel_, QByteArrayLiteral("\x20\x01"), 0, false);
      }) {}

void PreviewPlayRepeat::Start(int channel) {
  channel_ = channel;
  timer_.Start();
}

}  // namespace devices
