#pragma once

// Time as the logic sees it. Everything that runs on timers asks a Clock instead of the system,
// so tests move time forward by hand and never wait.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// Held by whatever watches a clock's moves (Clock::WatchMoves); the watch ends with it. It may
// outlive the clock.
class ClockWatch {
 public:
  ClockWatch() = default;
  explicit ClockWatch(std::function<void()> end) : end_(std::move(end)) {}
  ClockWatch(ClockWatch&& other) noexcept : end_(std::exchange(other.end_, {})) {}
  ClockWatch& operator=(ClockWatch&& other) noexcept {
    if (this != &other) {
      Reset();
      end_ = std::exchange(other.end_, {});
    }
    return *this;
  }
  ClockWatch(const ClockWatch&) = delete;
  ClockWatch& operator=(const ClockWatch&) = delete;
  ~ClockWatch() { Reset(); }

  // False for a clock that moves by itself: nothing is watched.
  explicit operator bool() const { return static_cast<bool>(end_); }

 private:
  void Reset() {
    if (end_) std::exchange(end_, {})();
  }
  std::function<void()> end_;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from an arbitrary start; never goes backwards.
  virtual std::int64_t MonotonicMs() const = 0;
  // The wall clock, for times of day, dates and log file names.
  virtual std::chrono::system_clock::time_point WallClock() const = 0;

  // Whether the clock moves by itself, as the system's does: a timer on it waits real time.
  // A timer on a clock that does not waits for the clock to be moved past its due time,
  // however long that takes in real time.
  virtual bool MovesByItself() const { return true; }

  // What a timer on a clock that may not move by itself watches. The clock calls `moved`, while
  // the watch is held, after each move for every watcher whose `next_due` (monotonic ms, -1 for
  // none) has come, earliest first, and for every watcher with a due time when it starts to
  // move by itself. A clock that always moves by itself watches nothing: an empty watch.
  virtual ClockWatch WatchMoves(std::function<std::int64_t()> next_due,
                                std::function<void()> moved) const {
    (void)next_due;
    (void)moved;
    return {};
  }
};

class SystemClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  std::chrono::system_clock::time_point WallClock() const override;
};

// A clock that moves only when told to, until it is let run free. Advancing moves the wall clock
// by the same amount. A copy takes the time, not the watchers.
class ManualClock final : public Clock {
 public:
  ManualClock() = default;
  explicit ManualClock(std::chrono::system_clock::time_point wall) : wall_(wall) {}
  ManualClock(const ManualClock& other)
      : monotonic_ms_(other.MonotonicMs()), wall_(other.WallClock()) {}
  ManualClock& operator=(const ManualClock& other) {
    monotonic_ms_ = other.MonotonicMs();
    wall_ = other.WallClock();
    free_since_.reset();
    return *this;
  }

  std::int64_t MonotonicMs() const override { return monotonic_ms_ + FreeMs(); }
  std::chrono::system_clock::time_point WallClock() const override {
    return wall_ + std::chrono::milliseconds(FreeMs());
  }
  bool MovesByItself() const override { return free_since_.has_value(); }
  ClockWatch WatchMoves(std::function<std::int64_t()> next_due,
                        std::function<void()> moved) const override;

  // Moves the clock on and then tells the watchers whose time has come.
  void AdvanceMs(std::int64_t ms);
  // Sets the wall clock alone (a change of the time of day, not a passing of time).
  void SetWallClock(std::chrono::system_clock::time_point wall) {
    wall_ = wall - std::chrono::milliseconds(FreeMs());
  }
  // From now on the clock also moves by itself, at the system clock's pace, and the watchers
  // with a due time are told so that they wait real time from here: a test that moved the clock
  // through what must take the same time on any machine then lets real peers answer in real
  // time. Advancing still moves it on at once.
  void RunFree();

 private:
  struct Watcher {
    std::uint64_t id = 0;
    std::function<std::int64_t()> next_due;
    std::function<void()> moved;
  };
  struct Watchers {
    std::vector<Watcher> list;
    std::uint64_t next_id = 1;
  };

  // Milliseconds the clock has run by itself.
  std::int64_t FreeMs() const;
  // Tells the watchers due by `by_ms` (-1: every watcher with a due time), earliest first.
  void TellWatchersDueBy(std::int64_t by_ms) const;

  std::int64_t monotonic_ms_ = 0;
  std::chrono::system_clock::time_point wall_{};
  std::optional<std::chrono::steady_clock::time_point> free_since_;
  // Watching changes no time: a const clock can be watched.
  std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
};

}  // namespace platform
