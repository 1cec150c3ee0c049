/*
 * Turns the operator's clicks, cue box entries and drops into byte commands for the program
 * channel of the current list. A transport action passes Guard, goes out through Send and is
 * repeated through Mirror, then changes the button's picture and writes a log line. Work that must
 * wait runs on timers, which Tick carries out when they are due. Marks, cue text and drag data
 * live in the engine and are shared with it. Answers to confirmations and menus may come late, so
 * their callbacks test alive_ before going on.
 */
#include "console/playout/package_program_panel.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_builder.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

const QString kZero = QStringLiteral("00:00:00;00");
constexpr int kLoadTag = 5;
constexpr int kDeleteKey = 46;

QByteArray TimecodeBcd(const QString& timecode) { return foundation::TimecodeToBcd(timecode, false); }

QString CueBack(const foundation::SettingsStore& settings) {
  // A blank setting counts as ten seconds, so Chase has a distance to go back.
  const QString t = settings.CueBackTime.trimmed();
  return t.isEmpty() ? QStringLiteral("00:00:10;00") : t;
}

// The steppers' steps: hours, minutes, seconds, frames.
constexpr std::array<const char*, 4> kSteps = {"01:00:00;00", "00:01:00;00", "00:00:01;00",
                                               "00:00:00;01"};

}  // namespace

PackageProgramPanel::PackageProgramPanel(PackagePanelServices services, PackagePanelView& view)
    : s_(std::move(services)), view_(view) {}

// A callback that comes after this finds the weak pointer expired or the flag false, and returns
// without touching the panel.
PackageProgramPanel::~PackageProgramPanel() { *alive_ = false; }

// Starting a timer and ticking it must read the same clock, or the due times could not be
// compared.
std::int64_t PackageProgramPanel::Now() const { return s_.clock.MonotonicMs(); }

// Looked up on each use because the list or its channel can change between a click and a later
// timer. ChooseChannel stores 0 for no channel, so callers must expect a number that is no valid
// channel.
int PackageProgramPanel::PanelChannel() const {
  return s_.engine.ProgramChannel(s_.engine.CurrentList());
}

// A number that is no valid channel counts as unlocked, so this test alone does not show that a
// channel can be used; Online does refuse such a number.
bool PackageProgramPanel::KeyLocked(int channel) const {
  return foundation::ValidServerChannel(channel) &&
         s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].KeyLock;
}

bool PackageProgramPanel::Online(int channel) const {
  return foundation::ValidServerChannel(channel) && s_.link.Link(channel).Online == -1;
}

// Gives 0 both for an invalid channel and for a setting that names none, so callers test for a
// result above 0.
int PackageProgramPanel::Partner(int channel) const {
  if (!foundation::ValidServerChannel(channel)) return 0;
  const int p = s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].ProtectChannel;
  return foundation::ValidServerChannel(p) ? p : 0;
}

// An invalid channel is stopped by the last test, as Online is false for it. After true the
// channel can be used as an index without another check.
bool PackageProgramPanel::Guard(int channel) const {
  if (KeyLocked(channel)) return false;
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return false;
  return Online(channel);
}

// Indexes the status without a range check, so the channel must be valid: Play passes one that
// went through Guard, or a partner above 0.
bool PackageProgramPanel::PlayCueReady(int channel) const {
  const serverlink::ChannelStatusRecord& r = s_.link.Status()[channel];
  return r.Recording == 0 && r.Status3Bit0 != 0 && s_.link.Status().IsChannelStatusClear(channel);
}

void PackageProgramPanel::Send(int channel, const QByteArray& command, bool first, int tag) {
  // A command for an invalid channel is dropped silently. The link takes the tag before the
  // `first` flag, the other way round from this method.
  if (foundation::ValidServerChannel(channel)) s_.link.SendChannelCommand(channel, command, tag, first);
}

void PackageProgramPanel::Mirror(int channel, const QByteArray& command, bool check, int tag) {
  // Takes the panel's own channel, not the partner's; the link finds out where the copy goes.
  if (foundation::ValidServerChannel(channel)) s_.link.SendListChannelCommand(channel, command, tag, check);
}

