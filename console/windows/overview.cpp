/*
 * Drives a table refresh and a round-robin device poll from one clock reading per Tick. The caller
 * waits until NextDueMs, the earlier of the two due times, then calls Tick, which hands the work
 * to the derived class's Refresh and Poll.
 */
#include "console/windows/overview.h"

#include "platform/clock.h"

namespace windows {

Overview::Overview(const platform::Clock& clock, int devices, int form_inactive, int form_active)
    : clock_(clock),
      devices_(devices),
      form_inactive_(form_inactive),
      form_active_(form_active),
      title_picture_(form_inactive) {
  const std::int64_t now = clock_.MonotonicMs();
  print_.Start(now);
  main_.Start(now);
}

std::int64_t Overview::NextDueMs() const {
  return foundation::EarlierDue(print_.DueMs(), main_.DueMs());
}

bool Overview::Tick() {
  const std::int64_t now = clock_.MonotonicMs();
  bool refreshed = false;
  if (print_.Due(now)) {
    // Replaces the 1 ms interval that made the first fill come at once.
    print_.SetInterval(kOverviewRefreshMs);
    print_.Start(now);
    Refresh();
    refreshed = true;
  }
  if (main_.Due(now)) {
    main_.Start(now);
    // The position starts at 0, so three devices are polled 1, 2, 3, 1.
    poll_position_ = poll_position_ >= devices_ ? 1 : poll_position_ + 1;
    Poll(poll_position_);
  }
  return refreshed;
}

}  // namespace windows
