// The fast mark tool's ten marks (cue banks 0..9 of the play channel) and the cue entry box,
// the play marks with their gotos, go to live, play in to out and the sub-clip request.

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_window.h"
#include "console/windows/server_window_services.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace windows {

// The mouse paths of cue, goto, go to live and in to out check the operator as the keys do;
// taking, clearing and editing marks stay open to everyone.
bool FastMarkTool::MouseGuard(int channel) const {
  // The key lock is looked up for a valid channel only. With no valid channel the privilege alone
  // decides, so callers must still check the channel before they send to it.
  if (CommandGuard::ValidChannel(channel) && guard_.KeyLocked(channel)) return false;
  return guard_.PrivilegeGranted();
}

// --- Storing ------------------------------------------------------------------------------------

void FastMarkTool::StoreMark(int mark, const QString& text) {
  // The box text is kept and painted before the channel check, so a mark survives on screen even
  // while no valid play channel is chosen; the cue bank table is then left alone.
  state_.marks[static_cast<size_t>(mark)] = text;
  Paint(FastMarkToolView::kMarks);
  const int p = PlayChannel();
  if (!CommandGuard::ValidChannel(p)) return;
  s_.tables.ChannelCueBanks[static_cast<size_t>(p)][static_cast<size_t>(mark)] = text;
  // Storing a mark also makes it the play channel's current bank. The table and the current bank
  // are both written before the two area calls, which work on that channel's banks.
  area_.CurrentBank(p) = static_cast<std::int16_t>(mark);
  area_.QueueBankMarksForId(p);
  area_.SyncChannelCueBank(p);
}

// A box that gets another text stores it, as its Change event does; the cue entry box stores
// nothing.
void FastMarkTool::WriteMarkBox(int mark, const QString& text) {
  // Index 10 (kFastMarkCount) passes here on purpose: it is the cue entry box, which has a slot in
  // state_.marks but no cue bank.
  if (mark < 0 || mark > kFastMarkCount) return;
  if (mark == kFastMarkCount) {
    state_.marks[static_cast<size_t>(mark)] = text;
    Paint(FastMarkToolView::kMarks);
    return;
  }
  // An unchanged text ends here, so it neither rewrites the bank nor moves the current bank to
  // this mark.
  if (state_.marks[static_cast<size_t>(mark)] == text) return;
  StoreMark(mark, text);
}

// A left click prefers the record channel's time code and a right click the play channel's; each
// falls back to the other channel when its first choice is offline. With play offline and the
// recording at 01:00:10:05, a right click stores 01:00:10:05. Any other button, or both channels
// offline, leaves the zero time code, which clears the mark.
void FastMarkTool::TakeMark(int mark, int button) {
  if (mark < 0 || mark >= kFastMarkCount) return;
  const int r = RecordChannel();
  const int p = PlayChannel();
  QString value = foundation::ZeroTimecode();
  if (button == 1) {
    if (Online(r)) {
      value = CurrentTimecode(r);
    } else if (Online(p)) {
      value = CurrentTimecode(p);
    }
  } else if (button == 2) {
    if (Online(p)) {
      value = CurrentTimecode(p);
    } else if (Online(r)) {
      value = CurrentTimecode(r);
    }
  }
  // Only a full 11-character time code is stored. With anything else the box keeps its text,
  // though the button still shows as pressed.
  if (value.size() == 11) {
    // The shared entry text must follow the box, because PasteIntoMark writes it back and
    // TypeIntoMark hands it to the key filter.
    s_.tables.TimecodeEntryText = value;
    WriteMarkBox(mark, value);
  }
  state_.mark_buttons[static_cast<size_t>(mark)] = kMarkNormal + 1;
  Paint(FastMarkToolView::kButtons);
  StartBut();
}

void FastMarkTool::ClickClear(int mark) {
  if (mark < 0 || mark >= kFastMarkCount) return;
  s_.tables.TimecodeEntryText = foundation::ZeroTimecode();
  WriteMarkBox(mark, foundation::ZeroTimecode());
  const int p = PlayChannel();
  if (CommandGuard::ValidChannel(p)) {
    // WriteMarkBox does nothing when the box already shows zero, so the bank is zeroed and synced
    // here as well. This covers a box and a bank that differ.
    s_.tables.ChannelCueBanks[static_cast<size_t>(p)][static_cast<size_t>(mark)] =
        foundation::ZeroTimecode();
    area_.QueueBankMarksForId(p);
    area_.SyncChannelCueBank(p);
  }
  state_.clear_buttons[static_cast<size_t>(mark)] = kClearNormal + 1;
  Paint(FastMarkToolView::kButtons);
  StartBut();
}

