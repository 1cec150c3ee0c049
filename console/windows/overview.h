#pragma once

// What the on-air overview (frmOASRV, the server channels) and the overall VTR view (frmOAVTR,
// the VTRs) do alike: the table is filled 1 ms after the window opens and then every 2 s, and
// every 125 ms the next device in turn is asked for its status and time; the title picture
// follows the activation. Each overview keeps its own table and its own way of asking.

#include <cstdint>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace windows {

inline constexpr int kOverviewRefreshMs = 2000;
inline constexpr int kOverviewPollMs = 125;

class Overview {
 public:
  virtual ~Overview() = default;

  int poll_position() const { return poll_position_; }
  int title_picture() const { return title_picture_; }

  void Activated() { title_picture_ = form_active_; }
  void Deactivated() { title_picture_ = form_inactive_; }

  std::int64_t NextDueMs() const;
  // Runs the refresh and the poll when due; true when the rows changed.
  bool Tick();

 protected:
  // `devices` are polled 1..devices in turn; the title pictures are imglstFORM's.
  Overview(const platform::Clock& clock, int devices, int form_inactive, int form_active);

  // Writes the table from what the link knows.
  virtual void Refresh() = 0;
  // Asks `device` for its status and time, unless a window polls it already.
  virtual void Poll(int device) = 0;

 private:
  const platform::Clock& clock_;
  const int devices_;
  const int form_inactive_;
  const int form_active_;
  int poll_position_ = 0;
  int title_picture_;
  foundation::ClockTimer print_{1};
  foundation::ClockTimer main_{kOverviewPollMs};
};

}  // namespace windows
