#include "platform/clock.h"

namespace platform {

std::int64_t SystemClock::MonotonicMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::system_clock::time_point SystemClock::WallClock() const {
  return std::chrono::system_clock::now();
}

}  // namespace platform
