#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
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
                                   std::function<void()> due) const {
  const std::uint64_t id = watchers_->next_id++;
  watchers_->list.push_back({id, std::move(next_due), std::move(due)});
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
  TellEveryWatcherDueBy(-1);
}

void ManualClock::MoveTo(std::int64_t at_ms) {
  if (at_ms <= monotonic_ms_) return;
  wall_ += std::chrono::milliseconds(at_ms - monotonic_ms_);
  monotonic_ms_ = at_ms;
}

std::pair<std::uint64_t, std::int64_t> ManualClock::EarliestDueBy(std::int64_t by_ms) const {
  std::pair<std::uint64_t, std::int64_t> earliest{0, -1};
  for (const Watcher& w : watchers_->list) {
    const std::int64_t at = w.next_due ? w.next_due() : -1;
    if (at < 0 || at > by_ms) continue;
    // The list is in the order the watches started, so the first of equal due times wins.
    if (earliest.first == 0 || at < earliest.second) earliest = {w.id, at};
  }
  return earliest;
}

void ManualClock::Tell(std::uint64_t id) const {
  // What a watcher does when told may start or end other watches (its own too), so it is looked
  // up afresh and its function copied before the call.
  const std::shared_ptr<Watchers> keep = watchers_;
  auto it = std::find_if(keep->list.begin(), keep->list.end(),
                         [id](const Watcher& w) { return w.id == id; });
  if (it == keep->list.end() || !it->due) return;
  const std::function<void()> due = it->due;
  due();
}

void ManualClock::TellEveryWatcherDueBy(std::int64_t by_ms) const {
  std::vector<std::pair<std::int64_t, std::uint64_t>> due;
  for (const Watcher& w : watchers_->list) {
    const std::int64_t at = w.next_due ? w.next_due() : -1;
    if (at >= 0 && (by_ms < 0 || at <= by_ms)) due.emplace_back(at, w.id);
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : due) Tell(entry.second);
}

void ManualClock::AdvanceMs(std::int64_t ms) {
  if (ms < 0) return;
  if (free_since_) {
    // Running free, the watchers wait real time: a move only brings their waits forward.
    monotonic_ms_ += ms;
    wall_ += std::chrono::milliseconds(ms);
    TellEveryWatcherDueBy(MonotonicMs());
    return;
  }
  // A timer that rearms itself at the time it fires, for ever, would hold the clock at that time;
  // past this many calls at one time the move gives up and ends.
  constexpr int kMostCallsAtOneTime = 100000;
  const std::int64_t target = monotonic_ms_ + ms;
  const std::shared_ptr<Watchers> keep = watchers_;
  ++keep->moving;
  std::int64_t standing_at = -1;
  int calls_at_this_time = 0;
  for (;;) {
    const auto [id, due] = EarliestDueBy(target);
    if (id == 0) break;
    MoveTo(due);
    if (monotonic_ms_ != standing_at) {
      standing_at = monotonic_ms_;
      calls_at_this_time = 0;
    }
    if (++calls_at_this_time > kMostCallsAtOneTime) {
      std::fprintf(stderr, "ManualClock: a watcher stays due at %lld ms; the move ends there\n",
                   static_cast<long long>(monotonic_ms_));
      break;
    }
    Tell(id);
  }
  MoveTo(target);
  --keep->moving;
}

}  // namespace platform
