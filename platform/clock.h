#pragma once

// Time as the logic sees it. Everything that runs on timers asks a Clock instead of the system,
// so tests move time forward by hand and never wait.

#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from an arbitrary start; never goes backwards.
  virtual std::int64_t MonotonicMs() const = 0;
  // The wall clock, for times of day, dates and log file names.
  virtual std::chrono::system_clock::time_point WallClock() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  std::chrono::system_clock::time_point WallClock() const override;
};

// A clock that moves only when told to. Advancing moves the wall clock by the same amount.
class ManualClock final : public Clock {
 public:
  ManualClock() = default;
  explicit ManualClock(std::chrono::system_clock::time_point wall) : wall_(wall) {}

  std::int64_t MonotonicMs() const override { return monotonic_ms_; }
  std::chrono::system_clock::time_point WallClock() const override { return wall_; }

  void AdvanceMs(std::int64_t ms) {
    if (ms < 0) return;
    monotonic_ms_ += ms;
    wall_ += std::chrono::milliseconds(ms);
  }
  // Sets the wall clock alone (a change of the time of day, not a passing of time).
  void SetWallClock(std::chrono::system_clock::time_point wall) { wall_ = wall; }

 private:
  std::int64_t monotonic_ms_ = 0;
  std::chrono::system_clock::time_point wall_{};
};

}  // namespace platform
