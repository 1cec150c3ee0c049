// The sub-clip and metadata panel of the server channel window: the sub-clip request, the fast
// presets, marks and gotos, play in to out, the running duration, the kill date and the key
// filters of the fields.

#include "console/foundation/bcd_time.h"
#include "console/foundation/common_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/windows/channel_window_routines.h"
#include "console/windows/server_window.h"
#include "platform/text.h"

namespace windows {
// Only records the picture number, so each handler below follows it with StartRestore and a Paint
// of the sub-clip view.
void ServerWindow::SetSubButton(SubButton button, int picture) {
  state_.sub_buttons[static_cast<size_t>(button)] = picture;
}

// The channel range is tested first, so KeyLocked is never asked about an invalid channel. The
// preset, clear and cue-text handlers send nothing and do without this guard.
bool ServerWindow::PanelGuard(int channel) const {
  return CommandGuard::ValidChannel(channel) && !guard_.KeyLocked(channel) &&
         guard_.PrivilegeGranted();
}

// The second comparison matters while only SOM is set: SubDurationTick then fills in a running,
// non-zero duration, but the zero EOM still lies before SOM, so the marks count as bad.
bool ServerWindow::MarksBad() const {
  const bool pal = IsPal();
  return foundation::TimecodeToFrameCount(pal, state_.sub_duration.trimmed()) == 0 ||
         foundation::TimecodeToFrameCount(pal, state_.sub_eom.trimmed()) <
             foundation::TimecodeToFrameCount(pal, state_.sub_som.trimmed());
}

// Panel marks are set through this and SetSubEom so that the duration always follows the pair.
// Neither paints; the caller does.
void ServerWindow::SetSubSom(const QString& timecode) {
  state_.sub_som = timecode;
  state_.sub_duration = foundation::TimecodeDuration(IsPal(), state_.sub_som, state_.sub_eom);
}

void ServerWindow::SetSubEom(const QString& timecode) {
  state_.sub_eom = timecode;
  state_.sub_duration = foundation::TimecodeDuration(IsPal(), state_.sub_som, state_.sub_eom);
}

// --- The sub-clip request ---------------------------------------------------------------------

void ServerWindow::RequestSubClip() {
  const int ch = Channel();
  // A missing privilege ends the request silently, while the checks after it tell the operator
  // what to correct.
  if (!guard_.PrivilegeGranted()) return;
  if (!CommandGuard::ValidChannel(ch) || s_.link.LoadedId(ch).trimmed().isEmpty()) {
    s_.dialogs.ShowMessage({srv_text::kIdError, srv_text::kLoadAnId, station::BoxIcon::kCritical});
    return;
  }
  const QString typed = state_.sub_id;
  if (typed.trimmed().isEmpty()) {
    s_.dialogs.ShowMessage({srv_text::kWarning, srv_text::kValidId, station::BoxIcon::kWarning});
    return;
  }
  // The shown ID may end in the NULs of its 8-character field; a label shows none of them.
  if (typed.trimmed() == foundation::StripNulls(state_.id)) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kSameAsParent, station::BoxIcon::kWarning});
    return;
  }
  if (MarksBad()) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kBadTimecode, station::BoxIcon::kWarning});
    return;
  }
  // One clock reading serves both the running-exchange test and the start of the new exchange.
  const std::int64_t now = s_.clock.MonotonicMs();
  // While another exchange runs the request is dropped without a message, and the panel keeps its
  // entries.
  if (SubClipExchangeRunning(s_, now)) return;

  SubClipRequest sub;
  sub.channel = ch;
  // The parent is named by the ID in the server's clip info reply, not by the caption the window
  // shows.
  sub.parent_id = platform::FromAnsi(s_.link.LoadedClipInfo(ch).ReplyId);
  sub.description = state_.sub_description.trimmed();
  sub.agency = state_.sub_agency.trimmed();
  sub.type = state_.sub_type.trimmed();
  sub.kill_date = state_.kill_date.trimmed();
  sub.start_tc = state_.sub_som.trimmed();
  sub.end_tc = state_.sub_eom.trimmed();
  for (size_t k = 1; k <= 4; ++k) sub.user_fields[k] = state_.sub_fields[k].trimmed();
  sub.restripe = state_.restripe;
  // The server's ID mode decides which one of long_id and short_id is filled; the same flag goes
  // to BeginSubClipLoad with the request.
  const bool long_ids = s_.replies.LongIdMode();
  if (long_ids) {
    // The panel keeps the first 32 characters; the fast mark tool's sub-clip keeps the last.
    sub.long_id = mediadb::TrimmedRight(typed).left(32);
  } else {
    sub.short_id = serverlink::PadClipId(typed);
  }
  // The request must have taken its values by now, because the auto-next step changes the panel it
  // was read from.
  BeginSubClipLoad(s_, ch, sub, long_ids, now);
  if (state_.auto_next) {
    SetSubId(serverlink::NextClipId(state_.sub_id, s_.replies.ServerIdLength()));
    ClearSubClipPanel(false);
  }
  Paint(ServerWindowView::kSubClip);
}

