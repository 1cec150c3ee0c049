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

  // What a timer on a clock that may not move by itself watches. While the watch is held, a
  // move of the clock stops at each watcher's `next_due` (monotonic ms, -1 for none) that falls
  // within it, in due-time order across every watcher, and calls its `due` with the clock
  // standing at that time; the watcher runs its tick there and then, and what the tick arms
  // within the move fires in the same move. When the clock starts to move by itself, `due` is
  // called once for every watcher with a due time, so that it waits real time from then on. A
  // clock that always moves by itself watches nothing: an empty watch.
  virtual ClockWatch WatchMoves(std::function<std::int64_t()> next_due,
                                std::function<void()> due) const {
    (void)next_due;
    (void)due;
    return {};
  }
  // A move is under way: a watcher's due time that falls within it is served by the move itself.
  virtual bool InMove() const { return false; }
};

class SystemClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  std::chrono::system_clock::time_point WallClock() const override;
};

// A clock that moves only when told to, until it is let run free, as a discrete-event
// simulation's clock does: a move runs every watcher's tick that falls due within it, each at its
// own time, before it returns. Advancing moves the wall clock by the same amount. A copy takes the
// time, not the watchers.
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
                        std::function<void()> due) const override;
  bool InMove() const override { return watchers_->moving > 0; }

  // Moves the clock on by `ms`, stopping at every watcher's due time that falls within the move,
  // earliest first (watchers due at the same time in the order they started to watch). A due
  // time already passed is served at once, at the time the clock stands at.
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
    std::function<void()> due;
  };
  struct Watchers {
    std::vector<Watcher> list;
    std::uint64_t next_id = 1;
    // Moves under way (a tick may move the clock itself).
    int moving = 0;
  };

  // Milliseconds the clock has run by itself.
  std::int64_t FreeMs() const;
  // Stands the clock at `at_ms` (never backwards), the wall clock with it.
  void MoveTo(std::int64_t at_ms);
  // The watcher due earliest by `by_ms`, with its due time; id 0 for none.
  std::pair<std::uint64_t, std::int64_t> EarliestDueBy(std::int64_t by_ms) const;
  // Calls the watcher's `due`, if it still watches.
  void Tell(std::uint64_t id) const;
  // Tells every watcher due by `by_ms` (-1: every watcher with a due time), earliest first.
  void TellEveryWatcherDueBy(std::int64_t by_ms) const;

  std::int64_t monotonic_ms_ = 0;
  std::chrono::system_clock::time_point wall_{};
  std::optional<std::chrono::steady_clock::time_point> free_since_;
  // Watching changes no time: a const clock can be watched.
  std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
};

}  // namespace platform
