#include "console/foundation/login_throttle.h"

#include <algorithm>

#include "platform/clock.h"

namespace foundation {
namespace {

// Names tried and forgotten again are dropped once the table grows this large, so typing many
// different names cannot grow it without bound.
constexpr qsizetype kMaxRememberedNames = 1024;

}  // namespace

LoginThrottle::LoginThrottle(const platform::Clock& clock, std::function<void(const QString&)> log)
    : clock_(clock), log_(std::move(log)) {}

std::int64_t LoginThrottle::WaitMs(const QString& typed_name) const {
  const auto it = failures_.constFind(Key(typed_name));
  if (it == failures_.constEnd() || it->count < kFreeFailures) return 0;
  const int doublings = std::min(it->count - kFreeFailures, 5);  // 2^5 s already passes 30 s
  const std::int64_t delay = std::min(kFirstDelayMs << doublings, kMaxDelayMs);
  return std::max<std::int64_t>(0, it->last_ms + delay - clock_.MonotonicMs());
}

void LoginThrottle::RecordFailure(const QString& typed_name) {
  if (log_) log_(FailureLogText(typed_name));
  const QString key = Key(typed_name);
  if (!failures_.contains(key) && failures_.size() >= kMaxRememberedNames) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      it = WaitMs(it.key()) == 0 ? failures_.erase(it) : std::next(it);
    }
  }
  Failures& f = failures_[key];
  ++f.count;
  f.last_ms = clock_.MonotonicMs();
}

void LoginThrottle::RecordSuccess(const QString& typed_name) { failures_.remove(Key(typed_name)); }

QString LoginThrottle::FailureLogText(const QString& typed_name) {
  return QStringLiteral("Login failed for user name \"%1\"").arg(typed_name.trimmed());
}

}  // namespace foundation