void PackageProgramPanel::Log(int channel, const QString& text) {
  if (s_.joins.write_media_list_log) s_.joins.write_media_list_log(channel, text);
}

// The timer puts back the pictures of start, end and the two frame buttons only, so other buttons
// pass false and stay pressed until something else changes them.
void PackageProgramPanel::Press(PanelTransport button, int picture, bool continue_timer) {
  view_.SetTransportPicture(button, picture);
  if (continue_timer) StartContinueTimer();
}

void PackageProgramPanel::StartContinueTimer() { timers_[kContinue].Start(Now()); }

void PackageProgramPanel::StartPlayReversePoll() { timers_[kPlayReverse].Start(Now()); }

// --- Transport ---------------------------------------------------------------------------------

void PackageProgramPanel::Click(PanelTransport button) {
  if (button == PanelTransport::kPlay) return;  // Play acts on the press
  const int ch = PanelChannel();
  // Asked before the switch, so a refused click sends nothing, changes no picture and writes no
  // log.
  if (!Guard(ch)) return;
  auto both = [this, ch](const QByteArray& command) {
    Send(ch, command);
    Mirror(ch, command);
  };
  switch (button) {
    case PanelTransport::kStart:
      both(CommandBytes({0x20, 0x31}));
      Press(button, panel_picture::kStartPressed, true);
      Log(ch, QStringLiteral("MP operator pushed start"));
      break;
    case PanelTransport::kFrameBack:
    case PanelTransport::kFrameForward: {
      const bool back = button == PanelTransport::kFrameBack;
      // One step command is built and sent twice to each side, so the channel and its mirror move
      // by the same amount.
      const QByteArray step = CommandBytes({0xC1, back ? 0x02 : 0x01, 0x01});
      Send(ch, step);
      Send(ch, step);
      Mirror(ch, step);
      Mirror(ch, step);
      Press(button, back ? panel_picture::kFrameBackPressed : panel_picture::kFrameForwardPressed,
            true);
      Log(ch, back ? QStringLiteral("MP operator pushed frame back")
                   : QStringLiteral("MP operator pushed frame forward"));
      break;
    }
    case PanelTransport::kPlayReverse:
      both(CommandBytes({0x21, 0x22, 0x40}));
      Press(button, panel_picture::kPlayReversePressed, false);
      // The poll keeps asking both sides for their speed until SetPlayReverse(false) stops it and
      // puts the picture back.
      StartPlayReversePoll();
      Log(ch, QStringLiteral("MP operator pushed play reverse"));
      break;
    case PanelTransport::kPause:
      both(CommandBytes({0x21, 0x13, 0x00}));
      Press(button, panel_picture::kPausePressed, false);
      Log(ch, QStringLiteral("MP operator pushed pause"));
      break;
    case PanelTransport::kEnd:
      // The time is the end-of-media text as the view shows it at the click. Chase and DelayedCue
      // use the same command bytes with other times.
      both(CommandBytes({0x24, 0x31}) + TimecodeBcd(view_.EomText()));
      Press(button, panel_picture::kEndPressed, true);
      Log(ch, QStringLiteral("MP operator pushed end"));
      break;
    case PanelTransport::kStop: {
      const serverlink::ChannelStatusRecord& r = s_.link.Status()[ch];
      // The reported status decides. On a playing channel the first click sends stop; once the
      // channel reports stopped, the next click sends eject. A recording channel gets eject at
      // once. The value is kept so that command and log line agree.
      const bool eject = r.Recording != 0 || r.Stopped != 0;
      both(CommandBytes({0x20, eject ? 0x0F : 0x00}));
      Log(ch, eject ? QStringLiteral("MP operator pushed eject")
                    : QStringLiteral("MP operator pushed stop"));
      Press(button, panel_picture::kStopPressed, false);
      break;
    }
    case PanelTransport::kPlay:
      break;
  }
}

