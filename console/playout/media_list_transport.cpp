// The panels' channel choice, transport, drops and drags: what each press sends to the panel's
// channel and, mirrored, to its protect partner, the pictures it shows, how it hands the channel
// to the jog knob and the log line it writes.

#include "console/devices/knob_state.h"
#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/playout/media_list_player.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/transport_commands.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace playout {

namespace {

using serverlink::CommandBytes;

// A setting left blank or holding only spaces counts as ten seconds, so Chase has a length to
// compare and subtract even before anyone fills it in.
QString CueBackTime(const foundation::SettingsStore& settings) {
  const QString t = settings.CueBackTime.trimmed();
  return t.isEmpty() ? QStringLiteral("00:00:10;00") : t;
}

}  // namespace

// --- Sending -----------------------------------------------------------------------------------

void MediaListPlayer::SendCue(int channel, const QString& timecode) {
  // Cues this one channel. Nothing goes to the protect partner from here, so a caller that wants
  // both in step mirrors the cue itself, as Chase does.
  transport_.Send(channel, serverlink::transport::CueTo(timecode));
}

// Off air, go runs before this returns; on air, the box's answer picks go or otherwise, possibly
// long after the return. Work that depends on the outcome therefore belongs inside the two
// callbacks, not after the call.
void MediaListPlayer::AskOnAir(int channel, const QString& question, std::function<void()> go,
                               std::function<void()> otherwise) {
  if (!s_.joins.OnAir(channel)) {
    go();
    return;
  }
  station::MessageSpec box;
  box.title = media_list_text::kOnAirTitle;
  box.text = QStringLiteral("Server ") + transport_.Label(channel) + question;
  box.icon = station::BoxIcon::kWarning;
  box.buttons = station::BoxButtons::kYesNo;
  // No is preselected, so accepting the box without choosing leaves the on-air channel as it is.
  box.default_answer = station::BoxAnswer::kNo;
  // The box can outlast the player, and the callbacks passed in hold its this pointer. The weak
  // token lets the answer find out whether the player still exists without keeping it alive.
  std::weak_ptr<bool> alive = alive_;
  s_.dialogs.ShowMessage(box, [alive, go = std::move(go),
                               otherwise = std::move(otherwise)](station::BoxAnswer answer) {
    const std::shared_ptr<bool> still = alive.lock();
    if (!still || !*still) return;
    if (answer == station::BoxAnswer::kYes) {
      go();
    } else if (otherwise) {
      // A caller may leave this callback out: the double click on Stop does, and its No then
      // changes nothing.
      otherwise();
    }
  });
}

// --- Pictures and the knob ---------------------------------------------------------------------

void MediaListPlayer::SetPicture(int panel, PanelButton button, int number) {
  // Changes the look alone; no command is sent. The panel number is used as an index unchecked, so
  // callers range-check it first.
  look_.panels[static_cast<size_t>(panel)].pictures[static_cast<size_t>(button)] = number;
  Repaint(panel);
}

// One timer per panel serves the momentary pictures. If End is pressed halfway through Start's
// interval, both come back together and End's pressed picture shows for half as long.
void MediaListPlayer::StartRestore(int panel) {
  // A running restore keeps its due time.
  foundation::ClockTimer& t = panel_timers_[static_cast<size_t>(panel)][kContButTimer];
  if (!t.Enabled()) t.Start(s_.clock.MonotonicMs());
}

// Puts back Start, End and both frame steps together, whichever was pressed, because the shared
// timer does not record that. Play, pause, play reverse and stop are left as they stand.
void MediaListPlayer::RestoreTick(int panel) {
  // Stopped here so that the tick runs once and the next press finds the timer idle; StartRestore
  // leaves a running one alone.
  panel_timers_[static_cast<size_t>(panel)][kContButTimer].Stop();
  auto& pic = look_.panels[static_cast<size_t>(panel)].pictures;
  pic[static_cast<size_t>(PanelButton::kStart)] = picture::kStart;
  pic[static_cast<size_t>(PanelButton::kEnd)] = picture::kEnd;
  pic[static_cast<size_t>(PanelButton::kFrRev)] = picture::kFrameBack;
  pic[static_cast<size_t>(PanelButton::kFrFw)] = picture::kFrameForward;
  Repaint(panel);
}

