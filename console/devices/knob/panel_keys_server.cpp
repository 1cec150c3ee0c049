/*
 * Acts on one record of pressed panel keys for the server channel the knob drives. Handle sets the
 * channel and a working copy of its selected bank time, then runs the key groups in a fixed order,
 * and a transport, pause or wheel key on a locked channel ends the record at that point. The
 * panel's display mode decides whether digits go to the package builder and replay window, choose
 * a bank or edit the timecode. Cue and the marks go first to the windows that want them and fall
 * back to the channel's bank. An edited time reaches the bank only in StoreBank, the last step.
 */
#include "console/devices/knob/panel_keys_server.h"

#include <algorithm>

#include "console/devices/knob_speed.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace devices {
namespace {

// The length of a timecode with its separators. It serves both as the test for a usable bank time
// and as the caret position behind the last character.
constexpr int kServerTimecodeLength = 11;

// Appends byte by byte, so a 0x00 inside a command is kept; building from a C string would end at
// it.
QByteArray ServerCmd(std::initializer_list<int> bytes) {
  QByteArray c;
  for (int b : bytes) c += char(b);
  return c;
}

bool ServerKeyDown(const PanelKeyRecord& keys, PanelKey key) {
  return keys[static_cast<size_t>(key)];
}

// The keypad of the package builder: digit d's action.
struct KeypadEntry {
  int add_item_mode;  // AddItemFromMarks, 0 = none
  int command;        // RunPackageCommand, 0 = none
  // Looked at last: Digits tries add_item_mode, then command, then this, and null means the digit
  // does nothing.
  const char16_t* keys;
};
// Indexed by the digit itself, so the order of the rows matters. Digit 9, for example, has no add
// mode and therefore runs package command 3.
constexpr KeypadEntry kPackageKeypad[10] = {
    {2, 0, nullptr},                     // 0: insert (the browser grid takes "{INSERT}" instead)
    {3, 0, nullptr},                     // 1: mark in
    {0, 0, u"{DOWN}"}, {4, 0, nullptr},  // 2, 3: mark out
    {0, 0, u"+{TAB}"}, {0, 0, nullptr},  // 4, 5: nothing
    {0, 0, u"{TAB}"},  {6, 0, nullptr},  // 6, 7: update
    {0, 0, u"{UP}"},   {0, 3, nullptr},  // 8, 9: cue ID
};
constexpr int kBrowserGrid = 3;

}  // namespace

// Returns a reference into the bank table, so assigning to the result stores the time. The bank is
// clamped to the table, but ch_ is not, so Handle must have checked it before this is called.
QString& PanelKeysForServer::BankTime(int bank) {
  return c_.tables.ChannelCueBanks[static_cast<size_t>(ch_)]
                                  [static_cast<size_t>(std::clamp(bank, 0, kKnobBankCount - 1))];
}

// True when the package window is open and its current program list plays on this channel. The
// list is checked to be 1 or 2 before it is used as an index.
bool PanelKeysForServer::PackageEngaged() const {
  const serverlink::WindowBindings& b = c_.bindings;
  if (!b.PackageWindowOpen) return false;
  const int list = b.PackageProgramList;
  return list >= 1 && list <= 2 && b.PackageProgramChannel[list] == ch_;
}

// Play asks this for the knob's channel and again for its partner, so the channel is checked here
// and not taken from ch_. The flags are compared with -1, their set value; another nonzero value
// would not count as set.
bool PanelKeysForServer::CanResume(int channel) const {
  if (channel < 1 || channel > kKnobChannelCount) return false;
  const serverlink::ChannelStatusRecord& s = c_.link.Status()[channel];
  return s.Recording != -1 && s.Status3Bit0 == -1 && c_.link.Status().IsChannelStatusClear(channel);
}

