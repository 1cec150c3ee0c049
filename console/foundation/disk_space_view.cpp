/*
 * Keeps one server channel's remaining-space text up to date. Load and ChangeChannel empty the
 * text, announce the channel through the showing hook, send a request and start the timer; Tick
 * repeats the request when the timer is due, and the answer returns through ShowRemainingSpace.
 * Apart from Load, these calls do nothing while the view is closed.
 */
#include "console/foundation/disk_space_view.h"

#include <algorithm>

#include "platform/clock.h"

namespace foundation {

DiskSpaceView::DiskSpaceView(const platform::Clock& clock, Hooks hooks, QObject* parent)
    : QObject(parent), clock_(clock), hooks_(std::move(hooks)) {}

void DiskSpaceView::Load() {
  open_ = true;
  space_text_.clear();
  if (channel_ == 0) channel_ = kFirstChannel;
  channel_label_ = hooks_.channel_label ? hooks_.channel_label(channel_) : QString();
  if (hooks_.showing) hooks_.showing(true, channel_);
  Request();
  time_status_.Start(clock_.MonotonicMs());
  emit Changed();
}

void DiskSpaceView::ChangeChannel(int channel) {
  if (!open_) return;
  channel_ = std::clamp(channel, kFirstChannel, kLastChannel);
  channel_label_ = hooks_.channel_label ? hooks_.channel_label(channel_) : QString();
  space_text_.clear();
  if (hooks_.showing) hooks_.showing(true, channel_);
  Request();
  time_status_.Start(clock_.MonotonicMs());
  emit Changed();
}

void DiskSpaceView::Unload() {
  if (!open_) return;
  open_ = false;
  time_status_.Stop();
  if (hooks_.showing) hooks_.showing(false, channel_);
  emit Changed();
}

void DiskSpaceView::ShowRemainingSpace(const QString& text) {
  if (!open_) return;
  space_text_ = text;
  emit Changed();
}

void DiskSpaceView::Tick() {
  if (!open_ || !time_status_.Due(clock_.MonotonicMs())) return;
  // Restarted from the present time, not from the missed due time, so a late tick sends one
  // request and no burst.
  time_status_.Start(clock_.MonotonicMs());
  Request();
}

void DiskSpaceView::Request() {
  if (hooks_.request_remaining_time) hooks_.request_remaining_time(channel_);
}

}  // namespace foundation
