#pragma once

// A short lock for the allocator's hot paths: taking it is one exchange and letting it go one
// store, where a mutex costs two atomic operations each way. A waiter spins briefly and then
// yields, so a holder that was preempted still gets its processor back.
//
// While the process has a single thread nobody can be waiting, so the lock is marked with a
// plain store, as the C library does for its own heap then. The mark is real: a thread started
// while it is held (by code under the lock) still finds it taken.

#include <emmintrin.h>
#include <sys/single_threaded.h>

#include <atomic>
#include <thread>

namespace rirade {

class SpinLock {
 public:
  void lock() noexcept {
    if (__libc_single_threaded) {
      held_.store(true, std::memory_order_relaxed);
      return;
    }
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