void PanelKeysForServer::Handle(const PanelKeyRecord& keys) {
  // Without a privilege service the keys are accepted; with one, a refusal drops the whole record
  // before any state changes.
  if (c_.services.operator_privilege && !c_.services.operator_privilege()) return;
  ch_ = c_.state.Device;
  if (ch_ < 1 || ch_ > kKnobChannelCount) return;
  const QString& bank_time = BankTime(c_.state.FastCueBank[static_cast<size_t>(ch_)]);
  // A bank time that is not 11 characters long is edited as the zero timecode, so the entry
  // routine starts from a full-length text.
  entry_ = bank_time.size() == kServerTimecodeLength ? bank_time : foundation::ZeroTimecode();
  // These flags belong to one record. A leftover store_ would write a bank nobody edited, and a
  // leftover cue_taken_ or mark_out_taken_ would suppress the fallback to the bank.
  store_ = false;
  cue_taken_ = false;
  mark_out_taken_ = false;

  Digits(keys);
  EntryKeys(keys);
  // False means that a transport key met a locked channel. The later groups are then skipped,
  // StoreBank included, so digits typed in the same record do not reach the bank.
  if (!Transport(keys)) return;
  if (ServerKeyDown(keys, kGotoLive)) GotoLive();
  if (!ReverseAndPause(keys)) return;
  if (ServerKeyDown(keys, kSaveClip)) SaveClip();
  if (ServerKeyDown(keys, kFastSearch)) c_.state.FastSearchOn = !c_.state.FastSearchOn;
  ModeAndBankKeys(keys);
  if (ServerKeyDown(keys, kRecall) && c_.windows.Replay().ReplayWindowActive()) {
    c_.windows.Replay().Click(KnobReplayWindow::Button::kRecallClip);
    c_.Flash(kFlashRecall);
  }
  BankDisplayAndEscape(keys);
  if (!WheelModes(keys)) return;
  CueAndMarks(keys);
  for (int k = 1; k <= 4; ++k) {
    // The four select keys must have consecutive values: k = 3 gives kSelectA + 2.
    if (ServerKeyDown(keys, static_cast<PanelKey>(kSelectA + k - 1))) SelectKey(k);
  }
  StoreBank();
}

void PanelKeysForServer::TypeEntryKey(int key) {
  // The state keeps the caret as a 16-bit value, so a local int goes through the entry routine and
  // is copied back.
  int caret = c_.state.PanelEntryCaret;
  entry_ = foundation::TimecodeEntryKey(c_.settings.IsPal, entry_, key, caret, 0,
                                        c_.tables.TimecodeEntryText);
  c_.state.PanelEntryCaret = static_cast<std::int16_t>(caret);
  store_ = true;
  // Typing the last character ends the entry: caret 11 returns the panel to bank mode, where
  // further digits choose a bank.
  if (c_.state.PanelEntryCaret == kServerTimecodeLength) c_.state.PanelDisplayMode = kPanelBankMode;
}

void PanelKeysForServer::Digits(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  KnobPackageBuilder& package = c_.windows.Package();
  KnobReplayWindow& replay = c_.windows.Replay();
  // Digits pressed together are handled in this order, with 0 last, so 1 and 0 in one record make
  // bank 10.
  for (int d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    if (!ServerKeyDown(keys, PanelDigitKey(d))) continue;
    if (s.PanelDisplayMode == kPanelShowsDevice && PackageEngaged()) {
      const KeypadEntry& e = kPackageKeypad[d];
      if (d == 0 && package.PackageFocusArea() == kBrowserGrid) {
        package.TypeIntoFocusedArea(QStringLiteral("{INSERT}"));
      } else if (e.add_item_mode != 0) {
        package.AddItemFromMarks(e.add_item_mode);
      } else if (e.command != 0) {
        package.RunPackageCommand(e.command);
      } else if (e.keys != nullptr) {
        package.TypeIntoFocusedArea(QString::fromUtf16(e.keys));
      }
    }
    // Not an alternative to the package block: with both conditions met, the digit goes to both
    // windows.
    if (s.PanelDisplayMode == kPanelShowsDevice && replay.ReplayWindowActive()) {
      replay.TypeIntoClipBox(QStringLiteral("{%1}").arg(d));
    }
    if (s.PanelDisplayMode == kPanelBankMode) {
      int number = d;
      // The first digit selects its bank at once and also waits as a possible tens digit: 1
      // selects bank 1, and a following 5 gives 1 * 10 + 5 = 15. A leading 0 selects bank 0 and
      // leaves nothing pending, since 0 means no digit waits.
      if (s.PanelPendingDigit == 0) {
        s.PanelPendingDigit = static_cast<std::int16_t>(d);
        c_.timers.number.Start(c_.Now());
      } else {
        number = s.PanelPendingDigit * 10 + d;
      }
      // A number above 20 is ignored and the bank from the first digit stays: 2 then 5 makes 25,
      // so bank 2 remains selected.
      if (number <= 20) {
        s.FastCueBank[static_cast<size_t>(ch_)] = static_cast<std::int16_t>(number);
        if (c_.services.sync_channel_cue_bank) c_.services.sync_channel_cue_bank(ch_);
      }
    }
    // Must stay behind the bank block. The digit that completes the entry switches to bank mode,
    // and with the order reversed it would also be taken as a bank number.
    if (s.PanelDisplayMode == kPanelEntryMode) TypeEntryKey('0' + d);
  }
}

