/*
 * Edits an end time in a text box, packs it as BCD and sends it to a recording channel and to its
 * recording partner. OutFocused copies the box into the shared TimecodeEntryText, and each key
 * press then passes both texts to TimecodeEntryKey, so focus has to come before typing. ClickSet
 * reads only state_.out_text.
 */
#include "console/windows/preset_out_dialog.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/windows/command_guard.h"
#include "platform/text.h"

namespace windows {

void PresetOutDialog::Activated() {
  state_.title_picture = kFormActive;
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  state_.id =
      s_.settings.UnicodeMode ? s_.link.LoadedLongId(ch) : platform::FromAnsi(s_.link.LoadedId(ch));
}

void PresetOutDialog::OutFocused() { s_.tables.TimecodeEntryText = state_.out_text; }

void PresetOutDialog::OutKeyPress(int key, int caret, int selection_length) {
  state_.out_text = foundation::TimecodeEntryKey(s_.settings.IsPal, state_.out_text, key, caret,
                                                 selection_length, s_.tables.TimecodeEntryText);
  state_.caret = caret;
}

void PresetOutDialog::OutDoubleClick() {
  // The shared entry text is reset along with the box, so the next key press does not work from
  // the old time.
  s_.tables.TimecodeEntryText = foundation::ZeroTimecode();
  state_.out_text = s_.tables.TimecodeEntryText;
  state_.caret = 0;
}

void PresetOutDialog::ClickSet() {
  const int ch = Channel();
  if (!CommandGuard::ValidChannel(ch)) return;
  const QString out = state_.out_text.trimmed();
  // Status flags hold -1 for true. The check is made at the click because the recording may have
  // ended while the dialog was open.
  if (s_.link.Status()[ch].Recording != -1) {
    s_.dialogs.ShowMessage({preset_out_text::kNotRecordingTitle,
                            preset_out_text::kNoLongerRecording, station::BoxIcon::kWarning});
    return;
  }
  // A text of another length is dropped without a message, before anything is sent.
  if (out.size() != foundation::kTimecodeLength) return;
  const QByteArray command =
      serverlink::CommandBytes({0xC4, 0x87}) + foundation::TimecodeToBcd(out, false);
  s_.link.SendChannelCommand(ch, command, 0);
  // The clip's information is asked again, so the windows show the new length.
  s_.link.Link(ch).LastInfoRequestId.clear();
  const int partner = s_.settings.ServerChannelSettings[static_cast<size_t>(ch)].ProtectChannel;
  // The partner gets the same command bytes, but only while it records itself; an idle partner is
  // left alone.
  if (CommandGuard::ValidChannel(partner) && s_.link.Status()[partner].Recording == -1) {
    s_.link.SendListChannelCommand(ch, command, 0, /*check_id=*/false);
  }
}

}  // namespace windows