// The flag is the station's focus setting for the kind of action: cue, play or drop. With it off,
// the knob state stays wholly untouched.
void MediaListPlayer::HandOver(int channel, bool enabled) {
  if (!enabled) return;
  s_.knob.WindowNumber = 0;
  // Channel 0, a panel without a channel, is not handed over, and neither is the channel the knob
  // already has. Repeated presses on one channel thus select the device once, though WindowNumber
  // has been cleared by then each time.
  if (channel < 1 || channel == KnobServerChannel()) return;
  // Kind and number are stored before the selection is announced, so the state already names the
  // new channel while SelectKnobDevice runs.
  s_.knob.DeviceKind = devices::kKnobServerChannel;
  s_.knob.Device = static_cast<std::int16_t>(channel);
  s_.joins.SelectKnobDevice(devices::kKnobServerChannel, channel);
}

void MediaListPlayer::HandOverCue(int channel) { HandOver(channel, s_.tables.FocusCueEnabled); }

void MediaListPlayer::HandOverPlay(int channel) { HandOver(channel, s_.tables.FocusPlayEnabled); }

// --- Channel choice ----------------------------------------------------------------------------

void MediaListPlayer::ChooseChannel(int panel, int index) {
  // Index 0 is a real choice, the panel without a channel, and 1 to 32 are the channels; 33 or -1
  // is ignored before anything is stored.
  if (panel < 1 || panel > kPanelCount || index < 0 || index > 32) return;
  PanelLook& p = look_.panels[static_cast<size_t>(panel)];
  s_.bindings.MediaListPanelChannel[static_cast<size_t>(panel)] = static_cast<std::int16_t>(index);
  p.combo = index;
  const int c = index;
  p.top_label = transport_.Label(c);
  p.key_lamp = transport_.guard().KeyLocked(c) ? colour::kRed : colour::kDarkGrey;
  // The new channel's clip details are requested on every choice, even when the same channel is
  // picked again.
  transport_.RequestClipInfo(c);
  // Bank 0: a stepper already there runs no change.
  if (p.bank != 0) ApplyBank(panel, 0, true);
  // Index 0 has no colour of its own: the check sends it to black instead of reading the settings
  // at slot 0.
  p.inner_frame =
      ValidChannel(c)
          ? static_cast<std::int32_t>(
                s_.settings.ServerChannelSettings[static_cast<size_t>(c)].BackgroundColor)
          : colour::kBlack;
  ShowPanelShortcutLegend();
  // Unlike HandOver, this does not compare with the knob's present channel, so choosing the same
  // channel again selects it again. While the start timer still runs no selection is made here,
  // which keeps the opening of the window from selecting devices through this path.
  if (s_.tables.FocusCueEnabled) {
    s_.knob.WindowNumber = 0;
    if (!timers_[kStartTimer].Enabled() && c > 0) {
      s_.joins.SelectKnobDevice(devices::kKnobServerChannel, c);
    }
  }
  Log(c, QStringLiteral("Switch server device in codec window") + LogNumber(panel));
  // Gives the keyboard back to grid 1 or 2 if one of them had it; with any other value the focus
  // is left where it is.
  if (focused_grid_ == 1 || focused_grid_ == 2) view_.FocusGrid(focused_grid_);
  // The legend refresh above takes no panel number, so it may have changed more than this panel;
  // all of them are repainted.
  for (int n = 1; n <= kPanelCount; ++n) Repaint(n);
}

// --- Transport ---------------------------------------------------------------------------------