void FastMarkTool::MarkBoxFocused(int mark) {
  if (mark < 0 || mark > kFastMarkCount) return;
  state_.editing = true;
  // Without this the entry text would still be that of the mark edited before, and a paste would
  // put that mark's time code into this box.
  s_.tables.TimecodeEntryText = state_.marks[static_cast<size_t>(mark)];
}

int FastMarkTool::TypeIntoMark(int mark, int key, int caret, int selection_length) {
  if (mark < 0 || mark > kFastMarkCount) return caret;
  // The filter builds the new text from the box, the key, the caret and the selection. Its result
  // goes through WriteMarkBox, so in marks 0..9 a key that changes nothing stores nothing.
  const QString text =
      foundation::TimecodeEntryKey(IsPal(), state_.marks[static_cast<size_t>(mark)], key, caret,
                                   selection_length, s_.tables.TimecodeEntryText);
  WriteMarkBox(mark, text);
  return caret;
}

void FastMarkTool::DoubleClickMark(int mark) {
  // There is no range check before this line: the shared entry text is reset for any index, while
  // WriteMarkBox ignores one outside 0..10.
  s_.tables.TimecodeEntryText = foundation::ZeroTimecode();
  WriteMarkBox(mark, foundation::ZeroTimecode());
}

void FastMarkTool::PasteIntoMark(int mark, const QString& text) {
  // The cue entry box takes the pasted text as it is, since it feeds no cue bank.
  if (mark == kFastMarkCount) {
    WriteMarkBox(mark, text);
    return;
  }
  // A mark box puts its last accepted text back before it stores.
  WriteMarkBox(mark, s_.tables.TimecodeEntryText);
}

// --- Cue and the play marks ---------------------------------------------------------------------

void FastMarkTool::ClickCue(int mark) {
  if (mark < 0 || mark > kFastMarkCount) return;
  const int p = PlayChannel();
  if (!MouseGuard(p)) return;
  const QString text = state_.marks[static_cast<size_t>(mark)];
  // A status flag of -1 means true. A recording play channel gets no cue command, but the play
  // marks below are still set from the text.
  if (CommandGuard::ValidChannel(p) && s_.link.Status()[p].Recording != -1) {
    Send(p, serverlink::CommandBytes({0xC4, 0x86}) + foundation::TimecodeToBcd(text, false));
  }
  state_.play_mark_in = text;
  // The out mark is the cue point plus the mark-out setting: with a setting of 00:00:10:00, a cue
  // at 01:00:00:00 gives an out mark of 01:00:10:00.
  state_.play_mark_out =
      foundation::AddSubtractTimecode(IsPal(), text, MarkOutSetting(), QStringLiteral("+"));
  state_.cue_buttons[static_cast<size_t>(mark)] = kCueNormal + 1;
  Paint(FastMarkToolView::kMarks | FastMarkToolView::kButtons);
  StartBut();
}

void FastMarkTool::ClickClearMarks() {
  // Only the play in and out marks are reset; the ten cue banks keep their values.
  state_.play_mark_in = foundation::ZeroTimecode();
  state_.play_mark_out = foundation::ZeroTimecode();
  state_.buttons[static_cast<size_t>(FmButton::kClearMarks)] = 84;
  Paint(FastMarkToolView::kMarks | FastMarkToolView::kButtons);
  StartBut();
}

// Mark In and Mark Out: the play channel's time code while it plays out a clip, else the
// recording's.
void FastMarkTool::TakePlayMark(bool out) {
  const int p = PlayChannel();
  const int r = RecordChannel();
  QString value = foundation::ZeroTimecode();
  // An EE flag of -1 means the play channel shows its input, so its own time code is passed over
  // for the recording's. If that is offline too, the mark becomes zero.
  if (Online(p) && s_.link.Status()[p].EE != -1) {
    value = CurrentTimecode(p);
  } else if (Online(r)) {
    value = CurrentTimecode(r);
  }
  (out ? state_.play_mark_out : state_.play_mark_in) = value;
  state_.buttons[static_cast<size_t>(out ? FmButton::kMarkOut : FmButton::kMarkIn)] = out ? 57 : 55;
  Paint(FastMarkToolView::kMarks | FastMarkToolView::kButtons);
  StartBut();
}

void FastMarkTool::ClickMarkIn() { TakePlayMark(false); }

void FastMarkTool::ClickMarkOut() { TakePlayMark(true); }

