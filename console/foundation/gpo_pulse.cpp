/*
 * Switches an output on at once, notes when it is due off, and lets a timer driver call back.
 * PulseGpo() and Poll() both change the table of due times and then rearm the driver, which has
 * NextOffMs() to ask for the earliest.
 */
#include "console/foundation/gpo_pulse.h"

#include "platform/clock.h"

namespace foundation {

GpoPulser::GpoPulser(GpiOutputs& outputs, const platform::Clock& clock, QObject* parent)
    : QObject(parent),
      outputs_(outputs),
      clock_(clock),
      driver_(
          clock, [this] { return NextOffMs(); }, [this] { Poll(); }) {
  off_at_ms_.fill(-1);
}

void GpoPulser::PulseGpo(int output) {
  if (output < 0 || output >= kGpoPulseOutputCount) return;
  outputs_.SetGpiOutput(output, true);
  off_at_ms_[output] = clock_.MonotonicMs() + kGpoPulseMs;
  driver_.Rearm();
}

void GpoPulser::Poll() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int output = 0; output < kGpoPulseOutputCount; ++output) {
    // A due time equal to now counts: a pulse at 0 ms ends in a poll at 250, not at 249.
    if (off_at_ms_[output] >= 0 && off_at_ms_[output] <= now) {
      off_at_ms_[output] = -1;
      outputs_.SetGpiOutput(output, false);
    }
  }
  driver_.Rearm();
}

bool GpoPulser::IsPulsing(int output) const {
  return output >= 0 && output < kGpoPulseOutputCount && off_at_ms_[output] >= 0;
}

std::int64_t GpoPulser::NextOffMs() const {
  std::int64_t next = -1;
  for (std::int64_t off_at : off_at_ms_) next = EarlierDue(next, off_at);
  return next;
}

}  // namespace foundation
