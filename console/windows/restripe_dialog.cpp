/*
 * Fills the re-stripe form from the clip loaded on the shared channel, works out the clip's new
 * start time code from the typed one, and sends that or a cue over the server link. Activated
 * copies the clip's start into state_.som_text, the focus, key and double-click methods edit it,
 * and both click methods read it trimmed. The shared TimecodeEntryText goes along as a second
 * input of the key helper, so activation or focus has to load it before keys arrive. Both clicks
 * validate the channel number before indexing by it.
 */
#include "console/windows/restripe_dialog.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace windows {
ReStripeDialog::ReStripeDialog(ServerWindowServices& services)
    : s_(services), guard_(services.settings, services.users, services.messages, services.link) {}

int ReStripeDialog::Channel() const { return s_.shared.ReStripeChannel; }

bool ReStripeDialog::IsPal() const { return s_.settings.IsPal; }

void ReStripeDialog::Activated() {
  state_.title_picture = kFormActive;
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  // For display only: SendReStripe takes the short id bytes from LoadedId in either mode.
  state_.id =
      s_.replies.LongIdMode() ? s_.link.LoadedLongId(ch) : platform::FromAnsi(s_.link.LoadedId(ch));
  const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
  s_.tables.TimecodeEntryText = clip.StartTc;
  state_.som_text = clip.StartTc;
  switch (clip.RateCode) {
    case 0:
      state_.drop_frame = false;
      state_.non_drop_frame = true;
      break;
    case 1:
      state_.drop_frame = true;
      state_.non_drop_frame = false;
      break;
    // Code 3 ticks the non-drop box and switches the choice off; while that box stays ticked,
    // ClickReStripe sends no drop-frame flag.
    case 3:
      state_.counting_enabled = false;
      state_.non_drop_frame = true;
      break;
    // Other codes leave the boxes as they are. On a new dialog both are then unticked, which
    // ClickReStripe takes as drop-frame: code 2 with 01:00:00;00 is sent as 40 00 00 01.
    default:
      break;
  }
}

void ReStripeDialog::SetDropFrame(bool ticked) {
  state_.drop_frame = ticked;
  state_.non_drop_frame = !ticked;
}

void ReStripeDialog::SetNonDropFrame(bool ticked) {
  state_.non_drop_frame = ticked;
  state_.drop_frame = !ticked;
}

void ReStripeDialog::SomFocused() { s_.tables.TimecodeEntryText = state_.som_text; }

void ReStripeDialog::SomKeyPress(int key, int caret, int selection_length) {
  state_.som_text = foundation::TimecodeEntryKey(IsPal(), state_.som_text, key, caret,
                                                 selection_length, s_.tables.TimecodeEntryText);
  state_.caret = caret;
}

// Clears the shared entry text and the box together, so the next key finds the same zeros in both.
void ReStripeDialog::SomDoubleClick() {
  s_.tables.TimecodeEntryText = foundation::ZeroTimecode();
  state_.som_text = s_.tables.TimecodeEntryText;
  state_.caret = 0;
}

namespace {

// The time code travels as four BCD bytes, frames first and hours last, ahead of the padded clip
// id. Without a full-length time code nothing is sent and LastInfoRequestId keeps its value.
void SendReStripe(ServerWindowServices& s, int channel, const QString& timecode, bool drop_frame) {
  if (timecode.size() != foundation::kTimecodeLength) return;
  const QByteArray id = serverlink::PadClipIdBytes(s.link.LoadedId(channel));
  s.link.SendChannelCommand(
      channel,
      serverlink::CommandBytes({0xCC, 0xB6}) + foundation::TimecodeToBcd(timecode, drop_frame) + id,
      0);
  // The clip's information is asked again, so the windows show the new time codes.
  s.link.Link(channel).LastInfoRequestId.clear();
}

}  // namespace

void ReStripeDialog::ClickReStripe() {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  // A re-stripe changes a stored clip: the key lock and the operator's privilege come first.
  if (guard_.KeyLocked(ch) || !guard_.PrivilegeGranted()) return;
  const bool pal = IsPal();
  QString t = state_.som_text.trimmed();
  const bool drop_frame = !state_.non_drop_frame;
  const QString start = s_.link.LoadedClipInfo(ch).StartTc;
  const QString current = s_.link.Link(ch).CurrentTimecode;
  const int n = foundation::kTimecodeLength;
  // The typed time belongs to the current frame here, so the time elapsed since the clip's start
  // is taken off it. With start 10:00:00;00, current 10:00:05;00 and 01:00:00;00 typed, the new
  // start is 00:59:55;00. If one of the three is not full length, the typed text is used
  // unchanged.
  if (!state_.som && start.size() == n && current.size() == n && t.size() == n) {
    const QString elapsed =
        foundation::AddSubtractTimecodeWrap(pal, current, start, QStringLiteral("-"), true);
    t = foundation::AddSubtractTimecodeWrap(pal, t, elapsed, QStringLiteral("-"), true);
  }
  if (s_.link.Status()[ch].Recording == -1) {
    SendReStripe(s_, ch, t, drop_frame);
    return;
  }
  station::MessageSpec question{restripe_text::kQuestionTitle, restripe_text::kQuestion,
                                station::BoxIcon::kWarning, station::BoxButtons::kYesNo,
                                station::BoxAnswer::kNo};
  // The dialog may be gone when the answer comes: the answer reaches only the console's parts.
  ServerWindowServices* services = &s_;
  // The callback holds its own reference to the flag, so clearing it stays valid after the dialog
  // is destroyed.
  std::shared_ptr<bool> asking = asking_;
  *asking = true;
  s_.dialogs.ShowMessage(
      question, [services, asking, ch, t, drop_frame](station::BoxAnswer answer) {
        *asking = false;
        // Any answer but Yes sends nothing, yet the flag above is cleared first in each case.
        if (answer != station::BoxAnswer::kYes) return;
        SendReStripe(*services, ch, t, drop_frame);
        // Sent after the re-stripe, and also when SendReStripe has returned early for an
        // incomplete time code.
        services->link.SendChannelCommand(ch, serverlink::CommandBytes({0x20, 0x31}), 0);
      });
}

void ReStripeDialog::ClickGoto() {
  const int ch = Channel();
  const QString t = state_.som_text.trimmed();
  if (!CommandGuard::ValidChannel(ch) || t.size() != foundation::kTimecodeLength) return;
  if (s_.link.Status()[ch].Recording == -1) {
    s_.dialogs.ShowMessage({restripe_text::kErrorTitle, restripe_text::kNotDuringRecording,
                            station::BoxIcon::kWarning});
    return;
  }
  // Passing false keeps the drop-frame bit out of the cue, whatever the boxes say.
  s_.link.SendChannelCommand(
      ch, serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(t, false), 0);
}

void ReStripeDialog::KeyDown(int virtual_key, int shift) {
  s_.shortcut_keys.HandleChannelShortcutKey(virtual_key, shift, true);
}

}  // namespace windows
