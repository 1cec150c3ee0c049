#include "Modules/Rirade/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace rirade {
namespace {

// Waiters that meet a short hold back off, those that meet a long one yield and then sleep; each
// way every increment made under the lock stays.
TEST(SpinLockTest, ShortAndLongHoldsLoseNoIncrement) {
  SpinLock lock;
  std::uint64_t counter = 0;  // guarded by the lock alone
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      started.fetch_add(1);
      while (started.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard guard(lock);
        // Now and then a hold long enough to send every waiter to sleep.
        if (t == 0 && i % 5000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        counter += 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, std::uint64_t{kThreads} * kRounds);
  // Let go, the lock can be taken at once again.
  EXPECT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
}

}  // namespace
}  // namespace rirade