// Typing stores the text each time but repaints only when the ID turns from blank to non-blank or
// back: "A" to "AB" paints nothing, "A" to spaces paints once.
void ServerWindow::SetSubId(const QString& text) {
  state_.sub_id = text;
  const bool enabled = !text.trimmed().isEmpty();
  if (enabled == state_.sub_clip_enabled) return;
  state_.sub_clip_enabled = enabled;
  Paint(ServerWindowView::kSubClip);
}

// Fields count from 1 and slot 0 stays unused; other numbers are ignored.
void ServerWindow::SetSubField(int field, const QString& text) {
  if (field < 1 || field > 4) return;
  state_.sub_fields[static_cast<size_t>(field)] = text;
}

// --- Marks, presets, gotos --------------------------------------------------------------------

void ServerWindow::ReleasePreset(int preset, int shift) {
  if (preset < 1 || preset > 8) return;
  // Only an unmodified release sets marks; with a modifier just the button picture changes.
  if (shift == 0) {
    const int ch = Channel();
    const QString now =
        CommandGuard::ValidChannel(ch) ? s_.link.Link(ch).CurrentTimecode : QString();
    const foundation::FastSubClipSettings& offsets = s_.settings.FastSubClipSettings;
    // Both marks are offsets around the channel's current timecode. At 00:10:00;00, with SubIn
    // 00:00:05;00 and SubOut 00:00:10;00, the marks become 00:09:55;00 and 00:10:10;00.
    state_.mark_in = foundation::AddSubtractTimecode(
        IsPal(), now, offsets.SubIn[static_cast<size_t>(preset)], QStringLiteral("-"));
    SetSubSom(state_.mark_in);
    state_.mark_out = foundation::AddSubtractTimecode(
        IsPal(), now, offsets.SubOut[static_cast<size_t>(preset)], QStringLiteral("+"));
    SetSubEom(state_.mark_out);
  }
  // Preset n sits in slot n - 1 and its idle picture is 2n - 1, so preset 3 writes picture 6 to
  // slot 2, one above its idle 5.
  SetSubButton(static_cast<SubButton>(preset - 1), 2 * preset);
  StartRestore();
  Paint(ServerWindowView::kStatus | ServerWindowView::kSubClip);
}

void ServerWindow::ReleaseSubMark(bool out, int shift) {
  const int ch = Channel();
  if (shift == 1) {
    // A cue is an operator command: key lock and privilege first.
    if (!PanelGuard(ch)) return;
    SendCue(ch, out ? state_.mark_out : state_.mark_in);
  } else if (shift == 0) {
    // Setting a mark sends no cue, so this branch runs without PanelGuard.
    SetMarkFromTimecode(out);
  }
  SetSubButton(out ? SubButton::kOut : SubButton::kIn, out ? 24 : 22);
  StartRestore();
  Paint(ServerWindowView::kSubClip);
}

// Shift 0 cues to the mark itself, shift 4 ahead of it by the configured pre-roll: mark in
// 00:00:30;00 with AltGotoIn 00:00:05;00 cues to 00:00:25;00. The stored mark does not change.
// When PanelGuard refuses, the button picture is left alone too.
void ServerWindow::ReleaseSubGoto(bool out, int shift) {
  const int ch = Channel();
  if (shift == 0 || shift == 4) {
    if (!PanelGuard(ch)) return;
    const QString& mark = out ? state_.mark_out : state_.mark_in;
    if (shift == 0) {
      SendCue(ch, mark);
    } else {
      const foundation::FastSubClipSettings& pre = s_.settings.FastSubClipSettings;
      SendCue(ch, foundation::AddSubtractTimecode(
                      IsPal(), mark, out ? pre.AltGotoOut : pre.AltGotoIn, QStringLiteral("-")));
    }
  }
  SetSubButton(out ? SubButton::kGotoOut : SubButton::kGotoIn, out ? 28 : 26);
  StartRestore();
  Paint(ServerWindowView::kSubClip);
}

void ServerWindow::ClickSubPlay() {
  const int ch = Channel();
  if (!PanelGuard(ch)) return;
  if (MarksBad()) {
    s_.dialogs.ShowMessage(
        {srv_text::kWarning, srv_text::kBadTimecode, station::BoxIcon::kWarning});
    return;
  }
  // The end mark goes out before the cue to SOM; the next command of the sequence waits for
  // InToOutTick.
  Send(ch,
       serverlink::CommandBytes({0x44, 0x15}) + foundation::TimecodeToBcd(state_.sub_eom, false));
  SendCue(ch, state_.sub_som);
  // Starting again at step 0 makes a new click restart the sequence even if an earlier run is
  // still waiting for its end.
  in_to_out_step_ = 0;
  // The timer keeps the interval it has: 1000 ms while it still waits for the end.
  timers_[kInToOutTimer].Start(s_.clock.MonotonicMs());
  SetSubButton(SubButton::kPlay, 20);
  StartRestore();
  Paint(ServerWindowView::kSubClip);
}

