#pragma once

// The poll timers of the knob port. timeSK_JLC (50 ms) writes the jog knob's next output, then
// keeps the newest two-byte message it finds and turns it into a key, a jog step or a shuttle
// speed. timeSK_DNF (33 ms idle, 1 ms while panel bytes wait) writes the panel's next output only
// on its 33 ms ticks, collects what the panel sent, with the time each lot of it came, and takes
// out its frames in the order they came: keys, T-bar and wheel act, the two short frames go
// unread.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/devices/knob/knob_context.h"
#include "console/devices/knob/knob_keys.h"
#include "console/devices/knob/knob_output.h"
#include "console/devices/knob/knob_wheel.h"
#include "console/devices/knob/panel_keys_server.h"
#include "console/devices/knob/panel_keys_vtr.h"
#include "console/devices/panel_receive.h"

namespace devices {

inline constexpr int kPanelIdleIntervalMs = 33;
inline constexpr int kPanelBusyIntervalMs = 1;

// What the readers read: the knob port's input.
class KnobPortInput {
 public:
  // Bytes that came together, and when on the console's clock.
  struct Arrival {
    QByteArray bytes;
    std::int64_t came_ms = 0;
  };

  virtual ~KnobPortInput() = default;
  virtual qint64 BytesAvailable() = 0;
  virtual QByteArray ReadAll() = 0;
  // What ReadAll reads, as it came. An input that does not know when its bytes came gives them
  // all the time of the read, `now_ms`.
  virtual std::vector<Arrival> ReadAllAsItCame(std::int64_t now_ms) {
    return {{ReadAll(), now_ms}};
  }
};

class KnobReaders {
 public:
  struct Parts {
    KnobOutput& output;
    KnobWheel& wheel;
    KnobKeys& keys;
    PanelKeysForServer& server_keys;
    PanelKeysForVtr& vtr_keys;
  };
  KnobReaders(KnobContext& context, Parts parts, KnobPortInput& input);

  void JlcTick();  // timeSK_JLC
  void DnfTick();  // timeSK_DNF

  // The panel reader's interval, which it sets itself: 33 ms idle, 1 ms while bytes wait.
  int DnfIntervalMs() const { return dnf_interval_ms_; }
  // Called when the interval changes (the station's timer follows it).
  std::function<void(int interval_ms)> set_dnf_interval;

 private:
  void KnobKey(std::uint8_t code);
  void KnobWheelMessage(std::uint8_t d);
  void KnobRing(std::uint8_t position);
  void DispatchKnobKey(int key);
  // The jog knob's wheel and ring go to the channel itself, even while the replay window is
  // active.
  void SendKnobServerCommand();
  void SendVtrCommand();
  void PanelKeys(const QByteArray& data);
  void PanelTBar(const QByteArray& data);
  void PanelWheel(std::uint8_t w);
  void SetDnfInterval(int interval_ms);
  bool DebounceRunning() const;

  KnobContext& c_;
  Parts p_;
  KnobPortInput& input_;
  PanelReceiveBuffer buffer_;
  int dnf_interval_ms_ = kPanelIdleIntervalMs;
};

}  // namespace devices