void FastMarkTool::GotoPlayMark(bool out) {
  const int p = PlayChannel();
  if (!MouseGuard(p)) return;
  const QString& mark = out ? state_.play_mark_out : state_.play_mark_in;
  // A mark that is not a full time code sends nothing and leaves the knob mode alone; the button
  // still shows as pressed.
  if (Online(p) && mark.size() == 11) {
    s_.tables.KnobMode[static_cast<size_t>(p)] = station::kKnobJog;
    Send(p, serverlink::CommandBytes({0x21, 0x11, 0x00}));
    Send(p, serverlink::transport::CueTo(mark));
  }
  PressButton(out ? FmButton::kGotoOut : FmButton::kGotoIn, out ? 61 : 59);
}

void FastMarkTool::ClickGotoIn() { GotoPlayMark(false); }

void FastMarkTool::ClickGotoOut() { GotoPlayMark(true); }

// --- Go to live ---------------------------------------------------------------------------------

void FastMarkTool::ClickGotoLive() {
  const int p = PlayChannel();
  const int r = RecordChannel();
  if (!MouseGuard(p)) return;
  if (Online(p)) {
    const bool recording_there = Online(r);
    // Stays false while the record channel is offline, so its loaded ID is compared only when
    // there is a recording.
    const bool same_id = recording_there && s_.link.LoadedId(p) == s_.link.LoadedId(r);
    auto load_recording = [this, p, r] {
      const QString id = platform::FromAnsi(s_.link.LoadedId(r));
      // The pending ID is set before the load command goes out. The EE timer then sends the
      // go-to-live command later, from EeTick, rather than right behind the load.
      s_.id_flows.SetPendingLoadId(p, id);
      Send(p, serverlink::CommandBytes({0xC8, 0x4A}) + s_.link.LoadedId(r), 5);
      timers_[kEeTimer].Start(s_.clock.MonotonicMs());
    };
    if (s_.link.Status()[p].EE == -1) {
      // The play channel shows its input: only another clip needs loading.
      if (recording_there && !same_id) load_recording();
    } else if (recording_there) {
      if (same_id) {
        // The recording's clip is already loaded here, so the command goes out at once without a
        // load or a wait.
        Send(p, serverlink::CommandBytes({0x20, 0x0F}));
      } else {
        load_recording();
      }
    }
  }
  PressButton(FmButton::kGotoLive, 69);
}

void FastMarkTool::EeTick() {
  // Stopped first so that it fires once per load. The play channel is then looked up and checked
  // again, as it may have gone offline during the wait.
  timers_[kEeTimer].Stop();
  const int p = PlayChannel();
  if (Online(p)) Send(p, serverlink::CommandBytes({0x20, 0x0F}));
}

// --- In to out ----------------------------------------------------------------------------------

void FastMarkTool::ClickInToOut() {
  const int p = PlayChannel();
  if (!MouseGuard(p)) return;
  const bool pal = IsPal();
  const QString in = state_.play_mark_in;
  const QString out = state_.play_mark_out;
  // Frame counts are compared, and equal marks are refused too: in and out both at 01:00:00:00
  // bring the warning. Nothing is sent and the button picture does not change.
  if (foundation::TimecodeToFrameCount(pal, out.trimmed()) <=
      foundation::TimecodeToFrameCount(pal, in.trimmed())) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kBadTimecode, station::BoxIcon::kWarning});
    return;
  }
  if (Online(p) && in.size() == 11) {
    // The out point is sent ahead of the cue to the in point; Play follows from InToOutTick once
    // the timer comes due.
    Send(p, serverlink::CommandBytes({0x44, 0x15}) + foundation::TimecodeToBcd(out, false));
    Send(p, serverlink::transport::CueTo(in));
    // Back to step 0, so a click during a running sequence begins again with the play step.
    in_to_out_step_ = 0;
    timers_[kInToOutTimer].Start(s_.clock.MonotonicMs());
  }
  PressButton(FmButton::kInToOut, 82);
}

void FastMarkTool::InToOutTick() {
  foundation::ClockTimer& timer = timers_[kInToOutTimer];
  const int p = PlayChannel();
  const std::int64_t now = s_.clock.MonotonicMs();
  // Step 0 sends Play and stretches the interval to 1000 ms, so Play sent at 5000 ms is first
  // checked at 6000 ms. A quicker check could find a status that does not show playing yet and
  // take it for the end.
  if (in_to_out_step_ == 0) {
    Send(p, serverlink::transport::Play());
    in_to_out_step_ = 1;
    timer.SetInterval(1000);
    timer.Start(now);
    return;
  }
  // While the clip plays the timer is left running and the check comes round again. A channel that
  // is no longer valid falls through, so the sequence still ends.
  if (CommandGuard::ValidChannel(p) && s_.link.Status()[p].Playing == -1) return;
  Send(p, serverlink::CommandBytes({0x40, 0x21}));
  // Later sequences play 250 ms after their cue.
  timer.SetInterval(250);
  timer.Stop();
}