// Without modifiers any mouse button plays. With shift alone the left button plays at the stored
// speed and another button opens the speed menu. Ctrl or alt does nothing, though Guard has been
// asked by then.
void PackageProgramPanel::PlayPressed(bool left_button, bool shift, bool ctrl, bool alt,
                                      bool ahead_of_waiting) {
  const int ch = PanelChannel();
  if (!Guard(ch)) return;
  if (!shift && !ctrl && !alt) {
    Play(ch, ahead_of_waiting);
    view_.SetTransportPicture(PanelTransport::kPlay, panel_picture::kPlayPressed);
    Log(ch, QStringLiteral("MP operator pushed play"));
  } else if (shift && !ctrl && !alt && left_button) {
    ShiftPlay(ch);
    view_.SetTransportPicture(PanelTransport::kPlay, panel_picture::kPlayPressed);
    Log(ch, QStringLiteral("MP operator pushed vari play"));
  } else if (shift && !ctrl && !alt) {
    SpeedMenu(ch);
  }
}

void PackageProgramPanel::Play(int ch, bool ahead_of_waiting) {
  const QByteArray play = CommandBytes({0x20, 0x01});
  const QByteArray preroll = CommandBytes({0x20, 0x60});
  // Only this first play can go to the head of the queue; preroll and the second play line up
  // behind what is waiting. Drop passes false so that the play comes after its load.
  Send(ch, play, ahead_of_waiting);
  Send(ch, preroll);
  Send(ch, play);
  // Sent only when the status shows the channel not recording, its Status3Bit0 set and its status
  // clear.
  if (PlayCueReady(ch)) Send(ch, CommandBytes({0xC0, 0x02}));
  Mirror(ch, preroll);
  Mirror(ch, play);
  const int p = Partner(ch);
  // Whether the partner is ready is read from the partner's own status, as it can differ from the
  // channel's; the command itself still goes through Mirror with the panel's channel.
  if (p > 0 && PlayCueReady(p)) Mirror(ch, CommandBytes({0xC0, 0x02}));
}

void PackageProgramPanel::ShiftPlay(int ch) {
  // Built anew for each send, from the stored speed and the status of that moment. The mirror gets
  // the speed bytes worked out for `ch` as well.
  auto var_play = [this, ch] {
    const int speed = s_.tables.ShiftPlaySpeed[static_cast<std::size_t>(ch)];
    return CommandBytes({0x22, 0x12}) +
           serverlink::SpeedPercentToSpeedBytes(speed, ch, s_.link.Status());
  };
  // Goes to the head of the queue in any case, while Play leaves that to its caller.
  Send(ch, var_play(), true);
  Send(ch, CommandBytes({0x20, 0x60}));
  Send(ch, var_play());
  if (Partner(ch) > 0) {
    Mirror(ch, CommandBytes({0x20, 0x60}));
    Mirror(ch, var_play());
  }
}

void PackageProgramPanel::SpeedMenu(int ch) {
  const int checked =
      station::SpeedMenuCheckedItem(s_.tables.ShiftPlaySpeed[static_cast<std::size_t>(ch)]);
  std::weak_ptr<bool> alive = alive_;
  station::ProgramTables* tables = &s_.tables;
  // Choosing an entry only stores the speed in the tables; nothing is sent until the next shift
  // play reads it. `ch` is captured so that the choice belongs to the channel the menu was opened
  // for, even if the panel has moved on.
  view_.PopUpSpeedMenu(checked, [alive, tables, ch](int item) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    station::ChooseShiftPlaySpeed(*tables, ch, item);
  });
}

void PackageProgramPanel::EndDoubleClicked() {
  const int ch = PanelChannel();
  // The only permission check on this path: Chase does none of its own and relies on it.
  if (!Guard(ch)) return;
  Chase(ch);
  Press(PanelTransport::kEnd, panel_picture::kEndPressed, true);
  Log(ch, QStringLiteral("MP operator pushed chase"));
}

// Cues the loaded clip shortly before its end and lets it play out from there. With an end of
// 00:01:00;00 and a cue-back of 00:00:10;00 the cue point is 00:00:50;00.
void PackageProgramPanel::Chase(int ch) {
  const bool pal = s_.settings.IsPal;
  const QString back = CueBack(s_.settings);
  const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
  // A clip no longer than the cue-back is left alone, since the point would lie at or before its
  // start: a 10 second clip with a 10 second cue-back sends nothing.
  if (foundation::TimecodeToFrameCount(pal, back) >=
      foundation::TimecodeToFrameCount(pal, clip.Duration)) {
    return;
  }
  if (s_.settings.CueBackTod) {
    // The server's answer carries the time; the reply side cues and plays both channels.
    Send(ch, CommandBytes({0xC0, 0xA4}), false, 1);
    return;
  }
  const QString point = foundation::AddSubtractTimecode(pal, clip.EndTc, back, QStringLiteral("-"));
  const QByteArray cue = CommandBytes({0x24, 0x31}) + TimecodeBcd(point);
  Send(ch, cue);
  Mirror(ch, cue);
  // Preroll and play are not sent here but by Tick when this timer is due, to the channel that is
  // current then.
  timers_[kChase].Start(Now());
}

