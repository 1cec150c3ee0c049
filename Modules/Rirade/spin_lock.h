#pragma once

// A short lock for the allocator's hot paths: taking it is one exchange and letting it go one
// store, where a mutex costs two atomic operations each way. A waiter spins briefly and then
// yields, so a holder that was preempted still gets its processor back.

#include <emmintrin.h>

#include <atomic>
#include <thread>

namespace rirade {

class SpinLock {
 public:
  void lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
        if (spins < 64) {
          _mm_pause();
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  bool try_lock() noexcept { return !held_.exchange(true, std::memory_order_acquire); }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace rirade