void PanelKeysForServer::EntryKeys(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  KnobPackageBuilder& package = c_.windows.Package();
  KnobReplayWindow& replay = c_.windows.Replay();
  if (ServerKeyDown(keys, kEnter)) {
    if (s.PanelDisplayMode == kPanelShowsDevice && PackageEngaged()) {
      if (package.PackageFocusArea() == kBrowserGrid) {
        package.TypeIntoFocusedArea(QStringLiteral("{ENTER}"));
      } else {
        package.AddItemFromMarks(1);
      }
    }
    if (s.PanelDisplayMode == kPanelShowsDevice && replay.ReplayWindowActive()) {
      replay.Click(KnobReplayWindow::Button::kRecallClip);
    }
    if (s.PanelDisplayMode == kPanelEntryMode) {
      // The character under the caret is typed again: it stays, and the caret moves on.
      const int caret = s.PanelEntryCaret;
      // With the caret outside the text there is no character to repeat, so key 0 is passed
      // instead of reading past the end.
      TypeEntryKey(caret >= 0 && caret < entry_.size() ? entry_[caret].unicode() : 0);
    }
  }
  if (ServerKeyDown(keys, kClear)) {
    if (s.PanelDisplayMode == kPanelShowsDevice && PackageEngaged()) {
      package.TypeIntoFocusedArea(QStringLiteral("{DEL}"));
    }
    if (s.PanelDisplayMode == kPanelShowsDevice && replay.ReplayWindowActive()) {
      replay.TypeIntoClipBox(QStringLiteral("{BS}"));
    }
    if (s.PanelDisplayMode == kPanelEntryMode) {
      // Clear resets the text and the caret and marks the entry for storing, so the bank itself
      // becomes zero when the record ends.
      entry_ = foundation::ZeroTimecode();
      s.PanelEntryCaret = 0;
      store_ = true;
    }
  }
}