// Turning the light on only changes the picture; the poll is started by the click. Turning it off
// also ends the poll, which has no other stop.
void PackageProgramPanel::SetPlayReverse(bool lit) {
  if (lit) {
    view_.SetTransportPicture(PanelTransport::kPlayReverse, panel_picture::kPlayReversePressed);
    return;
  }
  view_.SetTransportPicture(PanelTransport::kPlayReverse, panel_picture::kPlayReverse);
  timers_[kPlayReverse].Stop();
}

// --- Channel choice ----------------------------------------------------------------------------

void PackageProgramPanel::ChooseChannel(int index) {
  const int n = s_.engine.CurrentList();
  // The index is the channel number itself and 0 means none; anything outside 0..32 is stored as 0
  // too.
  const int ch = index >= 0 && index <= 32 ? index : 0;
  s_.bindings.PackageProgramChannel[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(ch);
  // The channel's next report of its loaded ID counts as new.
  if (foundation::ValidServerChannel(ch)) s_.link.Link(ch).LastInfoRequestId.clear();
  view_.SetKeyLamp(KeyLocked(ch) ? kKeyLampLocked : kKeyLampFree);
  if (foundation::ValidServerChannel(ch)) {
    Send(ch, CommandBytes({0xC0, 0x50}));
    Mirror(ch, CommandBytes({0xC0, 0x50}), false);
  }
  if (s_.joins.clear_knob_target_window) s_.joins.clear_knob_target_window();
  // While the program is starting the knob is left as it is. A `starting` join that is not set
  // counts as not starting.
  if (!(s_.joins.starting && s_.joins.starting())) {
    if (ch < 1) {
      if (s_.joins.show_knob_idle_banner) s_.joins.show_knob_idle_banner();
    } else if (s_.joins.select_knob_device) {
      s_.joins.select_knob_device(1, ch);
    }
  }
  view_.FocusListGrid();
}

// Gives -1 when no channel is chosen (index below 1). Otherwise a text of blanks counts as an
// empty stack.
std::int32_t PackageProgramPanel::StackedIdColour(const QString& text, int combo_index) {
  if (combo_index < 1) return -1;
  return text.trimmed().isEmpty() ? kStackEmpty : kStackHeld;
}

// --- Cue box and steppers ----------------------------------------------------------------------

void PackageProgramPanel::CueBoxDoubleClicked() {
  // The cue text is held in three places, the tables, the engine and the view. All three are set
  // here, so that the next key or step begins from the same zero.
  s_.tables.TimecodeEntryText = kZero;
  caret_ = 0;
  s_.engine.SetCueBoxText(kZero);
  view_.SetCueBox(kZero, caret_);
}

// Keeps the text the box had when it took the focus; CueBoxKey hands it to the entry routine along
// with the current text.
void PackageProgramPanel::CueBoxFocused(const QString& text) { s_.tables.TimecodeEntryText = text; }

void PackageProgramPanel::CueBoxKey(int key, int caret, int selection_length) {
  if (key == kDeleteKey) return;
  // Stored before the call so that the entry routine works from the control's present caret.
  // StepNow uses the stored caret again when it rewrites the box.
  caret_ = caret;
  const QString text =
      foundation::TimecodeEntryKey(s_.settings.IsPal, view_.CueBoxText(), key, caret_,
                                   selection_length, s_.tables.TimecodeEntryText);
  s_.engine.SetCueBoxText(text);
  view_.SetCueBox(text, caret_);
}

void PackageProgramPanel::Step(int field, bool up) {
  // `field` indexes kSteps: 0 hours, 1 minutes, 2 seconds, 3 frames.
  if (field < 0 || field > 3) return;
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  const int n = s_.engine.CurrentList();
  std::weak_ptr<bool> alive = alive_;
  // The step itself waits for the answer, which may come after the panel is gone, so the callback
  // tests alive_ before it calls a method.
  s_.engine.ConfirmOnAirChange(n, [this, alive, field, up](bool yes) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still || !yes) return;
    StepNow(field, up);
  });
}

