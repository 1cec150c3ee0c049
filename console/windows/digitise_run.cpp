/*
 * Records checked list rows from a VTR onto a server channel, one after another, driven by timers
 * that Tick serves. A run has two passes: the first adds an ID for each checked row, taking turns
 * with other windows through a shared gate, and the second steps each ready row through cueing,
 * pre-roll, recording and stopping. A row's progress is the number in its status cell, which links
 * the passes: 1 means that the ID was added, and 0 makes the second pass skip the row. Missing
 * callbacks count as false, zero or empty text.
 */
#include "console/windows/digitise_run.h"

#include "console/devices/nine_pin.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"

namespace windows {
namespace {

const QString kFullCueTime = QStringLiteral(" 00:04:00;00");

}  // namespace

// Text that is not 11 characters long, or that gives no positive frame count, falls back to 5000
// ms. Multiplying before dividing keeps the part below a second: 40 frames at 25 per second give
// 1600 ms, where dividing first would give 1000.
std::int64_t PreRollMs(bool is_pal, const QString& pre_roll) {
  const QString text = pre_roll.trimmed();
  const std::int64_t frames =
      text.size() == 11 ? foundation::TimecodeToFrameCount(is_pal, text) : -1;
  if (frames <= 0) return 5000;
  return frames * 1000 / foundation::FramesPerSecond(is_pal);
}

DigitiseRun::DigitiseRun(int window, DigitiseRunPorts& ports, ListGrid& grid, DigitiseRunView& view)
    : window_(window), p_(ports), grid_(grid), view_(view) {}

// Stops the timers and hands the add-ID gate back, so a window closed during a run does not keep
// others waiting.
DigitiseRun::~DigitiseRun() { Abandon(); }

// An empty or non-numeric cell reads as 0, which the recording pass skips.
int DigitiseRun::RowState(int row) const { return grid_.Cell(row, list_col::kStatus).toInt(); }

// The reason for a failure only covers the description on screen; the grid cell keeps its own
// text, which shows again once the entry is erased at the row's next start.
QString DigitiseRun::ShownDescription(int row) const {
  auto it = failures_.find(row);
  return it != failures_.end() ? it->second : grid_.Cell(row, list_col::kDescription);
}

QString DigitiseRun::RowId(int row) const {
  QString id = grid_.Cell(row, list_col::kId);
  while (id.endsWith(u' ')) id.chop(1);
  return id;
}

QString DigitiseRun::Text(const QString& message, int row) const {
  return message + u' ' + RowId(row);
}

void DigitiseRun::SendChannel(const QByteArray& payload, int tag, bool head) const {
  if (p_.send_channel && channel) p_.send_channel(channel(), payload, tag, head);
}

void DigitiseRun::SendVtr(const QByteArray& payload, int tag) const {
  if (p_.send_vtr && vtr) p_.send_vtr(vtr(), payload, tag);
}

// The VTR is cued ahead of the row's start by the pre-roll, so that it is up to speed when the
// start passes: a start of 01:00:10;00 with a pre-roll of 5 seconds cues to 01:00:05;00. The
// checksum is computed here because the time bytes vary; the fixed VTR commands below carry theirs
// as the last byte.
void DigitiseRun::SendCueToVtr(int row) const {
  const bool pal = p_.is_pal && p_.is_pal();
  const QString pre_roll = p_.pre_roll ? p_.pre_roll(vtr ? vtr() : 0) : QString();
  const QString cue = foundation::AddSubtractTimecode(
      pal, grid_.Cell(row, list_col::kStart).trimmed(), pre_roll, QStringLiteral("-"));
  SendVtr(devices::AppendNinePinChecksum(serverlink::CommandBytes({0x24, 0x31}) +
                                         foundation::TimecodeToBcd(cue, false)));
}

std::int64_t DigitiseRun::RecordWaitMs() const {
  const bool pal = p_.is_pal && p_.is_pal();
  const QString pre_roll = p_.pre_roll ? p_.pre_roll(vtr ? vtr() : 0) : QString();
  // The record command goes out a little before the pre-roll ends, by kDigitiseRecordLeadMs.
  return PreRollMs(pal, pre_roll) - kDigitiseRecordLeadMs;
}

void DigitiseRun::SetState(int row, int state) {
  grid_.SetCell(row, list_col::kStatus, QString::number(state));
}

void DigitiseRun::Fail(int row, const QString& reason) {
  SetState(row, kDigitiseFailed);
  failures_[row] = reason;
}

// --- Start and stop ---

void DigitiseRun::PillOne() {
  if (running_) {
    AskStop();
    return;
  }
  bool any = false;
  for (int row = 1; row < grid_.Rows(); ++row) {
    if (!grid_.RowChecked(row)) continue;
    any = true;
    if (validate_row && !validate_row(row)) return;
  }
  if (!any) {
    p_.dialogs.ShowMessage({digitise_text::kWarning, digitise_text::kNoRows,
                            station::BoxIcon::kWarning, station::BoxButtons::kOk,
                            station::BoxAnswer::kOk});
    return;
  }
  p_.dialogs.ShowMessage(
      {digitise_text::kWarning, digitise_text::kReady, station::BoxIcon::kWarning,
       station::BoxButtons::kYesNo, station::BoxAnswer::kNo},
      [this](station::BoxAnswer answer) {
        // The answer arrives through a callback, so running_ is tested again in case a run has
        // begun while the box was open.
        if (answer == station::BoxAnswer::kYes && !running_) Start();
      });
}

void DigitiseRun::Start() {
  running_ = true;
  cue_time_.clear();
  // The ID pass looks for the next checked row after row_, so 0 makes it begin at row 1.
  row_ = 0;
  id_started_ms_ = -1;
  id_waiting_ = false;
  // An interval of 1 ms makes the first step come almost at once; IdTick then switches the timer
  // to its regular pace.
  timers_[kId].SetInterval(1);
  timers_[kId].Start(p_.now_ms());
  if (p_.set_run_channel && channel) p_.set_run_channel(window_, channel());
  Paint();
}

// The run goes on while the question is open and may end by itself, so running_ is tested when the
// answer comes. The done callback receives the answer itself, not whether a run was still there to
// stop.
void DigitiseRun::AskStop(std::function<void(bool stopped)> done) {
  p_.dialogs.ShowMessage(
      {digitise_text::kWarning, digitise_text::kStopQuestion, station::BoxIcon::kWarning,
       station::BoxButtons::kYesNo, station::BoxAnswer::kNo},
      [this, done = std::move(done)](station::BoxAnswer answer) {
        const bool yes = answer == station::BoxAnswer::kYes;
        if (yes && running_) StopConfirmed();
        if (done) done(yes);
      });
}

void DigitiseRun::StopConfirmed() {
  SendChannel(serverlink::CommandBytes({0x20, 0x00}));
  SendVtr(serverlink::CommandBytes({0x20, 0x00, 0x20}));
  status_.clear();
  Abandon();
  Paint();
}

// The common end of a run, also reached from the destructor and when no row was ready. It neither
// paints nor touches the status text, which is left to the callers. Clearing record_armed_ matters
// because RecordTick does not look at running_ and would otherwise still send the record command.
void DigitiseRun::Abandon() {
  running_ = false;
  for (foundation::ClockTimer& t : timers_) t.Stop();
  record_armed_ = false;
  record_due_ms_ = -1;
  id_started_ms_ = -1;
  p_.add_id_gate.Release(window_);
  if (p_.set_run_channel) p_.set_run_channel(window_, 0);
}

void DigitiseRun::End(const QString& status) {
  status_ = status;
  cue_time_.clear();
  Abandon();
  Paint();
}

// --- Add-ID pass ---

void DigitiseRun::IdTick() {
  // True on the first tick of a run, which came after 1 ms.
  if (timers_[kId].IntervalMs() != kDigitiseStepMs) {
    timers_[kId].SetInterval(kDigitiseStepMs);
    timers_[kId].Start(p_.now_ms());
  }
  if (id_started_ms_ >= 0) {
    const bool done = p_.id_done && p_.id_done();
    // An exchange that never ends is given up, as the sub-clip exchange is.
    if (!done && p_.now_ms() - id_started_ms_ < p_.add_id_limit_ms) return;
    // An exchange that was given up or failed leaves the row at 0, so only rows whose ID was added
    // are recorded.
    SetState(row_, done && p_.id_added && p_.id_added() ? 1 : 0);
    id_started_ms_ = -1;
    // The gate is released after each row, not after the pass, so windows that add IDs at the same
    // time can take turns.
    p_.add_id_gate.Release(window_);
    Paint();
  }
  int next = row_ + 1;
  while (next < grid_.Rows() && !grid_.RowChecked(next)) ++next;
  if (next >= grid_.Rows()) {
    timers_[kId].Stop();
    bool ready = false;
    for (int row = 1; row < grid_.Rows(); ++row) {
      // One ready row is enough to go on to the recording pass.
      if (grid_.RowChecked(row) && RowState(row) == 1) ready = true;
    }
    if (ready) {
      row_ = 1;
      timers_[kDig].Start(p_.now_ms());
    } else {
      // The status keeps its last text.
      Abandon();
    }
    Paint();
    return;
  }
  // The gate must be held before prepare_id runs. If another window has it, row_ stays unchanged
  // and the next tick tries the same row again; id_waiting_ keeps the waiting text from being
  // painted on each try.
  if (!p_.add_id_gate.TryTake(window_)) {
    if (!id_waiting_) {
      id_waiting_ = true;
      status_ = digitise_text::kWaitingForAddId;
      Paint();
    }
    return;
  }
  id_waiting_ = false;
  row_ = next;
  if (prepare_id) prepare_id(row_);
  status_ = Text(digitise_text::kAddingId, row_);
  id_started_ms_ = p_.now_ms();
  Paint();
}

// --- Recording pass ---

void DigitiseRun::DigTick() {
  const int r = row_;
  const int s = RowState(r);
  // Unchecked rows and rows whose state is outside the working steps are passed over, one per
  // tick. Moving past the last row ends the run.
  if (!grid_.RowChecked(r) || s == 0 || s > 24) {
    row_ = r + 1;
    if (row_ >= grid_.Rows()) End(digitise_text::kComplete);
    return;
  }
  StepRow(r, s);
  Paint();
}

// Performs at most one step per tick and records the next one in the status cell. States 1 to 6
// prepare the ID, 7 to 9 cue both machines, 10 to 13 query them, 14 to 16 play and record, and 17
// to 24 stop and pause.
void DigitiseRun::StepRow(int r, int s) {
  const int ch = channel ? channel() : 0;
  const int v = vtr ? vtr() : 0;
  const bool long_ids = p_.long_id_mode && p_.long_id_mode();
  auto ready = [&] { return p_.record_id_ready && p_.record_id_ready(ch); };
  switch (s) {
    case 1: {
      failures_.erase(r);
      const QString id = RowId(r).trimmed();
      const QString cue_id = long_ids ? id : serverlink::PadClipId(id);
      // The lookup is opened before the ID is sent, so that it is in place when the channel
      // answers.
      if (p_.begin_record_lookup) p_.begin_record_lookup(ch, cue_id);
      if (long_ids) {
        if (p_.unicode_mode && p_.unicode_mode()) {
          SendChannel(serverlink::CommandBytes(
              {0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}));
        }
        // Long IDs go out with their length in front: "NEWS" becomes CF C4 04 and its four
        // characters. Short ones are padded by PadClipId and need no length.
        const QByteArray bytes = id.toLatin1();
        SendChannel(serverlink::CommandBytes({0xCF, 0xC4}) +
                        QByteArray(1, static_cast<char>(bytes.size())) + bytes,
                    8);
      } else {
        SendChannel(serverlink::CommandBytes({0xA8, 0x18}) + cue_id.toLatin1(), 8);
      }
      status_ = Text(digitise_text::kPreparingId, r);
      SetState(r, 2);
      return;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      // States 2 to 6 are five looks at the channel, one per tick. A ready ID jumps straight to 7;
      // the fifth look without one fails the row.
      SetState(r, ready() ? 7 : s + 1);
      return;
    case 6:
      if (ready()) {
        SetState(r, 7);
      } else {
        Fail(r, digitise_text::kCueTimeOut);
      }
      return;
    case 7:
      status_ = Text(digitise_text::kCueing, r);
      SendChannel(serverlink::CommandBytes({0xA0, 0x02}));
      SendCueToVtr(r);
      cue_time_ = digitise_text::kCueTime + kFullCueTime;
      cue_steps_ = 0;
      timers_[kTimeout].Start(p_.now_ms());
      SetState(r, 8);
      return;
    case 8:
      SendChannel(serverlink::CommandBytes({0x44, 0x15}) +
                  foundation::TimecodeToBcd(grid_.Cell(r, list_col::kDuration).trimmed(), false));
      SendChannel(serverlink::CommandBytes({0x61, 0x20, 0x0B}));
      SendCueToVtr(r);
      cue_time_ = digitise_text::kCueTime + kFullCueTime;
      cue_steps_ = 0;
      // The countdown starts afresh here, because the VTR has just been sent its cue command a
      // second time.
      timers_[kTimeout].Start(p_.now_ms());
      SetState(r, 9);
      return;
    case 9:
      // Both machines must be cued. The VTR is looked at first, and its success ends the
      // countdown; if the channel is not there yet, its status is requested and the row stays in
      // this state.
      if (p_.vtr_cue_complete && p_.vtr_cue_complete(v)) {
        status_ = Text(digitise_text::kCued, r);
        cue_time_.clear();
        timers_[kTimeout].Stop();
        if (p_.channel_cue_complete && p_.channel_cue_complete(ch)) {
          SetState(r, 10);
        } else {
          SendChannel(serverlink::CommandBytes({0x61, 0x20, 0x0B}));
        }
      } else if (cue_steps_ >= kDigitiseCueSteps) {
        Fail(r, digitise_text::kCueTimeOut);
      }
      return;
    case 10:
    case 11:
    case 12:
    case 13:
      SendVtr(devices::kNinePinTimeSense, 5);
      SendChannel(serverlink::CommandBytes({0x61, 0x0C, 0x03}));
      SendChannel(serverlink::CommandBytes({0xC0, 0x03}));
      SetState(r, s + 1);
      return;
    case 14:
      status_ = Text(digitise_text::kPreRolling, r);
      // The tag carries the window number, and play_send_time is also asked by window. The command
      // is queued before ArmRecord starts looking for its send time.
      SendVtr(serverlink::CommandBytes({0x20, 0x01, 0x21}), window_ + 10);
      ArmRecord();
      SetState(r, 15);
      return;
    case 15:
      // Until the record command has gone out, this state only polls. After that it waits for the
      // channel to report recording, and only then is the stripe timer started.
      if (!record_armed_) {
        status_ = Text(digitise_text::kDigitizing, r);
        if (p_.channel_recording && p_.channel_recording(ch)) {
          SetState(r, 16);
          if (use_vtr_timecode && use_vtr_timecode()) timers_[kStripe].Start(p_.now_ms());
        }
      }
      SendChannel(serverlink::CommandBytes({0x61, 0x20, 0x0B}));
      return;
    case 16:
      // Recording ends by itself, the duration having been sent in state 8. This test comes before
      // the servo lock test, so a VTR that loses lock once the recording is over does not fail the
      // row.
      if (!(p_.channel_recording && p_.channel_recording(ch))) {
        SetState(r, 17);
        return;
      }
      SendChannel(serverlink::CommandBytes({0x61, 0x20, 0x0B}));
      if (!(p_.vtr_servo_lock && p_.vtr_servo_lock(v))) {
        SendChannel(serverlink::CommandBytes({0x20, 0x00}));
        SendVtr(serverlink::CommandBytes({0x20, 0x00, 0x20}));
        Fail(r, digitise_text::kServoProblem);
      }
      return;
    case 17:
      status_ = Text(digitise_text::kDone, r);
      SendVtr(serverlink::CommandBytes({0x20, 0x00, 0x20}));
      SetState(r, 18);
      return;
    case 18:
      SendVtr(serverlink::CommandBytes({0x20, 0x04, 0x24}));
      SetState(r, 19);
      return;
    default:
      // 19 .. 24: a pause of six ticks before the next row.
      SetState(r, s + 1);
      return;
  }
}

// --- Record start, countdown, stripe ---

void DigitiseRun::ArmRecord() {
  record_armed_ = true;
  // A send time earlier than this moment is taken as that of an earlier play and ignored by
  // RecordTick.
  play_queued_ms_ = p_.now_ms();
  record_due_ms_ = -1;
  RecordTick();
}

// Fixes the due time once, when the play command is seen to have left, and sends the record
// command when it is reached. A play queued at 10000 that leaves at 10040 with a wait of 4800 ms
// is due at 14840, not 14800.
void DigitiseRun::RecordTick() {
  if (!record_armed_) return;
  const std::int64_t sent = p_.play_send_time ? p_.play_send_time(window_) : -1;
  if (record_due_ms_ < 0) {
    // The wait counts from the moment the play command left, not from its queueing.
    if (sent < play_queued_ms_) return;
    record_due_ms_ = sent + RecordWaitMs();
  }
  if (p_.now_ms() < record_due_ms_) return;
  // Sent with the head flag set, unlike the other channel commands here.
  SendChannel(serverlink::CommandBytes({0x20, 0x02}), 0, true);
  record_armed_ = false;
  record_due_ms_ = -1;
}

QString DigitiseRun::CueTimeText(int steps) const {
  // Four minutes in steps of 15 seconds: step 1 shows 03:45 and step 16 reaches 00:00. Step 0
  // would equal kFullCueTime.
  const int left = 240 - 15 * steps;
  return QStringLiteral(" 00:%1:%2;00")
      .arg(left / 60, 2, 10, QLatin1Char('0'))
      .arg(left % 60, 2, 10, QLatin1Char('0'));
}

void DigitiseRun::TimeoutTick() {
  ++cue_steps_;
  if (cue_steps_ <= kDigitiseCueSteps)
    cue_time_ = digitise_text::kCueTime + CueTimeText(cue_steps_);
  if (cue_steps_ > 15) timers_[kTimeout].Stop();
  Paint();
}

// Works once per recording, so the timer stops itself first. It sends the row's start time with
// the ID loaded on the channel, and does nothing if the start is not an 11-character time code.
void DigitiseRun::StripeTick() {
  timers_[kStripe].Stop();
  const int ch = channel ? channel() : 0;
  const QString start = grid_.Cell(row_, list_col::kStart).trimmed();
  if (start.size() != 11) return;
  const bool drop = p_.channel_timecode_mode && p_.channel_timecode_mode(ch) == 1;
  const QByteArray loaded = p_.channel_loaded_id ? p_.channel_loaded_id(ch) : QByteArray();
  SendChannel(serverlink::CommandBytes({0xCC, 0xB6}) + foundation::TimecodeToBcd(start, drop) +
              loaded);
  if (p_.forget_info_request) p_.forget_info_request(ch);
}

// Gives the time at which Tick is next needed. The record start has no timer of its own, so it is
// merged in here.
std::int64_t DigitiseRun::NextDueMs() const {
  std::int64_t due = foundation::NextDueOf(timers_);
  if (record_armed_) {
    // Until the play has left the link, look again each millisecond.
    due = foundation::EarlierDue(due, record_due_ms_ >= 0 ? record_due_ms_ : p_.now_ms() + 1);
  }
  return due;
}

void DigitiseRun::Tick() {
  // The record start first: it is the one that must not be late.
  RecordTick();
  foundation::TickDueTimers(timers_, p_.now_ms(), [this](int t) {
    // A handler served earlier in the same pass may have ended the run, and the timers after it
    // must then do nothing.
    if (!running_) return;
    switch (t) {
      case kId:
        IdTick();
        break;
      case kDig:
        DigTick();
        break;
      case kTimeout:
        TimeoutTick();
        break;
      case kStripe:
        StripeTick();
        break;
      default:
        break;
    }
  });
}

}  // namespace windows