void MediaListPlayer::ClickButton(int panel, PanelButton button) {
  // Play is refused here because it needs the mouse button and shift state, which PressPlay takes.
  if (panel < 1 || panel > kPanelCount || button == PanelButton::kPlay) return;
  const int c = Channel(panel);
  // Asked before any command, picture, knob change or log line, so a refused press leaves no trace
  // of those.
  if (!transport_.Allows(c)) return;
  // The frame steps use this: one click on frame back puts C1 02 01 twice on the panel's channel
  // and then offers the same pair to the partner.
  auto twice = [&](const QByteArray& command) {
    transport_.Send(c, command);
    transport_.Send(c, command);
    transport_.Mirror(c, command);
    transport_.Mirror(c, command);
  };
  auto once = [&](const QByteArray& command) {
    transport_.Send(c, command);
    transport_.Mirror(c, command);
  };
  switch (button) {
    case PanelButton::kStart:
      once(CommandBytes({0x20, 0x31}));
      SetPicture(panel, button, picture::kStartPressed);
      StartRestore(panel);
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed start"));
      return;
    case PanelButton::kFrRev:
      twice(CommandBytes({0xC1, 0x02, 0x01}));
      SetPicture(panel, button, picture::kFrameBackPressed);
      StartRestore(panel);
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed frame back"));
      return;
    case PanelButton::kPlRev: {
      once(CommandBytes({0x21, 0x22, 0x40}));
      SetPicture(panel, button, picture::kPlayReversePressed);
      foundation::ClockTimer& plrev = panel_timers_[static_cast<size_t>(panel)][kPlRevTimer];
      // A second press while the polling runs must not shift its next tick. PlayReverseTick does
      // not stop this timer, so it repeats until play reverse is switched off.
      if (!plrev.Enabled()) plrev.Start(s_.clock.MonotonicMs());
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed play reverse"));
      return;
    }
    case PanelButton::kPause:
      once(CommandBytes({0x21, 0x13, 0x00}));
      SetPicture(panel, button, picture::kPausePressed);
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed pause"));
      return;
    case PanelButton::kFrFw:
      twice(CommandBytes({0xC1, 0x01, 0x01}));
      SetPicture(panel, button, picture::kFrameForwardPressed);
      StartRestore(panel);
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed frame forward"));
      return;
    case PanelButton::kEnd:
      // The cue command is followed by the panel's end time as four BCD bytes, frames first:
      // 01:00:20;00 goes out as 00 20 00 01.
      once(CommandBytes({0x24, 0x31}) +
           foundation::TimecodeToBcd(look_.panels[static_cast<size_t>(panel)].eom, false));
      SetPicture(panel, button, picture::kEndPressed);
      StartRestore(panel);
      HandOverCue(c);
      Log(c, QStringLiteral("operator pushed end"));
      return;
    case PanelButton::kStop: {
      const serverlink::ChannelStatusRecord& status = s_.link.Status()[c];
      // Status flags use -1 for set. A playing channel gets 20 00 on the first press; once its
      // status reports Stopped, the next press sends 20 0F and ejects. A recording channel gets
      // the eject at once.
      const bool eject = status.Recording == -1 || status.Stopped == -1;
      once(eject ? CommandBytes({0x20, 0x0F}) : CommandBytes({0x20, 0x00}));
      Log(c,
          eject ? QStringLiteral("operator pushed eject") : QStringLiteral("operator pushed stop"));
      HandOverCue(c);
      SetPicture(panel, button, picture::kStopPressed);
      return;
    }
    default:
      return;
  }
}

// End starts a chase, and Stop ejects after the on-air question; double clicks on the other
// buttons do nothing here.
void MediaListPlayer::DoubleClickButton(int panel, PanelButton button) {
  if (panel < 1 || panel > kPanelCount) return;
  if (button == PanelButton::kEnd) {
    Chase(panel);
    return;
  }
  if (button != PanelButton::kStop) return;
  const int c = Channel(panel);
  if (!transport_.Allows(c)) return;
  // The channel is captured as a value, so a late Yes ejects the channel the question named, even
  // if the panel has been switched to another one meanwhile.
  AskOnAir(c, media_list_text::kCueNext, [this, panel, c] { Eject(panel, c, true); });
}

void MediaListPlayer::Eject(int panel, int channel, bool from_button) {
  // The double click ejects the partner whatever it holds; the key only a partner on the clip.
  transport_.SendEject(channel, !from_button);
  // The button path shows a picture but writes no log line; the key path does the reverse.
  if (from_button) {
    SetPicture(panel, PanelButton::kStop, picture::kEjectPressed);
    StartRestore(panel);
  } else {
    Log(channel, QStringLiteral("eject shorcut key pressed"));
  }
}

// The pressed picture stays, since no restore is started for it. ahead_of_waiting tells the
// transport whether this play may overtake commands that are still queued.
void MediaListPlayer::Play(int panel, int channel, const QString& log_text, bool ahead_of_waiting) {
  transport_.SendPlay(channel, serverlink::ChannelTransport::ResumesWhilePlaying, ahead_of_waiting);
  SetPicture(panel, PanelButton::kPlay, picture::kPlayPressed);
  HandOverPlay(channel);
  Log(channel, log_text);
}

void MediaListPlayer::VariablePlay(int panel, int channel, bool from_button) {
  // The speed table is indexed by channel, so an invalid number must not reach it.
  if (ValidChannel(channel)) {
    transport_.SendVarPlay(channel, s_.tables.ShiftPlaySpeed[static_cast<size_t>(channel)]);
  }
  // A caller other than the button gets the command alone: no picture, no knob change and no log
  // line.
  if (!from_button) return;
  SetPicture(panel, PanelButton::kPlay, picture::kPlayPressed);
  HandOverPlay(channel);
  Log(channel, QStringLiteral("operator pushed vari play"));
}