// Handles the motion keys in turn and returns false as soon as a pressed one meets a locked
// channel. Keys handled before that point have already taken effect.
bool PanelKeysForServer::Transport(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  const bool locked = c_.ChannelLocked(ch_);
  std::int16_t& mode = c_.tables.KnobMode[static_cast<size_t>(ch_)];
  const QByteArray speed = FastSearchSpeedBytes(c_.settings.SearchKnobSpeed);
  const QByteArray stop_speed_play = ServerCmd({0x21, 0x12, 0x00});

  // Rewind and FastForward: with fast search on, a speed play that runs while either is held.
  bool rewind_started = false;
  if (ServerKeyDown(keys, kRewind)) {
    if (locked) return false;
    if (s.FastSearchOn) {
      // The speed setting may have no bytes. Then no command goes out, but the mode still becomes
      // var and the speed play counts as active.
      if (!speed.isEmpty()) c_.SendToKnobChannel(ch_, ServerCmd({0x22, 0x22}) + speed);
      mode = kKnobModeVar;
      output_.QueueModeFrame(false, true);
      s.SpeedPlayActive = true;
      rewind_started = true;
    } else {
      c_.SendToKnobChannel(ch_, ServerCmd({0x20, 0x31}));
      LightStartButtons();
    }
  } else if (s.SpeedPlayActive) {
    // The key is up while a speed play runs, so it ends with a var command at speed 0. On a locked
    // channel the flag is cleared without sending anything.
    s.SpeedPlayActive = false;
    if (!locked) c_.SendToKnobChannel(ch_, stop_speed_play);
  }
  if (ServerKeyDown(keys, kFastForward)) {
    if (locked) return false;
    if (s.FastSearchOn) {
      if (!speed.isEmpty()) c_.SendToKnobChannel(ch_, ServerCmd({0x22, 0x12}) + speed);
      mode = kKnobModeVar;
      output_.QueueModeFrame(false, true);
      s.SpeedPlayActive = true;
    } else {
      c_.SendToKnobChannel(ch_, ServerCmd({0x20, 0x10}));
    }
  } else if (!rewind_started && s.SpeedPlayActive) {
    s.SpeedPlayActive = false;
    if (!locked) c_.SendToKnobChannel(ch_, stop_speed_play);
  }
  if (ServerKeyDown(keys, kStop)) {
    if (locked) return false;
    c_.SendToKnobChannel(ch_, ServerCmd({0x20, 0x00}));
  }
  if (ServerKeyDown(keys, kPlay) && !Play()) return false;
  if (ServerKeyDown(keys, kVar)) {
    if (locked) return false;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampVar;
    // Resumes the speed last set with the T-bar; before the first T-bar frame there is none, and
    // the channel gets speed 0.
    c_.SendToKnobChannel(ch_, s.TBarCommand.isEmpty() ? stop_speed_play : s.TBarCommand);
    mode = kKnobModeVar;
    output_.QueueModeFrame(false, true);
  }
  return true;
}

// Resumes a channel that CanResume accepts, and otherwise sends play, cue play and play again. An
// active replay window receives these in place of the channel. Returns false only for a locked
// channel.
bool PanelKeysForServer::Play() {
  if (c_.ChannelLocked(ch_)) return false;
  const QByteArray resume = ServerCmd({0xC0, 0x02});
  const QByteArray play = ServerCmd({0x20, 0x01});
  const QByteArray cue_play = ServerCmd({0x20, 0x60});
  const bool can_resume = CanResume(ch_);
  KnobReplayWindow& replay = c_.windows.Replay();
  if (replay.ReplayWindowActive()) {
    if (can_resume) {
      replay.SendReplayTransport(resume, 0, false, false, false);
    } else {
      replay.SendReplayTransport(play, 0, true, false, false);
      replay.SendReplayTransport(cue_play, 0, false, false, false);
      replay.SendReplayTransport(play, 0, false, false, false);
    }
  } else if (can_resume) {
    c_.commands.SendChannelCommand(ch_, resume, 0, false);
  } else {
    c_.commands.SendChannelCommand(ch_, play, 0, true);
    c_.commands.SendChannelCommand(ch_, cue_play, 0, false);
    c_.commands.SendChannelCommand(ch_, play, 0, false);
  }
  const int partner = c_.settings.ServerChannelSettings[ch_].ProtectChannel;
  if (partner > 0) {
    // The partner's own status chooses between resume and cue play, so the two channels can get
    // different commands. The list commands are still addressed through ch_.
    if (CanResume(partner)) {
      c_.commands.SendListChannelCommand(ch_, resume, 0, true, false);
    } else {
      c_.commands.SendListChannelCommand(ch_, cue_play, 0, true, false);
      c_.commands.SendListChannelCommand(ch_, play, 0, true, false);
    }
  }
  return true;
}

void PanelKeysForServer::GotoLive() {
  if (c_.state.PanelDisplayMode == kPanelShowsDevice && PackageEngaged()) {
    KnobPackageBuilder& package = c_.windows.Package();
    package.RunPackageCommand(package.PackageListOnLine(c_.bindings.PackageProgramList) ? 1 : 2);
  }
  if (c_.windows.Replay().ReplayWindowActive()) {
    c_.windows.Replay().Click(KnobReplayWindow::Button::kGotoLive);
  }
  // More than one tool may be active, and each active one gets the click.
  for (int n = 1; n <= 4; ++n) {
    if (c_.windows.FastMark().FastMarkActive(n)) c_.windows.FastMark().ClickGotoLive(n);
  }
}

