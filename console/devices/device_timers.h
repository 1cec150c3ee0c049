#pragma once

// The short one-shot timers of the device side, kept on the clock so that tests move time by
// hand: the panel lamp flash (timeFlashButton) and the repeat of a preview "Cue & Play"
// (timePreviewPlay). Whoever drives them calls Poll often (the console's 1 ms device tick).

#include <cstdint>
#include <functional>

#include "console/devices/gpi_inputs.h"

namespace platform {
class Clock;
}

namespace devices {

inline constexpr std::int64_t kFlashButtonMs = 250;
inline constexpr std::int64_t kPreviewPlayMs = 500;

class ClockOneShot {
 public:
  ClockOneShot(const platform::Clock& clock, std::int64_t interval_ms,
               std::function<void()> on_fire);

  // Fires one interval from now; a running timer starts its interval again.
  void Start();
  void Stop() { due_ = -1; }
  bool IsActive() const { return due_ >= 0; }
  // -1 while stopped.
  std::int64_t DueMs() const { return due_; }
  // Fires once when due and stops.
  void Poll();

 private:
  const platform::Clock& clock_;
  std::int64_t interval_ms_;
  std::function<void()> on_fire_;
  std::int64_t due_ = -1;
};

// timePreviewPlay: half a second after a preview "Cue & Play" (which sends 20 60 and 20 01 at
// once), the two commands go to the channel once more.
class PreviewPlayRepeat {
 public:
  PreviewPlayRepeat(const platform::Clock& clock, GpiChannelLink& link);

  void Start(int channel);
  void Poll() { timer_.Poll(); }
  bool IsActive() const { return timer_.IsActive(); }
  std::int64_t DueMs() const { return timer_.DueMs(); }
  int PreviewPlayChannel() const { return channel_; }

 private:
  GpiChannelLink& link_;
  int channel_ = 0;
  ClockOneShot timer_;
};

}  // namespace devices