// Without shift, whichever mouse button was used plays. With shift 1, button 1 plays at the
// channel's stored speed and button 2 opens the speed menu. Other combinations, such as button 4
// with shift 1 or a shift of 2, do nothing.
void MediaListPlayer::PressPlay(int panel, int button, int shift, bool ahead_of_waiting) {
  if (panel < 1 || panel > kPanelCount) return;
  const int c = Channel(panel);
  if (!transport_.Allows(c)) return;
  if (shift == 0) {
    Play(panel, c, QStringLiteral("operator pushed play"), ahead_of_waiting);
  } else if (shift == 1 && button == 1) {
    VariablePlay(panel, c, true);
  } else if (shift == 1 && button == 2) {
    // ChooseSpeed later receives just the menu item, so the channel is remembered now; the panel
    // may show another one by the time an item is picked.
    speed_menu_channel_ = c;
    view_.ShowSpeedMenu(
        station::SpeedMenuCheckedItem(s_.tables.ShiftPlaySpeed[static_cast<size_t>(c)]));
  }
}

// Stores the speed for the channel whose menu was opened last. It is used when VariablePlay next
// reads the table.
void MediaListPlayer::ChooseSpeed(int item) {
  station::ChooseShiftPlaySpeed(s_.tables, speed_menu_channel_, item);
}

// Cues to a set time before the clip's end and plays from there. With an end of 01:00:30;00 and
// ten seconds of cue-back, the point is 01:00:20;00, sent as 24 31 00 20 00 01.
void MediaListPlayer::Chase(int panel) {
  const int c = Channel(panel);
  if (!transport_.Allows(c)) return;
  const bool pal = IsPal();
  const QString cue_back = CueBackTime(s_.settings);
  const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(c);
  // Both lengths are counted in frames under the same standard, or the comparison would mean
  // nothing. The test is strict: a clip exactly as long as the cue-back time is not cued.
  if (foundation::TimecodeToFrameCount(pal, cue_back) <
      foundation::TimecodeToFrameCount(pal, clip.Duration)) {
    // The time-of-day way sends one request, tagged 1, and starts no chase timer, because
    // ChaseTick would otherwise play the channels a second time.
    if (s_.settings.CueBackTod) {
      // The server answers with its time; the reply side cues and plays both channels.
      transport_.Send(c, CommandBytes({0xC0, 0xA4}), 1);
    } else {
      const QString point =
          foundation::AddSubtractTimecode(pal, clip.EndTc, cue_back, QStringLiteral("-"));
      // Both channels get the identical point, and the play waits for the timer so that the cue
      // goes out first. The timer is started without asking whether it runs, so a repeated chase
      // counts from its own cue.
      SendCue(c, point);
      transport_.Mirror(c, CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(point, false));
      panel_timers_[static_cast<size_t>(panel)][kChaseTimer].Start(s_.clock.MonotonicMs());
    }
  }
  // Reached for a clip that is too short as well: the press is still shown, handed to the knob and
  // logged though no command was sent.
  SetPicture(panel, PanelButton::kEnd, picture::kEndPressed);
  StartRestore(panel);
  HandOverCue(c);
  Log(c, QStringLiteral("operator pushed chase"));
}

// The delayed second half of a chase. The timer is stopped first because one cue must be followed
// by one play.
void MediaListPlayer::ChaseTick(int panel) {
  panel_timers_[static_cast<size_t>(panel)][kChaseTimer].Stop();
  const int c = Channel(panel);
  transport_.Send(c, CommandBytes({0x20, 0x60}));
  transport_.Send(c, CommandBytes({0x20, 0x01}));
  transport_.Mirror(c, CommandBytes({0x20, 0x60}));
  transport_.Mirror(c, CommandBytes({0x20, 0x01}));
}

// Runs repeatedly while play reverse is lit. The channel is looked up on every tick, so the
// polling follows the panel when it is switched to another channel.
void MediaListPlayer::PlayReverseTick(int panel) {
  const int c = Channel(panel);
  transport_.Send(c, CommandBytes({0x60, 0x2E}));
  transport_.Mirror(c, CommandBytes({0x60, 0x2E}));
}

void MediaListPlayer::ClickGpi(int input, bool checked) {
  if (input < 1 || input > kGpiBoxCount) return;
  bool& shown = look_.gpi_checked[static_cast<size_t>(input)];
  // A simulated input changes what the rundowns and channels do: the operator must hold the
  // Operator level, and a refused click takes its tick back.
  if (!transport_.guard().PrivilegeGranted()) {
    shown = !checked;
    view_.ShowWindow();
    return;
  }
  shown = checked;
  // The hook is optional: when none is set, the tick is shown and nothing else happens.
  if (s_.joins.set_gpi_input) s_.joins.set_gpi_input(input, checked);
}