bool PanelKeysForServer::ReverseAndPause(const PanelKeyRecord& keys) {
  if (ServerKeyDown(keys, kPlayReverse)) {
    if (c_.ChannelLocked(ch_)) return false;
    // In the nine-pin speed coding 40 hex is normal speed: 10^(64 / 32 - 2) = 1, here in reverse.
    c_.SendToKnobChannel(ch_, ServerCmd({0x21, 0x22, 0x40}));
    LightPlayReverseButtons();
  }
  if (ServerKeyDown(keys, kPause)) {
    if (c_.ChannelLocked(ch_)) return false;
    // Pauses with speed 0 in the motion the wheel is in, so the channel stays in jog, shuttle or
    // var. A channel without a mode gets no command.
    switch (c_.tables.KnobMode[static_cast<size_t>(ch_)]) {
      case kKnobModeJog:
        c_.SendToKnobChannel(ch_, ServerCmd({0x21, 0x11, 0x00}));
        break;
      case kKnobModeShuttle:
        c_.SendToKnobChannel(ch_, ServerCmd({0x21, 0x13, 0x00}));
        break;
      case kKnobModeVar:
        c_.SendToKnobChannel(ch_, ServerCmd({0x21, 0x12, 0x00}));
        break;
      default:
        break;
    }
  }
  return true;
}

void PanelKeysForServer::SaveClip() {
  if (c_.state.PanelDisplayMode != kPanelShowsDevice) return;
  if (PackageEngaged()) c_.windows.Package().RunPackageCommand(10);
  if (c_.windows.Replay().ReplayWindowActive()) {
    c_.windows.Replay().Click(KnobReplayWindow::Button::kSaveClip);
  }
  for (int n = 1; n <= 4; ++n) {
    if (c_.windows.FastMark().FastMarkActive(n)) c_.windows.FastMark().MakeSubClip(n);
  }
}

void PanelKeysForServer::ModeAndBankKeys(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  if (ServerKeyDown(keys, kTimecodeEntry)) {
    // Leaving the entry leads to bank mode even if the panel showed the device before. Digits has
    // already run, so a digit in the same record was handled in the old mode.
    if (s.PanelDisplayMode == kPanelEntryMode) {
      s.PanelDisplayMode = kPanelBankMode;
    } else {
      s.PanelDisplayMode = kPanelEntryMode;
      s.PanelEntryCaret = 0;
    }
  }
  KnobReplayWindow& replay = c_.windows.Replay();
  if (ServerKeyDown(keys, kPreviousBank)) {
    if (s.PanelDisplayMode == kPanelShowsDevice && replay.ReplayWindowActive()) {
      replay.TypeIntoClipGrid(QStringLiteral("{UP}"));
      c_.Flash(kFlashPreviousBank);
    }
    if (s.PanelDisplayMode == kPanelBankMode) StepBank(-1);
  }
  if (ServerKeyDown(keys, kNextBank)) {
    if (s.PanelDisplayMode == kPanelShowsDevice && replay.ReplayWindowActive()) {
      replay.TypeIntoClipGrid(QStringLiteral("{DOWN}"));
      c_.Flash(kFlashNextBank);
    }
    if (s.PanelDisplayMode == kPanelBankMode) StepBank(1);
  }
}

// Moves through banks 0..20 as a ring: back from 0 gives 20, forward from 20 gives 0.
void PanelKeysForServer::StepBank(int delta) {
  std::int16_t& bank = c_.state.FastCueBank[static_cast<size_t>(ch_)];
  if (delta < 0) {
    bank = static_cast<std::int16_t>(bank < 1 ? 20 : bank - 1);
  } else {
    bank = static_cast<std::int16_t>(bank > 19 ? 0 : bank + 1);
  }
  if (c_.services.sync_channel_cue_bank) c_.services.sync_channel_cue_bank(ch_);
  KnobFastMarkTools& tools = c_.windows.FastMark();
  for (int n = 1; n <= 4; ++n) {
    // The tools have marks 0..9 only, so banks 10..20 leave their active mark as it was.
    if (!tools.FastMarkActive(n) || bank < 0 || bank > 9) continue;
    tools.SetFastMarkActiveMark(n, bank);
    tools.SetActiveFastMark(n, bank);
  }
}

