#pragma once

// The digitise run of one digitise window: every checked row of its list recorded from the
// window's VTR into its server channel, one row after the other, without the operator's help.
//
// Two passes, each on a timer of the window:
//   - the add-ID pass (every 500 ms, the first tick 1 ms after the start) creates each checked
//     row's ID on the server through the console's one add-ID exchange; a created row's state
//     becomes 1, a refused one's 0;
//   - the recording pass (every 500 ms) takes each ready row through the states 1 .. 25 (or 99
//     on failure), one state per tick: the record-ID lookup, both devices cued, the VTR played,
//     the channel set recording its pre-roll after the play command left, the recording watched
//     until the server ends it, the VTR stopped and a pause of six ticks.
// A row's state lives in the grid's hidden Status column. The record command is timed from the
// moment the device server link actually sent the play command (DigitiseSendTime), by a
// single-shot due time of its own, so it leaves on time without holding the thread.
//
// Everything the run sends and reads goes through DigitiseRunPorts, so the run is a pure state
// machine over the rows that tests drive on a manual clock.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "console/foundation/clock_timer.h"
#include "console/windows/list_grid.h"

namespace station {
class OperatorDialogs;
}

namespace windows {

namespace digitise_text {
inline const QString kWarning = QStringLiteral("Warning!");
inline const QString kNoRows = QStringLiteral("There are no valid ID's selected for digitizing.");
inline const QString kReady = QStringLiteral(
    "Digitizing is ready to start.  Please verify the Zyrk selected is available.  Press \"Yes\" "
    "to start digitizing.");
inline const QString kStopQuestion =
    QStringLiteral("Are you sure you want to stop this digitizing session?");
inline const QString kDigitize = QStringLiteral("Digitize");
inline const QString kStopAll = QStringLiteral("Stop All");
inline const QString kAddingId = QStringLiteral("Adding ID to Arkivo.");
inline const QString kPreparingId = QStringLiteral("Preparing ID:");
inline const QString kCueing = QStringLiteral("Cueing VTR for digitizing ID:");
inline const QString kCueTime = QStringLiteral("VTR Cue Time:");
inline const QString kCued = QStringLiteral("VTR Cued for ID:");
inline const QString kPreRolling = QStringLiteral("Pre-rolling VTR for ID:");
inline const QString kDigitizing = QStringLiteral("Digitizing ID:");
inline const QString kDone = QStringLiteral("Digitizing done on ID:");
inline const QString kComplete = QStringLiteral("Digitizing Complete");
inline const QString kCueTimeOut = QStringLiteral("VTR CUE TIME OUT!");
inline const QString kServoProblem = QStringLiteral("SERVO PROBLEM!");
// A window whose add-ID pass waits for another window's (or the Add ID dialog's) exchange.
inline const QString kWaitingForAddId = QStringLiteral("Waiting for another Add ID to finish.");
}  // namespace digitise_text

inline constexpr int kDigitiseStepMs = 500;
inline constexpr int kDigitiseCueStepMs = 15000;
inline constexpr int kDigitiseCueSteps = 16;
inline constexpr int kDigitiseStripeMs = 1000;
// The record command leaves this long before the pre-roll has passed since the play command.
inline constexpr int kDigitiseRecordLeadMs = 167;
inline constexpr int kDigitiseFailed = 99;
inline constexpr int kDigitiseRecorded = 25;

// The console's one add-ID exchange, shared by the digitise windows and the Add ID dialog: one
// owner at a time (0: free).
struct AddIdGate {
  int owner = 0;
  bool TryTake(int who) {
    if (owner != 0 && owner != who) return false;
    owner = who;
    return true;
  }
  void Release(int who) {
    if (owner == who) owner = 0;
  }
};

// What a run reads and sends. Every member is set by the composition (or a test).
struct DigitiseRunPorts {
  DigitiseRunPorts(station::OperatorDialogs& d, AddIdGate& gate) : dialogs(d), add_id_gate(gate) {}