// Works in two phases. The first tick after ClickSubPlay sends 0x20 0x01 and slows the timer to
// 1000 ms; later ticks poll the channel's status and finish the run.
void ServerWindow::InToOutTick() {
  const int ch = Channel();
  foundation::ClockTimer& timer = timers_[kInToOutTimer];
  if (in_to_out_step_ == 0) {
    Send(ch, serverlink::CommandBytes({0x20, 0x01}));
    in_to_out_step_ = 1;
    timer.SetInterval(1000);
    timer.Start(s_.clock.MonotonicMs());
    return;
  }
  // A Playing value of -1 keeps the poll going. Any other value, or a channel that is no longer
  // valid, ends it.
  if (CommandGuard::ValidChannel(ch) && s_.link.Status()[ch].Playing == -1) return;
  Send(ch, serverlink::CommandBytes({0x40, 0x21}));
  // The short interval is put back before stopping, because ClickSubPlay starts the timer with
  // whatever interval it has; the next run's first step then comes after 250 ms.
  timer.SetInterval(250);
  timer.Stop();
}

void ServerWindow::ClickSubClear() {
  state_.mark_in = foundation::ZeroTimecode();
  SetSubSom(state_.mark_in);
  state_.mark_out = foundation::ZeroTimecode();
  SetSubEom(state_.mark_out);
  // Written outright, so the cleared duration does not depend on what the two setters computed.
  // With both marks at zero, MarksBad refuses a request or play until new marks are set.
  state_.sub_duration = foundation::ZeroTimecode();
  SetSubButton(SubButton::kClear, 18);
  StartRestore();
  Paint(ServerWindowView::kStatus | ServerWindowView::kSubClip);
}

// Copies the current timecode to the cue text only; the in and out marks stay as they are.
void ServerWindow::ClickSubMark() {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  SetCueText(s_.link.Link(ch).CurrentTimecode);
  Paint(ServerWindowView::kStatus);
}

void ServerWindow::ClearMetadata() {
  ClearSubClipPanel(true);
  Paint(ServerWindowView::kStatus | ServerWindowView::kSubClip);
}

// Shows a growing duration while SOM is set and EOM is still zero: SOM 00:00:10;00 with the
// channel at 00:00:25;00 gives 00:00:15;00. Once EOM is set, the duration from SetSubEom stands.
void ServerWindow::SubDurationTick() {
  const bool pal = IsPal();
  if (foundation::TimecodeToFrameCount(pal, state_.sub_som.trimmed()) <= 0 ||
      foundation::TimecodeToFrameCount(pal, state_.sub_eom.trimmed()) != 0) {
    return;
  }
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  const QString running =
      foundation::TimecodeDuration(pal, state_.sub_som, s_.link.Link(ch).CurrentTimecode);
  // Avoids a repaint on ticks where the timecode has not moved.
  if (running == state_.sub_duration) return;
  state_.sub_duration = running;
  Paint(ServerWindowView::kSubClip);
}

// --- Kill date and key filters ----------------------------------------------------------------

void ServerWindow::OpenKillDatePicker() {
  state_.date_picker_visible = true;
  Paint(ServerWindowView::kSubClip);
}

// An empty or unreadable kill date opens the picker on today.
QDate ServerWindow::KillDatePickerDate() const {
  const QDate shown = mediadb::ReadDialogDate(state_.kill_date);
  return shown.isValid() ? shown : Today();
}

// An invalid date closes the picker but keeps the kill date text already there.
void ServerWindow::PickKillDate(const QDate& date) {
  if (date.isValid()) state_.kill_date = mediadb::DialogDateText(date);
  state_.date_picker_visible = false;
  Paint(ServerWindowView::kSubClip);
}

void ServerWindow::CancelKillDatePicker() {
  state_.date_picker_visible = false;
  Paint(ServerWindowView::kSubClip);
}

// With its setting off, the key passes unchanged. The name fields have a setting of their own, so
// either filter can be on without the other.
int ServerWindow::FilterSubIdKey(int key) const {
  return s_.settings.NonDosIdFilter ? foundation::FilterIdKey(s_.settings.UnicodeMode, key) : key;
}

int ServerWindow::FilterNameFieldKey(int key) const {
  return s_.settings.NonDosOtherFilter ? foundation::FilterNameKey(key) : key;
}

}  // namespace windows