void PanelKeysForServer::BankDisplayAndEscape(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  if (ServerKeyDown(keys, kBankDisplay)) {
    // From entry mode this leads to the device display, as it does from bank mode.
    s.PanelDisplayMode =
        s.PanelDisplayMode == kPanelShowsDevice ? kPanelBankMode : kPanelShowsDevice;
  }
  if (ServerKeyDown(keys, kEscape)) {
    // Comes after the bank display key, so with both pressed the panel ends up showing the device.
    s.PanelDisplayMode = kPanelShowsDevice;
    if (PackageEngaged()) c_.windows.Package().AddItemFromMarks(6);
    if (c_.windows.Replay().ReplayWindowActive()) c_.windows.Replay().GangCueReplayChannels();
  }
}

// Puts the wheel in jog or shuttle, starting from speed 0. The lock is tested before lamp, command
// and mode, so a refused key changes none of them; with both keys pressed, shuttle is the mode
// that remains.
bool PanelKeysForServer::WheelModes(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  std::int16_t& mode = c_.tables.KnobMode[static_cast<size_t>(ch_)];
  if (ServerKeyDown(keys, kJog)) {
    if (c_.ChannelLocked(ch_)) return false;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampJog;
    const QByteArray jog = ServerCmd({0x21, 0x11, 0x00});
    if (c_.windows.Replay().ReplayWindowActive()) {
      // The last argument asks the replay window to set its mark in as jog begins; the direct
      // channel command has no such request.
      c_.windows.Replay().SendReplayTransport(jog, 0, false, false, true);
    } else {
      c_.SendToKnobChannel(ch_, jog);
    }
    mode = kKnobModeJog;
    output_.QueueModeFrame(true, false);
  }
  if (ServerKeyDown(keys, kShuttle)) {
    if (c_.ChannelLocked(ch_)) return false;
    s.MotionLampActive = true;
    s.MotionLampMode = kMotionLampShuttle;
    c_.SendToKnobChannel(ch_, ServerCmd({0x21, 0x13, 0x00}));
    mode = kKnobModeShuttle;
    output_.QueueModeFrame(false, true);
  }
  return true;
}

