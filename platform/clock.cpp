#include "platform/clock.h"

#include <algorithm>
#include <utility>

namespace platform {

std::int64_t SystemClock::MonotonicMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::system_clock::time_point SystemClock::WallClock() const {
  return std::chrono::system_clock::now();
}

ClockWatch ManualClock::WatchMoves(std::function<std::int64_t()> next_due,
                                   std::function<void()> moved) const {
  const std::uint64_t id = watchers_->next_id++;
  watchers_->list.push_back({id, std::move(next_due), std::move(moved)});
  return ClockWatch([weak = std::weak_ptr<Watchers>(watchers_), id] {
    const std::shared_ptr<Watchers> watchers = weak.lock();
    if (!watchers) return;
    std::erase_if(watchers->list, [id](const Watcher& w) { return w.id == id; });
  });
}

std::int64_t ManualClock::FreeMs() const {
  if (!free_since_) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               *free_since_)
      .count();
}

void ManualClock::RunFree() {
  if (free_since_) return;
  free_since_ = std::chrono::steady_clock::now();
  TellWatchersDueBy(-1);
}

void ManualClock::AdvanceMs(std::int64_t ms) {
  if (ms < 0) return;
  monotonic_ms_ += ms;
  wall_ += std::chrono::milliseconds(ms);
  TellWatchersDueBy(MonotonicMs());
}

void ManualClock::TellWatchersDueBy(std::int64_t by_ms) const {
  // What a watcher does when told may start or end other watches, so the list is read first and
  // each watcher looked up again before it is told.
  std::vector<std::pair<std::int64_t, std::uint64_t>> due;
  for (const Watcher& w : watchers_->list) {
    const std::int64_t at = w.next_due ? w.next_due() : -1;
    if (at >= 0 && (by_ms < 0 || at <= by_ms)) due.emplace_back(at, w.id);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::shared_ptr<Watchers> keep = watchers_;
  for (const auto& entry : due) {
    const std::uint64_t id = entry.second;
    auto it = std::find_if(keep->list.begin(), keep->list.end(),
                           [id](const Watcher& w) { return w.id == id; });
    if (it == keep->list.end() || !it->moved) continue;
    const std::function<void()> moved = it->moved;
    moved();
  }
}

}  // namespace platform
