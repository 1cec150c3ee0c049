#pragma once

// The disk-space view (frmHDSpace) as logic: the server channel it shows, kept for the whole
// run so a new opening shows the channel chosen last, and the request for that channel's
// remaining record time when the view opens, when its channel changes and every 3 seconds. The
// reply handler keeps every channel's answer and hands the view its own channel's through
// ShowRemainingSpace while the view is open.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/foundation/clock_timer.h"

namespace platform {
class Clock;
}

namespace foundation {

class DiskSpaceView : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int64_t kRequestIntervalMs = 3000;  // timeStatus
  static constexpr int kFirstChannel = 1;
  static constexpr int kLastChannel = 32;

  struct Hooks {
    // Sends C1 C7 05 to the channel (tag 0, normal queueing).
    std::function<void(int channel)> request_remaining_time;
    // The label of a server channel.
    std::function<QString(int channel)> channel_label;
    // DiskSpaceViewOpen and DiskSpaceChannel as the reply handler reads them.
    std::function<void(bool open, int channel)> showing;
  };

  DiskSpaceView(const platform::Clock& clock, Hooks hooks, QObject* parent = nullptr);

  // The window's load: the first opening of the run shows channel 1; the request goes out at
  // once and then every 3 s.
  void Load();
  // The up-down control chose another channel: the remaining time is emptied and asked for,
  // and the next periodic request comes 3 s later.
  void ChangeChannel(int channel);
  // The window unloads: no more requests, and answers no longer reach it.
  void Unload();
  // The reply handler's answer for the shown channel.
  void ShowRemainingSpace(const QString& text);

  void Tick();
  std::int64_t NextDueMs() const { return time_status_.DueMs(); }

  bool IsOpen() const { return open_; }
  // DiskSpaceChannel: 0 until the first opening.
  int Channel() const { return channel_; }
  const QString& ChannelLabel() const { return channel_label_; }
  const QString& SpaceText() const { return space_text_; }

 signals:
  void Changed();

 private:
  void Request();

  const platform::Clock& clock_;
  Hooks hooks_;
  bool open_ = false;
  int channel_ = 0;
  QString channel_label_;
  QString space_text_;
  ClockTimer time_status_{kRequestIntervalMs};
};

}  // namespace foundation