void PackageProgramPanel::StepNow(int field, bool up) {
  // Comes first, before the channel is looked at, so the list goes off line even when no channel
  // is chosen and the box keeps its text.
  s_.engine.TakeListOffLine(s_.engine.CurrentList());
  const int ch = PanelChannel();
  if (ch < 1) return;
  // Wraps at midnight: an hour up from 23:30:00;00 gives 00:30:00;00.
  const QString t = foundation::AddSubtractTimecodeWrap(
      s_.settings.IsPal, view_.CueBoxText(),
      QString::fromLatin1(kSteps[static_cast<std::size_t>(field)]),
      up ? QStringLiteral("+") : QStringLiteral("-"), true);
  s_.tables.TimecodeEntryText = t;
  s_.engine.SetCueBoxText(t);
  view_.SetCueBox(t, caret_);
  // From here on only the command is held back. On a recording, locked or off-line channel the box
  // still shows the new time.
  if (!foundation::ValidServerChannel(ch) || s_.link.Status()[ch].Recording != 0) return;
  // Guard is not used because Step has already asked for the privilege, and asking again would
  // double the check.
  if (KeyLocked(ch) || !Online(ch)) return;
  const QByteArray go = CommandBytes({0xC4, 0x86}) + TimecodeBcd(t);
  Send(ch, go);
  Mirror(ch, go);
}

// --- Title-bar boxes ---------------------------------------------------------------------------

void PackageProgramPanel::AutoUpdateClicked(bool checked) {
  s_.engine.SetAutoUpdate(checked);
  // Ticking the box saves at once, provided a bank file has been named; unticking saves nothing.
  if (checked && !s_.engine.bank_file_path().trimmed().isEmpty()) s_.engine.SaveBanks();
  view_.FocusBankGrid();
}

void PackageProgramPanel::MixModeClicked(bool checked) {
  s_.engine.state().MixMode = checked ? -1 : 0;
}

// --- Mark buttons and the program-server choice -----------------------------------------------

void PackageProgramPanel::MarkButton(int index) {
  if (index < 0 || index > 12) return;
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  // The engine gets the text now in the box before it builds the item, so the two cannot differ at
  // that moment.
  s_.engine.SetCueBoxText(view_.CueBoxText());
  s_.engine.AddItemFromMarks(index);
  // These two buttons also move the focus to the replay clips; the others leave it where it is.
  if (index == 11 || index == 12) {
    s_.engine.PaintPackageFocus(4);
    view_.FocusReplayClips();
  }
}

void PackageProgramPanel::StartMarkRelease() { timers_[kMarkRelease].Start(Now()); }

void PackageProgramPanel::ChooseList(int list) {
  // Any value but 1 selects list 2, so the binding never holds 0 or a number past the lists.
  s_.bindings.PackageProgramList = static_cast<std::int16_t>(list == 1 ? 1 : 2);
  s_.engine.RefreshPackageBuilder();
}

// --- Drops -------------------------------------------------------------------------------------

void PackageProgramPanel::Drop(int index, bool on_play) {
  if (!on_play) {
    DropOnProgramPanel(index);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // The play is handed over as a continuation because the drop may first have to wait for the
  // on-air question.
  DropOnProgramPanel(index, [this, alive] {
    const std::shared_ptr<bool> still = alive.lock();
    // Behind the load: at the head of the queue the play would start the clip loaded before.
    if (still && *still) PlayPressed(true, false, false, false, false);
  });
}

void PackageProgramPanel::DropOnProgramPanel(int index, std::function<void()> then) {
  // Also runs for an index outside 1..8 and after a No, so `then` must not take it for granted
  // that a load was sent.
  auto finish = [then] {
    if (then) then();
  };
  if (index < 1 || index > 8) return finish();
  std::weak_ptr<bool> alive = alive_;
  s_.engine.ConfirmOnAirChange(s_.engine.CurrentList(), [this, alive, finish](bool yes) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    if (yes) {
      // The channel is looked up after the answer, because it may have changed while the question
      // was open. DropNow still needs the drag's source_row, which is why that is reset only
      // afterwards.
      DropNow(PanelChannel());
    } else {
      view_.FocusWindow();
    }
    // The grid that starts the next drag says where it starts.
    s_.engine.drag().source_row = -1;
    finish();
  });
}

