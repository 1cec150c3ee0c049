/*
 * Keeps one time code and sends it as a cue to a server channel or VTR. The buttons and steps go
 * through SetCue and then Cue, so the pad shows the new value even when a guard in Cue holds the
 * command back. The target is held by reference and read again by each call, so an opener can
 * retarget a live pad, while the home value stays as read at construction. SetCue also copies the
 * text to the shared TimecodeEntryText, which the box's key entry uses.
 */
#include "console/windows/fast_cue_pad.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/foundation/users.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"

namespace windows {
namespace {

constexpr int kDeleteKey = 46;

const char* const kFieldSteps[] = {"01:00:00;00", "00:01:00;00", "00:00:01;00", "00:00:00;01"};

}  // namespace

FastCuePad::FastCuePad(ServerWindowServices& services, FastCueSeams& seams,
                       const FastCueTarget& target, FastCuePadView& view)
    : s_(services), seams_(seams), target_(target), view_(view) {
  int number = 0;
  bool server = true;
  QString start;
  if (Target(&number, &server)) {
    if (server) {
      start = s_.link.Link(number).CurrentTimecode;
    } else if (seams_.vtrs != nullptr) {
      start = seams_.vtrs->Timecode(number);
    }
  }
  // Covers a target out of range, absent VTR seams and a source that has no time code.
  if (start.trimmed().isEmpty()) start = foundation::ZeroTimecode();
  s_.tables.TimecodeEntryText = start;
  state_.cue = start;
  state_.home = start;
}

bool FastCuePad::Target(int* number, bool* server) const {
  *number = target_.Number;
  *server = target_.IsServer;
  // The outputs are filled even when the result is false. Number 20 is valid for a server channel
  // but not for a VTR.
  return *number >= 1 && *number <= (*server ? 32 : 16);
}

QString FastCuePad::Label() const {
  int number = 0;
  bool server = true;
  if (!Target(&number, &server)) return {};
  const auto n = static_cast<size_t>(number);
  return server ? s_.settings.ServerChannelSettings[n].Label : s_.settings.VtrSettings[n].Label;
}

void FastCuePad::Activated() {
  state_.title_picture = target_.IsServer ? 4 : 8;
  state_.label = Label();
  view_.ShowPad();
}

void FastCuePad::Deactivated() {
  state_.title_picture = target_.IsServer ? 3 : 7;
  view_.ShowPad();
}

void FastCuePad::SetCue(const QString& timecode) {
  s_.tables.TimecodeEntryText = timecode;
  state_.cue = timecode;
  view_.ShowPad();
}

void FastCuePad::Cue() {
  int number = 0;
  bool server = true;
  if (!Target(&number, &server)) return;
  // The checks return without a message, because a message would otherwise pop up at key releases.
  if (s_.users.LoggedInPrivilege() < 1) return;
  const auto n = static_cast<size_t>(number);
  // The BCD bytes run from frames to hours: 01:02:03;05 goes out as C4 86 05 03 02 01.
  const QByteArray command =
      serverlink::CommandBytes({0xC4, 0x86}) + foundation::TimecodeToBcd(state_.cue, false);
  if (server) {
    if (s_.settings.ServerChannelSettings[n].KeyLock) return;
    if (s_.link.Status()[number].Recording == -1) return;
    s_.link.SendChannelCommand(number, command, 0);
    return;
  }
  if (s_.settings.VtrSettings[n].KeyLock) return;
  if (seams_.vtrs == nullptr || seams_.vtrs->Recording(number)) return;
  seams_.vtrs->Send(number, command);
}

void FastCuePad::ClickHome() {
  SetCue(state_.home);
  Cue();
}

void FastCuePad::ClickClear() {
  SetCue(foundation::ZeroTimecode());
  Cue();
}

void FastCuePad::Step(const QString& step, bool up) {
  // The sum wraps at midnight: 00:00:05;00 less ten seconds becomes 23:59:55;00.
  SetCue(foundation::AddSubtractTimecodeWrap(s_.settings.IsPal, state_.cue, step,
                                             up ? QStringLiteral("+") : QStringLiteral("-"), true));
  Cue();
}

void FastCuePad::ClickMinus() { Step(QStringLiteral("00:00:10;00"), false); }

void FastCuePad::ClickPlus() { Step(QStringLiteral("00:00:10;00"), true); }

void FastCuePad::StepField(int field, bool up) {
  if (field < 0 || field > 3) return;
  Step(QString::fromLatin1(kFieldSteps[field]), up);
}

void FastCuePad::ClickMark() {
  int number = 0;
  bool server = true;
  if (!Target(&number, &server) || !server) return;
  if (seams_.mark_rundown_panels) seams_.mark_rundown_panels(number, state_.cue);
}

void FastCuePad::Exit() { view_.ClosePad(); }

bool FastCuePad::PreviewKey(int qt_key, Qt::KeyboardModifiers modifiers, int virtual_key) {
  // A key taken as a channel shortcut must not also act on the pad. The result is false because
  // the pad stays open.
  if (s_.shortcut_keys.HandleQtKey(qt_key, modifiers, true)) return false;
  switch (virtual_key) {
    case kPadEnterKey:
      view_.ClosePad();
      return true;
    case kPadMarkKey:
      ClickMark();
      return false;
    case kPadPlusKey:
      ClickPlus();
      return false;
    case kPadMinusKey:
      ClickMinus();
      return false;
    default:
      return false;
  }
}

// Another user of the shared text may have changed it, so it is set to what the box shows before
// typing starts.
void FastCuePad::BoxFocused() { s_.tables.TimecodeEntryText = state_.cue; }

bool FastCuePad::BoxKeyDown(int virtual_key) {
  // Set before the Delete test, so releasing Delete still sends a cue although the box drops the
  // key.
  key_pending_ = true;
  return virtual_key != kDeleteKey;
}

void FastCuePad::BoxKeyPress(int key, int caret, int selection_length) {
  // The call also moves `caret`: typing 1 at caret 0 of 00:00:00;00 gives 10:00:00;00 and caret 1.
  const QString text = foundation::TimecodeEntryKey(s_.settings.IsPal, state_.cue, key, caret,
                                                    selection_length, s_.tables.TimecodeEntryText);
  // The box only ever shows what the entry rules accepted.
  state_.cue = text;
  state_.caret = caret;
  view_.ShowPad();
}

void FastCuePad::BoxKeyUp() {
  // A release without a key down in this box sends nothing, and several downs before one release
  // give one cue.
  if (!key_pending_) return;
  key_pending_ = false;
  Cue();
}

void FastCuePad::BoxDoubleClick() {
  // Set before SetCue, which paints the pad.
  state_.caret = 0;
  SetCue(foundation::ZeroTimecode());
}

}  // namespace windows
