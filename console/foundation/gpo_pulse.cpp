#include "console/foundation/gpo_pulse.h"

#include <algorithm>

#include "platform/clock.h"

namespace foundation {

GpoPulser::GpoPulser(GpiOutputs& outputs, const platform::Clock& clock, QObject* parent)
    : QObject(parent), outputs_(outputs), clock_(clock) {
  off_at_ms_.fill(-1);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &GpoPulser::Poll);
}

void GpoPulser::PulseGpo(int output) {
  if (output < 0 || output >= kGpoPulseOutputCount) return;
  outputs_.SetGpiOutput(output, true);
  off_at_ms_[output] = clock_.MonotonicMs() + kGpoPulseMs;
  ArmTimer();
}

void GpoPulser::Poll() {
  const std::int64_t now = clock_.MonotonicMs();
  for (int output = 0; output < kGpoPulseOutputCount; ++output) {
    if (off_at_ms_[output] >= 0 && off_at_ms_[output] <= now) {
      off_at_ms_[output] = -1;
      outputs_.SetGpiOutput(output, false);
    }
  }
  ArmTimer();
}

bool GpoPulser::IsPulsing(int output) const {
  return output >= 0 && output < kGpoPulseOutputCount && off_at_ms_[output] >= 0;
}

void GpoPulser::ArmTimer() {
  std::int64_t next = -1;
  for (std::int64_t off_at : off_at_ms_) {
    if (off_at >= 0 && (next < 0 || off_at < next)) next = off_at;
  }
  if (next < 0) {
    timer_.stop();
    return;
  }
  const std::int64_t wait = std::max<std::int64_t>(0, next - clock_.MonotonicMs());
  timer_.start(int(std::min<std::int64_t>(wait, kGpoPulseMs)));
}

}  // namespace foundation