void PanelKeysForServer::CueAndMarks(const PanelKeyRecord& keys) {
  KnobState& s = c_.state;
  const bool engaged = PackageEngaged();
  KnobPackageBuilder& package = c_.windows.Package();
  KnobReplayWindow& replay = c_.windows.Replay();
  KnobFastMarkTools& tools = c_.windows.FastMark();
  // Brings a tool's active mark into 0..9 and writes it back, so 12 becomes 9 in the tool as well
  // as in the click that follows.
  auto active_mark = [&tools](int n) {
    const int mark = std::clamp(tools.FastMarkActiveMark(n), 0, 9);
    tools.SetFastMarkActiveMark(n, mark);
    return mark;
  };

  if (ServerKeyDown(keys, kCue)) {
    if (engaged) {
      package.AddItemFromMarks(7);
      c_.Flash(kFlashCue);
      cue_taken_ = true;
    }
    if (replay.ReplayWindowActive()) {
      replay.Click(KnobReplayWindow::Button::kGotoIn);
      c_.Flash(kFlashCue);
      cue_taken_ = true;
    }
    for (int n = 1; n <= 4; ++n) {
      if (!tools.FastMarkActive(n)) continue;
      tools.ClickCue(n, active_mark(n));
      cue_taken_ = true;
    }
    // The bank is cued only when no window took the key, and not while the channel records.
    if (!cue_taken_ && s.PanelDisplayMode == kPanelBankMode &&
        c_.link.Status()[ch_].Recording != -1) {
      // Looked up again instead of using entry_, because a bank key in the same record may have
      // moved to another bank since entry_ was loaded.
      const QString& time = BankTime(s.FastCueBank[static_cast<size_t>(ch_)]);
      c_.SendToKnobChannel(
          ch_,
          ServerCmd({0x24, 0x31}) +
              foundation::TimecodeToBcd(
                  time.size() == kServerTimecodeLength ? time : foundation::ZeroTimecode(), false));
    }
  }
  if (ServerKeyDown(keys, kMarkIn)) {
    if (engaged) {
      package.AddItemFromMarks(3);
      c_.Flash(kFlashMarkIn);
    }
    if (replay.ReplayWindowActive()) {
      replay.Click(KnobReplayWindow::Button::kMarkIn);
      c_.Flash(kFlashMarkIn);
    }
    for (int n = 1; n <= 4; ++n) {
      if (!tools.FastMarkActive(n)) continue;
      const int mark = active_mark(n);
      tools.TakeMark(n, mark);
      // The channel's bank follows the next mark to be taken.
      const int next = (mark + 1) % 10;
      // The marks wrap: after mark 4 comes 5, after mark 9 comes 0. With several active tools the
      // bank follows the last one in the loop.
      tools.SetFastMarkActiveMark(n, next);
      s.FastCueBank[static_cast<size_t>(ch_)] = static_cast<std::int16_t>(next);
      if (c_.services.sync_channel_cue_bank) c_.services.sync_channel_cue_bank(ch_);
    }
  }
  if (ServerKeyDown(keys, kMarkOut)) {
    if (engaged) {
      package.AddItemFromMarks(4);
      c_.Flash(kFlashMarkOut);
      mark_out_taken_ = true;
    }
    if (replay.ReplayWindowActive()) {
      replay.Click(KnobReplayWindow::Button::kMarkOut);
      c_.Flash(kFlashMarkOut);
      mark_out_taken_ = true;
    }
    for (int n = 1; n <= 4; ++n) {
      if (!tools.FastMarkActive(n)) continue;
      tools.ClickMarkOut(n);
      c_.Flash(kFlashMarkOut);
      mark_out_taken_ = true;
    }
    // With no window taking the key, mark out stores the channel's current timecode in the
    // selected bank, or zero when that timecode does not have its full length.
    if (!mark_out_taken_ && s.PanelDisplayMode == kPanelBankMode) {
      const QString& now = c_.link.Link(ch_).CurrentTimecode;
      BankTime(s.FastCueBank[static_cast<size_t>(ch_)]) =
          now.size() == kServerTimecodeLength ? now : foundation::ZeroTimecode();
      if (c_.services.queue_bank_marks_for_id) c_.services.queue_bank_marks_for_id(ch_);
      if (c_.services.sync_channel_cue_bank) c_.services.sync_channel_cue_bank(ch_);
    }
  }
}

// While the media list is active, one press selects panel k when its timer runs out and a quick
// second press selects panel k + 4. In the other windows the key acts at once, and one press may
// serve several of them, since only the media list branch returns.
void PanelKeysForServer::SelectKey(int k) {
  KnobState& s = c_.state;
  const serverlink::WindowBindings& b = c_.bindings;
  if (c_.windows.MediaList().MediaListActive()) {
    foundation::ClockTimer& timer = c_.timers.select[static_cast<size_t>(k)];
    // A timer that is due but has not been served is settled first. Without this, a second press
    // after 300 ms would still find it running and count as a double press; now it selects panel k
    // and starts a new wait.
    if (timer.Enabled() && timer.Due(c_.Now())) SelectTimerFired(k);
    if (timer.Enabled()) {
      // The second press within 250 ms: panel k + 4 at once.
      timer.Stop();
      s.WindowNumber = 0;
      // Key 2 pressed twice means panel 6. A panel without a channel, or one the knob already has,
      // changes nothing.
      const int channel = b.MediaListPanelChannel[static_cast<size_t>(k + 4)];
      if (channel > 0 && channel != s.MediaListKnobChannel) {
        s.MediaListKnobChannel = static_cast<std::int16_t>(channel);
        selection_.SelectKnobDevice(kKnobServerChannel, channel);
      }
    } else {
      timer.Start(c_.Now());
    }
    return;
  }
  KnobPackageBuilder& package = c_.windows.Package();
  // There are two program lists, so only the first two keys apply. In mix mode the key moves the
  // knob to that list's channel; otherwise it makes the list the current one.
  if (k <= 2 && package.PackageWindowActive()) {
    if (package.PackageMixMode()) {
      // The knob takes the program channel without a display update.
      s.DeviceKind = kKnobServerChannel;
      s.Device = b.PackageProgramChannel[static_cast<size_t>(k)];
    } else {
      c_.bindings.PackageProgramList = static_cast<std::int16_t>(k);
      package.RefreshPackageBuilder();
    }
  }
  for (int p = 1; p <= 4; ++p) {
    if (!c_.windows.Rundown().RundownWindowActive(p)) continue;
    s.WindowNumber = 0;
    const int channel = b.RundownPanelChannel[static_cast<size_t>(p)][static_cast<size_t>(k)];
    // Each playlist remembers its own knob channel, and pressing the key for that same channel
    // does not select the device again.
    if (channel > 0 && channel != s.PlaylistKnobChannel[static_cast<size_t>(p)]) {
      s.PlaylistKnobChannel[static_cast<size_t>(p)] = static_cast<std::int16_t>(channel);
      selection_.SelectKnobDevice(kKnobServerChannel, channel);
    }
  }
  if (c_.windows.Replay().ReplayWindowActive()) c_.windows.Replay().SelectReplayPlayChannel(k);
  KnobFastMarkTools& tools = c_.windows.FastMark();
  bool any_tool_active = false;
  for (int n = 1; n <= 4; ++n) any_tool_active = any_tool_active || tools.FastMarkActive(n);
  // Any active tool is enough, not necessarily tool k, so the key can move the focus from tool 1
  // to tool 3. Tool k must have a play channel.
  if (any_tool_active && b.FastMarkPlayChannel[static_cast<size_t>(k)] >= 1) tools.FocusTool(k);
}

