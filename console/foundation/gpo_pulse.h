#pragma once

// Pulses of the sixteen GPI outputs that close the master control: an output goes on at once
// and off a quarter of a second later. The GPI layer supplies the outputs; the pulser only
// times them, on the clock, so tests move time by hand.

#include <QObject>
#include <array>
#include <cstdint>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace foundation {

// What the GPI device layer provides: switching one output on or off.
class GpiOutputs {
 public:
  virtual ~GpiOutputs() = default;
  virtual void SetGpiOutput(int output, bool on) = 0;
};

inline constexpr int kGpoPulseOutputCount = 16;
inline constexpr std::int64_t kGpoPulseMs = 250;

class GpoPulser : public QObject {
  Q_OBJECT
 public:
  GpoPulser(GpiOutputs& outputs, const platform::Clock& clock, QObject* parent = nullptr);

  // Switches the output on and switches it off 250 ms later. A second pulse of an output that
  // is still on starts its quarter second again. Outputs outside 0..15 are ignored.
  void PulseGpo(int output);

  // Switches off every output whose quarter second has passed. Runs from the pulser's own timer;
  // tests call it after moving the clock.
  void Poll();

  bool IsPulsing(int output) const;

 private:
  std::int64_t NextOffMs() const;

  GpiOutputs& outputs_;
  const platform::Clock& clock_;
  // Monotonic time at which each output goes off; negative while it is not pulsing.
  std::array<std::int64_t, kGpoPulseOutputCount> off_at_ms_;
  ClockTimerDriver driver_;
};

}  // namespace foundation