// --- Drops and drags ---------------------------------------------------------------------------

void MediaListPlayer::Drop(int panel, bool on_play) {
  // The continuation runs after a load, after a No and when the load was skipped; it is dropped
  // only for a panel number out of range. PressPlay checks the channel again for itself, so a
  // locked channel does not start.
  LoadDraggedIdOnPanel(panel, [this, panel, on_play] {
    // A drop of the clip already loaded plays it from where it stands. The play takes its turn
    // behind the load: at the head of the queue it would start the clip loaded before.
    if (on_play) PressPlay(panel, 1, 0, false);
  });
}

// The line is logged against the channel LoadWithPartner reports, which need not be ch. A result
// of 0 names no channel, so nothing is logged.
void MediaListPlayer::LoadIdWithPartner(int ch, bool conjoined, const QString& id8,
                                        const QString& log_text) {
  const int target = transport_.LoadWithPartner(ch, conjoined, id8);
  if (target != 0 && !log_text.isEmpty()) Log(target, log_text);
}

void MediaListPlayer::LoadDraggedIdOnPanel(int panel, std::function<void()> then) {
  if (panel < 1 || panel > kPanelCount) return;
  const int ch = Channel(panel);
  const int p = transport_.Protect(ch);
  // A copy, not a reference: the on-air box may be answered after another drag has replaced the
  // shared clip.
  const mediadb::DraggedClip clip = s_.views.dragged_clip();
  const bool conjoined = foundation::ConjoinedPartnerClip(s_.settings, p, clip.Id);
  const QString loaded = ValidChannel(ch) ? platform::FromAnsi(s_.link.LoadedId(ch)) : QString();
  // The privilege is tested last because a refusal shows a message; a loaded clip, a key lock or
  // an off-line channel ends the drop silently before that.
  if (clip.ShortId == loaded || transport_.guard().KeyLocked(ch) ||
      !transport_.guard().Online(ch) || !transport_.guard().PrivilegeGranted()) {
    then();
    return;
  }
  const QString id8 = serverlink::PadClipId(clip.ShortId);
  // Channel, conjoined state and padded ID are fixed at the drop, so a late Yes loads what was
  // dropped. The empty log text keeps a drop out of the log.
  auto load = [this, ch, conjoined, id8] {
    LoadIdWithPartner(ch, conjoined, id8, {});
    HandOver(ch, s_.tables.FocusDdEnabled);
  };
  AskOnAir(
      ch, media_list_text::kCueNext,
      [this, load, then] {
        load();
        view_.FocusWindow();
        then();
      },
      [this, then] {
        view_.FocusWindow();
        then();
      });
}

bool MediaListPlayer::BeginPanelDrag(int panel) {
  const int ch = Channel(panel);
  if (!ValidChannel(ch)) return false;
  const QString loaded = platform::FromAnsi(s_.link.LoadedId(ch));
  // An ID made up of null characters is not an empty string, so the nulls are stripped before
  // deciding that there is nothing to drag.
  if (foundation::StripNulls(loaded).isEmpty()) return false;
  const serverlink::ClipInfoRecord& clip = s_.link.LoadedClipInfo(ch);
  // Filled by position: short ID, long ID, duration, description, start time. Reordering the
  // fields of DraggedClip would mix these up without a word, since they are texts.
  s_.views.dragged_clip() = {loaded, s_.link.LoadedLongId(ch), clip.Duration, clip.Description,
                             clip.StartTc};
  view_.SetDragPicture(1);
  timers_[kDragTimer].Start(s_.clock.MonotonicMs());
  return true;
}

void MediaListPlayer::DragTick() {
  std::int16_t& frame = s_.views.drag_icon_frame;
  // Steps through pictures 1 to 8 and wraps from 8 to 1. A counter still at 0 gives 1 on the first
  // tick.
  frame = static_cast<std::int16_t>(frame >= 8 ? 1 : frame + 1);
  view_.SetDragPicture(frame);
}

void MediaListPlayer::StackIdTextChanged(int channel) {
  for (int n = 1; n <= kPanelCount; ++n) {
    // Several panels can show the same channel, so the loop does not stop at the first match. The
    // range check matters for channel 0, which a panel without a channel would match.
    if (Channel(n) != channel || !ValidChannel(channel)) continue;
    SetStackedText(n, s_.loads.stack_id_text[static_cast<size_t>(channel)]);
    Repaint(n);
  }
}

}  // namespace playout
