#pragma once

// A short lock for the allocator's hot paths: taking it is one exchange and letting it go one
// store, where a mutex costs two atomic operations each way.
//
// Under contention a waiter only reads the lock word, and backs off for a doubling time between
// looks: the holder keeps the cache line of the lock (and of what it guards) while nobody reads
// or writes it, so it can take the lock again at once, and the waiters do not all rush at it the
// moment it is let go. Every look takes the line from the holder for a while, and a line that
// moves between processors costs more than a whole hold of the allocator's locks (hundreds of
// nanoseconds in a virtual machine), so the gaps grow to tens of microseconds. They are counted
// on the time-stamp counter, not in pauses, whose cost differs from one processor to another by
// more than ten times. A wait that lasts goes on with a yield before each look, which gives a
// holder that lost its processor the processor back, and then with sleeps on the lock word until
// a holder lets go. A holder wakes a sleeper only when one is counted. The count is read without a
// fence after the releasing store, so a waiter that counts itself at that very moment may miss the
// wake: its sleep is therefore short and it looks again when it ends.
//
// While the process has a single thread nobody can be waiting, so the lock is marked with a
// plain store, as the C library does for its own heap then. The mark is real: a thread started
// while it is held (by code under the lock) still finds it taken.

#include <emmintrin.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/single_threaded.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <x86intrin.h>

#include <atomic>
#include <cstdint>

namespace rirade {

class SpinLock {
 public:
  // Inline in every caller, however large the caller's unit: the hot paths are short enough
  // that a call costs a noticeable share of them.
  [[gnu::always_inline]] void lock() noexcept {
    if (__libc_single_threaded) {
      held_.store(1, std::memory_order_relaxed);
      return;
    }
    if (held_.exchange(1, std::memory_order_acquire) != 0) Wait();
  }
  bool try_lock() noexcept { return held_.exchange(1, std::memory_order_acquire) == 0; }
  [[gnu::always_inline]] void unlock() noexcept {
    held_.store(0, std::memory_order_release);
    if (sleepers_.load(std::memory_order_relaxed) != 0) Wake();
  }

 private:
  // Gaps between looks, and how long a wait lasts before it yields and before it sleeps, in
  // ticks of the time-stamp counter, which counts at a few gigahertz: on a 2 GHz counter the
  // first gap is 128 to 256 ns, the most 33 us, yields start after 66 us and sleeps after 1 ms.
  static constexpr std::uint64_t kFirstGap = 256;
  static constexpr std::uint64_t kMostGap = std::uint64_t{1} << 16;
  static constexpr std::uint64_t kYieldAfter = std::uint64_t{1} << 17;
  static constexpr std::uint64_t kSleepAfter = std::uint64_t{1} << 21;
  static constexpr long kSleepNs = 100000;

  __attribute__((noinline)) void Wait() noexcept {
    const std::uint64_t start = __rdtsc();
    // Each waiter starts its doubling from its own offset, so that waiters that met at the same
    // release do not look again at the same moment.
    std::uint64_t gap = 0;
    gap = kFirstGap + ((reinterpret_cast<std::uintptr_t>(&gap) >> 6) & (kFirstGap - 1));
    for (;;) {
      const std::uint64_t now = __rdtsc();
      if (now - start < kSleepAfter) {
        // A holder that lost its processor gets it back.
        if (now - start >= kYieldAfter) sched_yield();
        // The pause count bounds a gap whatever the counter does (a thread that moves to another
        // processor may read a counter that is behind).
        for (std::uint64_t i = 0; i < gap && __rdtsc() - now < gap; ++i) _mm_pause();
        if (gap < kMostGap) gap *= 2;
      } else {
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        if (held_.load(std::memory_order_relaxed) != 0) {
          const timespec most{0, kSleepNs};
          ::syscall(SYS_futex, &held_, FUTEX_WAIT_PRIVATE, 1, &most, nullptr, 0);
        }
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
      }
      if (held_.load(std::memory_order_relaxed) == 0 &&
          held_.exchange(1, std::memory_order_acquire) == 0) {
        return;
      }
    }
  }
  __attribute__((noinline)) void Wake() noexcept {
    ::syscall(SYS_futex, &held_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }

  std::atomic<std::uint32_t> held_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

// A hold of a SpinLock for a scope, as std::lock_guard, but inline wherever it is used like the
// lock's own calls: in a large unit the compiler may otherwise leave the guard's constructor and
// destructor as calls.
class SpinLockHold {
 public:
  [[gnu::always_inline]] explicit SpinLockHold(SpinLock& lock) noexcept : lock_(lock) {
    lock_.lock();
  }
  [[gnu::always_inline]] ~SpinLockHold() { lock_.unlock(); }
  SpinLockHold(const SpinLockHold&) = delete;
  SpinLockHold& operator=(const SpinLockHold&) = delete;

 private:
  SpinLock& lock_;
};

}  // namespace rirade
