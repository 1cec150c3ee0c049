// The event object of the media libraries' worker threads: set, reset, and a wait that may watch
// several events at once (a worker sleeps until its job or its stop event comes). Manual-reset
// events stay set until reset; auto-reset events release one waiter and clear themselves.
// Header-only, so each module can use it without linking another.

#ifndef MODULES_SHARED_SYNC_EVENT_H_
#define MODULES_SHARED_SYNC_EVENT_H_

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace modules {

class Event {
 public:
  enum class Mode { kManualReset, kAutoReset };

  explicit Event(Mode mode = Mode::kManualReset, bool initially_set = false)
      : auto_reset_(mode == Mode::kAutoReset), set_(initially_set) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() {
    // Waking under the event's lock: a waiter detaches under the same lock before its stack
    // frame goes, so it is never woken after it left.
    std::lock_guard guard(lock_);
    set_ = true;
    for (Waiter* w : waiters_) w->Wake();
  }

  void Reset() {
    std::lock_guard guard(lock_);
    set_ = false;
  }

  // Whether the event is set, without consuming an auto-reset event.
  bool IsSet() const {
    std::lock_guard guard(lock_);
    return set_;
  }

  // True when the event was set within the time-out (a negative time-out waits without limit).
  bool Wait(std::chrono::milliseconds timeout) { return WaitAny({this}, timeout) == 0; }
  void Wait() { WaitAny({this}, std::chrono::milliseconds(-1)); }

  // Index of the first set event (in the order given), or -1 after the time-out. A negative
  // time-out waits without limit. Only the event reported is consumed when it is auto-reset.
  static int WaitAny(std::initializer_list<Event*> events, std::chrono::milliseconds timeout) {
    const bool forever = timeout.count() < 0;
    const auto deadline = std::chrono::steady_clock::now() + (forever ? timeout.zero() : timeout);
    Waiter waiter;
    for (Event* e : events) e->Attach(&waiter);
    int result = -1;
    for (;;) {
      int index = 0;
      for (Event* e : events) {
        if (e->TryConsume()) {
          result = index;
          break;
        }
        ++index;
      }
      if (result >= 0) break;
      if (!waiter.Sleep(forever, deadline)) {
        // One last look: a Set may have landed together with the time-out.
        index = 0;
        for (Event* e : events) {
          if (e->TryConsume()) {
            result = index;
            break;
          }
          ++index;
        }
        break;
      }
    }
    for (Event* e : events) e->Detach(&waiter);
    return result;
  }

 private:
  struct Waiter {
    std::mutex lock;
    std::condition_variable cv;
    bool woken = false;

    void Wake() {
      std::lock_guard guard(lock);
      woken = true;
      cv.notify_all();
    }
    // False when the deadline passed without a wake-up.
    bool Sleep(bool forever, std::chrono::steady_clock::time_point deadline) {
      std::unique_lock guard(lock);
      if (forever) {
        cv.wait(guard, [this] { return woken; });
      } else if (!cv.wait_until(guard, deadline, [this] { return woken; })) {
        return false;
      }
      woken = false;
      return true;
    }
  };

  void Attach(Waiter* w) {
    std::lock_guard guard(lock_);
    waiters_.push_back(w);
  }
  void Detach(Waiter* w) {
    std::lock_guard guard(lock_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), w), waiters_.end());
  }
  bool TryConsume() {
    std::lock_guard guard(lock_);
    if (!set_) return false;
    if (auto_reset_) set_ = false;
    return true;
  }

  const bool auto_reset_;
  mutable std::mutex lock_;
  bool set_;
  std::vector<Waiter*> waiters_;
};

}  // namespace modules

#endif  // MODULES_SHARED_SYNC_EVENT_H_