void PanelKeysForServer::SelectTimerFired(int k) {
  if (k < 1 || k > 4) return;
  // Stopped before the window check, so the timer does not stay due when the media list has lost
  // its place as the active window.
  c_.timers.select[static_cast<size_t>(k)].Stop();
  if (!c_.windows.MediaList().MediaListActive()) return;
  KnobState& s = c_.state;
  s.WindowNumber = 0;
  const int channel = c_.bindings.MediaListPanelChannel[static_cast<size_t>(k)];
  if (channel > 0 && channel != s.MediaListKnobChannel) {
    s.MediaListKnobChannel = static_cast<std::int16_t>(channel);
    selection_.SelectKnobDevice(kKnobServerChannel, channel);
  }
}

void PanelKeysForServer::StoreBank() {
  if (!store_) return;
  // Writes to the bank selected now, which may differ from the one entry_ was loaded from if a
  // bank key came in the same record.
  BankTime(c_.state.FastCueBank[static_cast<size_t>(ch_)]) = entry_;
  if (c_.services.queue_bank_marks_for_id) c_.services.queue_bank_marks_for_id(ch_);
  if (c_.services.sync_channel_cue_bank) c_.services.sync_channel_cue_bank(ch_);
}

// Lights the start button in each listed kind of view that shows the channel; other kinds are
// passed over.
void PanelKeysForServer::LightStartButtons() {
  using serverlink::ViewKind;
  for (const serverlink::ViewRef& view :
       serverlink::ViewsShowingChannel(c_.bindings, c_.settings, ch_)) {
    switch (view.kind) {
      case ViewKind::kServerWindow:
      case ViewKind::kFastMarkPlay:
      case ViewKind::kRundownPanel:
      case ViewKind::kMediaListPanel:
      case ViewKind::kPackage:
      case ViewKind::kShotBox:
      case ViewKind::kReplayPlay:
        c_.views.LightStartButton(view);
        break;
      default:
        break;
    }
  }
}

// Covers fewer kinds than LightStartButtons: the shot box and the replay play views are left out.
void PanelKeysForServer::LightPlayReverseButtons() {
  using serverlink::ViewKind;
  for (const serverlink::ViewRef& view :
       serverlink::ViewsShowingChannel(c_.bindings, c_.settings, ch_)) {
    switch (view.kind) {
      case ViewKind::kServerWindow:
      case ViewKind::kFastMarkPlay:
      case ViewKind::kRundownPanel:
      case ViewKind::kMediaListPanel:
      case ViewKind::kPackage:
        c_.views.LightPlayReverseButton(view);
        break;
      default:
        break;
    }
  }
}

}  // namespace devices