void PackageProgramPanel::DropNow(int ch) {
  s_.engine.TakeListOffLine(s_.engine.CurrentList());
  const int p = Partner(ch);
  // The clip comes from the shared catalogue views, where the drag left it.
  const mediadb::DraggedClip& clip = s_.views.dragged_clip();
  const bool sync = s_.settings.ClipSyncEnabled;
  const bool conjoined = foundation::ConjoinedPartnerClip(s_.settings, p, clip.Id);
  const QString id = serverlink::PadClipId(clip.ShortId);
  // A refused drop leaves the focus where it was.
  if (!foundation::ValidServerChannel(ch) || KeyLocked(ch) || !Online(ch)) return;
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  // A drag with a source row may bring its own in and out points, which DelayedCue applies when
  // its timer is due. Without one the old marks are set to zero, as they belong to the clip
  // before.
  if (s_.engine.drag().source_row != -1) {
    timers_[kDelayedCue].Start(Now());
  } else {
    ClearMarks();
  }
  auto& pending = s_.loads.pending_load_id;
  const QByteArray load = CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(id);
  bool loaded = true;
  // A conjoined clip goes to the partner instead of the panel's channel. The pending ID is noted
  // before each load is sent, on the channel that receives it.
  if (!conjoined) {
    pending[static_cast<std::size_t>(ch)] = id;
    Send(ch, load, false, kLoadTag);
  } else if (!KeyLocked(p) && Online(p)) {
    pending[static_cast<std::size_t>(p)] = id;
    Send(p, load, false, kLoadTag);
  } else {
    // The conjoined half belongs on the partner; a partner that cannot take it gets nothing.
    loaded = false;
  }
  if (!sync) {
    // The partner mirrors the clip (when it is unlocked and on line, as the mirror decides).
    if (p > 0) pending[static_cast<std::size_t>(p)] = id;
    Mirror(ch, load, false, kLoadTag);
  } else if (p > 0 && !KeyLocked(p) && loaded) {
    // With clip sync the other channel of the pair is asked for the same clip. For channel 1 with
    // partner 2, a plain clip loads on 1 and 2 is asked; a conjoined one loads on 2 and 1 is
    // asked.
    const int asked = conjoined ? ch : p;
    const int holder = conjoined ? p : ch;
    // Copied before the command is built, since the command reads the ID back from the asked
    // channel's entry.
    pending[static_cast<std::size_t>(asked)] = pending[static_cast<std::size_t>(holder)];
    Send(asked,
         CommandBytes({0xC9, 0xC3}) + platform::ToAnsi(pending[static_cast<std::size_t>(asked)]) +
             CommandBytes({0x0B}),
         false, kLoadTag);
  }
  view_.FocusWindow();
}

void PackageProgramPanel::ClearMarks() {
  PanelMarks& marks = s_.engine.marks();
  // Marks are kept per list, indexed 1 or 2, so the other list's marks stay untouched.
  const auto k = static_cast<std::size_t>(s_.engine.CurrentList());
  marks.InTaken[k] = 0;
  marks.InText[k] = kZero;
  marks.OutTaken[k] = 0;
  marks.OutText[k] = kZero;
  // The engine's mark captions follow the list's marks at a refresh.
  s_.engine.RefreshPackageBuilder();
}

void PackageProgramPanel::ShowEngineMarks(const QString& in_text, const QString& out_text) {
  // The captions change but the list's stored marks stay until the cue has gone.
  PackageMarkLabels labels = s_.engine.mark_labels();
  // The labels were fetched whole and only these four fields change, so the rest goes back as it
  // was.
  labels.in_text = in_text;
  labels.out_text = out_text;
  labels.in_colour = kMarkTaken;
  labels.out_colour = kMarkTaken;
  s_.engine.SetMarkLabels(labels);
}