  station::OperatorDialogs& dialogs;
  AddIdGate& add_id_gate;
  std::function<std::int64_t()> now_ms;
  std::function<bool()> long_id_mode;
  std::function<bool()> unicode_mode;
  std::function<bool()> is_pal;
  // VtrSettings.PreRoll of a VTR.
  std::function<QString(int vtr)> pre_roll;
  // VtrStatusRecord.CueComplete / ServoLock.
  std::function<bool(int vtr)> vtr_cue_complete;
  std::function<bool(int vtr)> vtr_servo_lock;
  // ChannelStatusRecord.CueComplete / Recording, ChannelLinkState.TimecodeMode / LoadedId.
  std::function<bool(int channel)> channel_cue_complete;
  std::function<bool(int channel)> channel_recording;
  std::function<int(int channel)> channel_timecode_mode;
  std::function<QByteArray(int channel)> channel_loaded_id;
  // LastInfoRequestId of the channel emptied: the loaded ID's information is asked again.
  std::function<void(int channel)> forget_info_request;
  // ChannelCueId := id (the channel's pending load ID) and DigitiseIdReady of the channel clear.
  std::function<void(int channel, const QString& id)> begin_record_lookup;
  // DigitiseIdReady of the channel: the lookup was answered and the channel cued to the ID.
  std::function<bool(int channel)> record_id_ready;
  // DigitiseIdDone / DigitiseIdAdded of the exchange in hand.
  std::function<bool()> id_done;
  std::function<bool()> id_added;
  // How long an add-ID exchange may take before it is given up.
  std::int64_t add_id_limit_ms = 300000;
  // SendChannelCommand(channel, payload, tag, head) and SendDeviceServerCommand(1, vtr, ...).
  std::function<void(int channel, const QByteArray& payload, int tag, bool head)> send_channel;
  std::function<void(int vtr, const QByteArray& payload, int tag)> send_vtr;
  // DigitiseSendTime of the window: when the device link last sent its tagged play.
  std::function<std::int64_t(int window)> play_send_time;
  // The run's channel joins (channel 0: leaves) the channels the link's idle polls follow.
  std::function<void(int window, int channel)> set_run_channel;
};

class DigitiseRunView {
 public:
  virtual ~DigitiseRunView() = default;
  // The status and countdown labels, pill 1's caption and the grid's rows changed.
  virtual void ShowRun() = 0;
};

class DigitiseRun {
 public:
  DigitiseRun(int window, DigitiseRunPorts& ports, ListGrid& grid, DigitiseRunView& view);
  ~DigitiseRun();

  // The window's VTR and channel, read at every step.
  std::function<int()> vtr;
  std::function<int()> channel;
  // chkTC: re-stripe the new clip to the tape's time code.
  std::function<bool()> use_vtr_timecode;
  // The row's checks (true: "GOOD") and its add-ID exchange, started on the window's channel.
  std::function<bool(int row)> validate_row;
  std::function<void(int row)> prepare_id;

  bool Running() const { return running_; }
  const QString& status() const { return status_; }
  const QString& cue_time() const { return cue_time_; }
  QString PillCaption() const {
    return running_ ? digitise_text::kStopAll : digitise_text::kDigitize;
  }
  int Row() const { return row_; }
  int CueSteps() const { return cue_steps_; }
  // The text to show in a row's Description: the reason of a failed row until it runs again,
  // else the row's own description (which a save writes).
  QString ShownDescription(int row) const;
  int RowState(int row) const;

  // Pill 1: starts a run, or offers to stop the one running.
  void PillOne();
  // The stop question; `done(true)` after Yes (both devices stopped once), false after No.
  void AskStop(std::function<void(bool stopped)> done = {});
  // The window goes: every timer stops, nothing is sent.
  void Abandon();

  std::int64_t NextDueMs() const;
  // The record start's due time (-1: not armed); the window arms a precise single shot for it.
  std::int64_t RecordDueMs() const { return record_due_ms_; }
  void Tick();

 private:
  enum Timer { kId, kDig, kTimeout, kStripe, kTimerCount };

  void Start();
  void StopConfirmed();
  void End(const QString& status);
  void IdTick();
  void DigTick();
  void TimeoutTick();
  void StripeTick();
  void RecordTick();
  void StepRow(int row, int state);
  void Fail(int row, const QString& reason);
  void SetState(int row, int state);
  void SendChannel(const QByteArray& payload, int tag = 0, bool head = false) const;
  void SendVtr(const QByteArray& payload, int tag = 0) const;
  void SendCueToVtr(int row) const;
  void ArmRecord();
  QString RowId(int row) const;
  QString Text(const QString& message, int row) const;
  QString CueTimeText(int steps) const;
  std::int64_t RecordWaitMs() const;
  void Paint() { view_.ShowRun(); }

  const int window_;
  DigitiseRunPorts& p_;
  ListGrid& grid_;
  DigitiseRunView& view_;
  bool running_ = false;
  int row_ = 0;
  int cue_steps_ = 0;
  QString status_;
  QString cue_time_;
  std::map<int, QString> failures_;
  // The add-ID pass: the exchange in hand started at this time (-1: none), holding the gate.
  std::int64_t id_started_ms_ = -1;
  bool id_waiting_ = false;
  // The record start: the play went into the queue at play_queued_ms_; record_due_ms_ is set
  // once the link has sent it.
  std::int64_t play_queued_ms_ = -1;
  std::int64_t record_due_ms_ = -1;
  bool record_armed_ = false;
  std::array<foundation::ClockTimer, kTimerCount> timers_{
      foundation::ClockTimer(1), foundation::ClockTimer(kDigitiseStepMs),
      foundation::ClockTimer(kDigitiseCueStepMs), foundation::ClockTimer(kDigitiseStripeMs)};
};

// Milliseconds of a pre-roll time code; 5000 for a text that is not a time code.
std::int64_t PreRollMs(bool is_pal, const QString& pre_roll);

}  // namespace windows