// --- Sub-clip -----------------------------------------------------------------------------------

void FastMarkTool::ReleaseSubClip(int shift) {
  const int p = PlayChannel();
  // The press names its channel before any check, but never under a running exchange.
  if (!s_.id_flows.SubClipBusy(s_.clock.MonotonicMs())) s_.id_flows.SetSubClipChannel(p);
  if (CommandGuard::ValidChannel(p) && guard_.KeyLocked(p)) return;
  if (!guard_.PrivilegeGranted()) return;
  if (!Online(p)) return;
  const QString source = foundation::StripNulls(platform::FromAnsi(s_.link.LoadedId(p)));
  if (source.isEmpty()) {
    s_.dialogs.ShowMessage({srv_text::kIdError, srv_text::kLoadAnId, station::BoxIcon::kCritical});
    return;
  }
  const QString in = state_.play_mark_in.trimmed();
  QString out = state_.play_mark_out.trimmed();
  // Kept untrimmed: the checks below trim their own copy, but the ID sent is built from the text
  // as typed.
  const QString typed = state_.sub_id;
  const QString full_id = s_.link.LoadedLongId(p).trimmed();
  if (typed.trimmed().isEmpty()) {
    s_.dialogs.ShowMessage({srv_text::kWarning, srv_text::kValidId, station::BoxIcon::kWarning});
    return;
  }
  // The parent is known by its long ID when it has one, otherwise by its short one, and the typed
  // ID must differ from that.
  if (typed.trimmed() == (full_id.isEmpty() ? source : full_id)) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kSameAsParent, station::BoxIcon::kWarning});
    return;
  }
  const bool pal = IsPal();
  // Unlike ClickInToOut, an out mark at or before the in mark is replaced, not refused. With in
  // 01:00:00:00, out 00:00:00:00 and a setting of 00:00:30:00, the sub-clip ends at 01:00:30:00.
  // Only the local copy changes; the play mark on screen stays.
  if (foundation::TimecodeToFrameCount(pal, out) <= foundation::TimecodeToFrameCount(pal, in)) {
    out = foundation::AddSubtractTimecode(pal, in, MarkOutSetting(), QStringLiteral("+"));
  }
  const QString duration = foundation::AddSubtractTimecode(pal, out, in, QStringLiteral("-"));
  // Still possible after the replacement above, for example when the mark-out setting itself is
  // zero.
  if (foundation::TimecodeToFrameCount(pal, duration) == 0) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kBadTimecode, station::BoxIcon::kWarning});
    return;
  }
  if (shift == 0) {
    const std::int64_t now = s_.clock.MonotonicMs();
    // Leaves before the auto increment, so the typed ID is still there for another try.
    if (SubClipExchangeRunning(s_, now)) return;
    SubClipRequest sub;
    sub.channel = p;
    sub.parent_id = source;
    sub.description = state_.sub_description.trimmed();
    sub.start_tc = in;
    sub.end_tc = out;
    sub.restripe = state_.restripe;
    // The mode decides which one of the two ID fields is filled. In long mode a 40-character ID
    // loses its first 8 characters.
    const bool long_ids = s_.replies.LongIdMode();
    if (long_ids) {
      // The tool keeps the last 32 characters; the server window's panel keeps the first.
      sub.long_id = mediadb::TrimmedRight(typed).right(32);
    } else {
      sub.short_id = serverlink::PadClipId(typed);
    }
    BeginSubClipLoad(s_, p, sub, long_ids, now);
  } else if (shift == 1) {
    // With Shift the request is handed to the sub-clip opener, if one is set, with the marks,
    // channel and parent. The typed ID and description are not passed on.
    if (s_.openers.sub_clip) s_.openers.sub_clip(in, out, p, source);
  }
  // Reached for any shift value, so the ID also advances after the Shift path.
  if (state_.auto_next) {
    state_.sub_id = serverlink::NextClipId(state_.sub_id, s_.replies.ServerIdLength());
  }
  PressButton(FmButton::kSubClip, 10);
  Paint(FastMarkToolView::kSubClip);
}

}  // namespace windows