void PackageProgramPanel::DelayedCue() {
  const int ch = PanelChannel();
  // The drag brought no in point, so there is nothing to cue and the marks stay as they are.
  if (s_.engine.drag().in_text.trimmed().isEmpty()) return;
  // Copies are taken because the drag's texts are cleared further down.
  const QString in = s_.engine.drag().in_text;
  const QString out = s_.engine.drag().out_text;
  ShowEngineMarks(in, out);
  view_.SetMarkLabels(in, out, kMarkTaken);
  // A recording channel is not cued, but its captions and marks are still set.
  if (foundation::ValidServerChannel(ch) && s_.link.Status()[ch].Recording == 0) {
    const QByteArray cue = CommandBytes({0x24, 0x31}) + TimecodeBcd(in);
    Send(ch, cue);
    Mirror(ch, cue);
  }
  // Cleared after use, so a later run of the timer finds a blank text and returns instead of
  // cueing the same point again.
  s_.engine.drag().in_text.clear();
  s_.engine.drag().out_text.clear();
  PanelMarks& marks = s_.engine.marks();
  const auto k = static_cast<std::size_t>(s_.engine.CurrentList());
  marks.InTaken[k] = -1;
  marks.OutTaken[k] = -1;
}

PackageDrag& PackageProgramPanel::drag() { return s_.engine.drag(); }

void PackageProgramPanel::StartDragIcon() { timers_[kDrag].Start(Now()); }

void PackageProgramPanel::StopDragIcon() {
  // The animation ends on the rest picture. The frame counter in the views is not reset, so the
  // next drag goes on from the frame where this one stopped.
  timers_[kDrag].Stop();
  view_.SetDragPicture(panel_picture::kDragRest);
}

// --- Timers ------------------------------------------------------------------------------------

std::int64_t PackageProgramPanel::NextDueMs() const { return foundation::NextDueOf(timers_); }

void PackageProgramPanel::Tick() {
  // Most timers stop themselves in their case and so act once for each start. kPlayReverse and
  // kDrag do not, and repeat until SetPlayReverse(false) and StopDragIcon end them.
  foundation::TickDueTimers(timers_, Now(), [this](int timer) {
    const int ch = PanelChannel();
    switch (timer) {
      case kContinue:
        // All four are put back whichever was pressed, since they share the one timer.
        view_.SetTransportPicture(PanelTransport::kStart, panel_picture::kStart);
        view_.SetTransportPicture(PanelTransport::kEnd, panel_picture::kEnd);
        view_.SetTransportPicture(PanelTransport::kFrameBack, panel_picture::kFrameBack);
        view_.SetTransportPicture(PanelTransport::kFrameForward, panel_picture::kFrameForward);
        timers_[kContinue].Stop();
        break;
      case kChase:
        // The second half of Chase: the cue went out when the timer was started, and now preroll
        // and then play follow on both sides.
        Send(ch, CommandBytes({0x20, 0x60}));
        Send(ch, CommandBytes({0x20, 0x01}));
        Mirror(ch, CommandBytes({0x20, 0x60}));
        Mirror(ch, CommandBytes({0x20, 0x01}));
        timers_[kChase].Stop();
        break;
      case kPlayReverse:
        // Polls until the speed answer shows the channel no longer plays in reverse.
        Send(ch, CommandBytes({0x60, 0x2E}));
        Mirror(ch, CommandBytes({0x60, 0x2E}));
        break;
      case kMarkRelease:
        view_.ReleaseMarkButtons();
        timers_[kMarkRelease].Stop();
        break;
      case kDelayedCue:
        timers_[kDelayedCue].Stop();
        DelayedCue();
        break;
      case kDrag: {
        std::int16_t& frame = s_.views.drag_icon_frame;
        // Runs through 1..8 and then starts over, so 8 is followed by 1; a counter still at 0 also
        // moves to 1.
        frame = static_cast<std::int16_t>(frame >= 8 ? 1 : frame + 1);
        view_.SetDragPicture(frame);
        break;
      }
      default:
        break;
    }
  });
}

}  // namespace playout
