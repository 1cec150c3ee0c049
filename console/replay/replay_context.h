#pragma once

// What the replay module's routines work on: the console's settings and server channels, the
// bank table and the replay window's state, the senders its commands leave through, the
// operator's boxes, and the replay window itself (through ReplayWindowView, which draws what
// the routines set). The module fills one from the station; tests fill one with stand-ins.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "console/replay/replay_window_state.h"
#include "console/serverlink/audio_meters.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station
namespace serverlink {
class ServerLink;
class ReplyHandlers;
class OperatorPrompt;
struct WindowBindings;
struct ChannelDialogOpeners;
}  // namespace serverlink

namespace replay {

class ReplayBanks;

// Where the replay module's commands to the server channels go.
class ReplayChannelSender {
 public:
  virtual ~ReplayChannelSender() = default;
  // Behind the channel's waiting commands, or at the head.
  virtual void SendChannelCommand(int channel, const QByteArray& command, int tag,
                                  bool at_head) = 0;
  // A cue (tag 0) and the command it prepares, both at the head of the queue, the cue first.
  virtual void SendCueAtHeadBefore(int channel, const QByteArray& cue, const QByteArray& command,
                                   int tag) = 0;
  // A8 11: `in`, and the frame before `out`; and A8 11 with both points as they are.
  virtual void SendInOutMarks(int channel, const QString& in, const QString& out) = 0;
  virtual void SendInOutMarksExact(int channel, const QString& in, const QString& out) = 0;
};

// The replay window as the routines draw it. Each setter is called when its value changes;
// the window shows it. Every setter does nothing by default.
class ReplayWindowView {
 public:
  virtual ~ReplayWindowView() = default;
  virtual void ShowSelection(const ReplaySelectionDisplay& /*display*/) {}
  virtual void ShowPlayMarks(const QString& /*mark_in*/, const QString& /*mark_out*/) {}
  virtual void ShowRecordMarks(int /*angle*/, const QString& /*mark_in*/,
                               const QString& /*mark_out*/) {}
  virtual void ShowMenuCaption(int /*item*/, const QString& /*caption*/) {}
  // All six soft keys show `picture` of ImageBut, or key `key` alone.
  virtual void ShowMenuKeys(int /*picture*/) {}
  virtual void ShowMenuKey(int /*key*/, int /*picture*/) {}
  virtual void ShowPlayTally(const ReplayPlayTally& /*tally*/) {}
  virtual void ShowRecordStatus(int /*angle*/, const ReplayRecordStatus& /*status*/) {}
  virtual void ShowPlayLabels() {}  // lblSom, lblEom, lblID of ReplayWindowState
  virtual void PaintPlayMeters(const std::vector<serverlink::MeterDrawOp>& /*ops*/) {}
  virtual void PaintRecordMeters(int /*angle*/,
                                 const std::vector<serverlink::MeterDrawOp>& /*ops*/) {}
  virtual void ShowClipLabel(const QString& /*label*/) {}
};

// Services of other areas, each optional.
struct ReplayServices {
  // SelectKnobDevice(kind, device) of the knob area, and its window number set to 0.
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> clear_knob_window_number;
  // CheckPrivilege at the operator level: true for "GO" (a refusal has shown its message).
  std::function<bool()> operator_privilege;
  // The bank file beside the program ("Replay.bnk").
  QString bank_file_path;
  std::function<void(const QString&)> log;
};

struct ReplayContext {
  foundation::SettingsStore& settings;
  const platform::Clock& clock;
  serverlink::ServerLink& link;
  const serverlink::ReplyHandlers& replies;
  serverlink::WindowBindings& bindings;
  station::ProgramTables& tables;
  ReplayChannelSender& sender;
  ReplayBanks& banks;
  ReplayWindowState& state;
  station::OperatorDialogs& dialogs;
  serverlink::OperatorPrompt& prompt;
  const serverlink::ChannelDialogOpeners& openers;
  ReplayServices services;
  // The window while it is open; nullptr otherwise.
  ReplayWindowView* view = nullptr;

  ReplayWindowView& View() { return view != nullptr ? *view : no_view; }
  bool IsPal() const;
  // Per server channel (0 or another number outside 1..32 reads as unconfigured: no label, no
  // key lock, not on line, no status flags, no time code, nothing loaded).
  bool Online(int channel) const;
  bool KeyLocked(int channel) const;
  QString Label(int channel) const;
  bool Recording(int channel) const;
  bool ShowsLive(int channel) const;  // the E-E flag
  QString CurrentTimecode(int channel) const;
  QString LoadedId(int channel) const;
  QByteArray LoadedIdBytes(int channel) const;
  QString LoadedLongId(int channel) const;
  bool LoadedIdProtected(int channel) const;
  // Angle 1..4's channels (0 when not configured or outside 1..32).
  int IngestChannel(int angle) const;
  int PlayChannel(int angle) const;
  bool Selected(int angle) const;
  void Log(const QString& line) const;

  // Draws nothing: the routines' drawing while no window is open.
  ReplayWindowView no_view;
};

inline bool ValidServerChannel(int channel) { return channel >= 1 && channel <= 32; }

// A channel, angle, bank or timer number as an index into the desk's arrays.
inline std::size_t Slot(int n) { return static_cast<std::size_t>(n); }

}  // namespace replay
