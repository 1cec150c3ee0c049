#pragma once

// What the knob and panel handling works on: the console's tables and settings it reads, the
// knob state it keeps, the senders its commands leave through and the windows it reaches. The
// knob area fills one from the station; tests fill one with recording stand-ins.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "console/devices/knob/knob_windows.h"
#include "console/devices/knob_state.h"
#include "console/foundation/clock_timer.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace station {
struct ProgramTables;
}
namespace serverlink {
class ServerLink;
struct WindowBindings;
class ChannelViewSink;
}  // namespace serverlink

namespace devices {

class VtrStatusTable;
struct VtrWindowTables;

// Where the knob's commands leave: the server channels' queues and the device server.
class KnobCommandSink {
 public:
  virtual ~KnobCommandSink() = default;
  virtual void SendChannelCommand(int channel, const QByteArray& command, int tag, bool urgent) = 0;
  // The command again on the channel's protect partner, when the partner qualifies.
  virtual void SendListChannelCommand(int channel, const QByteArray& command, int tag,
                                      bool check_id, bool urgent) = 0;
  virtual void SendDeviceServerCommand(int device_type, int index, const QByteArray& payload,
                                       int tag) = 0;
};

// The console's services the knob calls.
struct KnobServices {
  // Writes a frame to the knob port (nothing while it is closed; write errors are ignored).
  std::function<void(const QByteArray&)> write_port;
  // CheckPrivilege(1): true for "GO"; a refusal has shown its message.
  std::function<bool()> operator_privilege;
  // QueueBankMarksForId and SyncChannelCueBank of a channel.
  std::function<void(int channel)> queue_bank_marks_for_id;
  std::function<void(int channel)> sync_channel_cue_bank;
  // timeFlashButton: 250 ms after the last start every PanelFlash flag is cleared.
  std::function<void()> start_flash_button;
  std::function<void(const QString&)> log;
};

// The one-shot timers of the knob and panel, on the clock.
struct KnobTimers {
  foundation::ClockTimer tbar{30};        // timeTBar_DNF
  foundation::ClockTimer number{500};     // time_Num_DNF
  foundation::ClockTimer debounce{1000};  // timeDBounce_JLC
  std::array<foundation::ClockTimer, 5> select{
      foundation::ClockTimer{250}, foundation::ClockTimer{250}, foundation::ClockTimer{250},
      foundation::ClockTimer{250}, foundation::ClockTimer{250}};  // timeSK_DNF_VTR 1..4

  // The earliest due time, -1 when none runs.
  std::int64_t NextDueMs() const {
    std::int64_t due = foundation::EarlierDue(tbar.DueMs(), number.DueMs());
    due = foundation::EarlierDue(due, debounce.DueMs());
    for (const auto& t : select) due = foundation::EarlierDue(due, t.DueMs());
    return due;
  }
};

struct KnobContext {
  foundation::SettingsStore& settings;
  const platform::Clock& clock;
  station::ProgramTables& tables;
  KnobState& state;
  // The channels' status, time and partners (read); the knob's commands go through `commands`.
  serverlink::ServerLink& link;
  serverlink::WindowBindings& bindings;
  const VtrStatusTable& vtrs;
  VtrWindowTables& vtr_windows;
  // The windows that show server channels: knob pictures and pressed transport buttons.
  serverlink::ChannelViewSink& views;
  KnobWindows& windows;
  KnobCommandSink& commands;
  KnobServices services;
  KnobTimers timers;

  std::int64_t Now() const;
  bool JlcKnob() const;
  // The server channel's key lock (ServerChannelSettings.KeyLock); true for a channel outside
  // 1..32, which takes no command.
  bool ChannelLocked(int channel) const;
  bool VtrLocked(int vtr) const;
  // Sends a command the way the panel's transport keys do: to the replay module's play channels
  // while the replay window is active, else to the channel and then its protect partner when
  // the partner holds the same clip.
  void SendToKnobChannel(int channel, const QByteArray& command);
  // A lamp lights once at the next refresh (PanelFlash), and timeFlashButton starts.
  void Flash(PanelFlashLamp lamp);
};

}  // namespace devices
