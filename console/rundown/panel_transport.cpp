/*
 * Turns the operator's clicks on the panel buttons, gang controls and cue boxes of a rundown
 * window into commands for the panel's channel and its protect partner. Most button handlers check
 * the panel index and Guard, send, light the button, pass on the knob and write the log. Timers
 * put some pictures out again; they act only when Service is called, and NextDueMs tells when that
 * is due. Cue times are stored by channel and bank, so an edit goes from the box to the bank and
 * back to the panels showing that channel. Load starts the bank timer and the listener, and Unload
 * ends both.
 */
#include "console/rundown/panel_transport.h"

#include <algorithm>

#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/rundown_window_logic.h"
#include "console/serverlink/transport_commands.h"
#include "platform/clock.h"

namespace rundown {
namespace {

namespace cmd = serverlink::transport;

// The length of a full timecode such as 01:00:00;00. A stored time of another length counts as not
// set and is shown as zero.
constexpr int kTimecodeLength = 11;
// A loop needs more than three seconds of clip.
constexpr std::int64_t kShortestLoopFrames = 90;
// The step spinners UpDownHH, UpDownMM, UpDownSS, UpDownFF.
const std::array<QString, 4> kTimeSteps = {
    QStringLiteral("01:00:00;00"), QStringLiteral("00:01:00;00"), QStringLiteral("00:00:01;00"),
    QStringLiteral("00:00:00;01")};

// An ID made up of nothing but NULs and blanks comes out empty, which LoopClicked takes as no clip
// loaded.
QString WithoutNuls(QString text) { return text.remove(QChar(u'\0')).trimmed(); }

}  // namespace

PanelTransport::PanelTransport(PanelTransportParts parts) : parts_(parts) {}

// The bank listener holds `this`, so it has to be removed before the object goes. Unload may
// already have run; a second run finds the listener at 0 and does nothing more.
PanelTransport::~PanelTransport() { Unload(); }

// Looked up anew on each call, so a panel given another channel uses it from the next action on.
int PanelTransport::Channel(int panel) const {
  return parts_.tables.Channel(parts_.playlist, panel);
}

void PanelTransport::Load() {
  bank_.Start(parts_.clock.MonotonicMs());
  // With the last IDs emptied, the first BankTick treats a clip that is already loaded as new and
  // applies the bank recall to it.
  bank_last_id_.fill(QString());
  // The test for 0 keeps a second Load from adding a second listener.
  if (parts_.fast_cue.link != nullptr && bank_listener_ == 0) {
    bank_listener_ = parts_.fast_cue.link->AddCueBankListener([this](int channel) {
      FollowChannelBank(channel);
      if (surface_ != nullptr) surface_->ShowFollowedBanks();
    });
  }
}

void PanelTransport::Unload() {
  for (auto& timer : cont_but_) timer.Stop();
  cont_but_gang_.Stop();
  bank_.Stop();
  if (parts_.fast_cue.link != nullptr && bank_listener_ != 0) {
    parts_.fast_cue.link->RemoveCueBankListener(bank_listener_);
  }
  bank_listener_ = 0;
}

// --- Common steps ----------------------------------------------------------------------------

bool PanelTransport::Guard(int channel) {
  // The order counts: a locked channel is turned away before the privilege is asked for, and an
  // off-line one comes last.
  if (parts_.channels.KeyLocked(channel)) return false;
  if (!parts_.host.OperatorPrivilege()) return false;
  return parts_.channels.Online(channel);
}

bool PanelTransport::PlayingForResume(int channel) const {
  const AutomationChannels& c = parts_.channels;
  return c.Playing(channel) && !c.Recording(channel) && c.StatusByte3Bit0(channel);
}

void PanelTransport::ToChannel(int channel, const QByteArray& command, bool first, int tag) {
  parts_.sender.SendChannelCommand(channel, command, tag, first);
}

// Takes the number of the panel's own channel, not the partner's; the callers here all pass it
// that way.
void PanelTransport::ToPartner(int channel, const QByteArray& command, bool check_id) {
  parts_.sender.SendListChannelCommand(channel, command, 0, check_id, false);
}

void PanelTransport::ToBoth(int channel, const QByteArray& command) {
  ToChannel(channel, command);
  ToPartner(channel, command);
}

// There may be no surface. Commands are still sent then, and only the picture is dropped.
void PanelTransport::Show(int panel, PanelButton button, int picture) {
  if (surface_ != nullptr) surface_->SetButtonPicture(panel, button, picture);
}

void PanelTransport::StartContBut(int panel) {
  // A running restore keeps its due time.
  auto& timer = cont_but_[static_cast<std::size_t>(panel)];
  if (!timer.Enabled()) timer.Start(parts_.clock.MonotonicMs());
}

void PanelTransport::StartContButGang() {
  if (!cont_but_gang_.Enabled()) cont_but_gang_.Start(parts_.clock.MonotonicMs());
}

void PanelTransport::Log(int channel, const QString& text) {
  parts_.host.WriteRundownLog(parts_.playlist, channel, text);
}

void PanelTransport::ShowMessage(const QString& title, const QString& text) {
  parts_.dialogs.ShowMessage({title, text, station::BoxIcon::kInformation});
}

// --- Sequences -------------------------------------------------------------------------------

void PanelTransport::SendPlay(int channel, bool ahead_of_waiting) {
  // The channel gets play, the companion, then play again, and only this first command may go
  // ahead of waiting ones. The partner gets the companion and one play.
  ToChannel(channel, cmd::Play(), /*first=*/ahead_of_waiting);
  ToChannel(channel, cmd::PlayCompanion());
  ToChannel(channel, cmd::Play());
  if (PlayingForResume(channel)) ToChannel(channel, cmd::AfterPlay());
  ToPartner(channel, cmd::PlayCompanion());
  ToPartner(channel, cmd::Play());
  const int partner = parts_.channels.ProtectChannel(channel);
  // The partner's own status decides whether it gets the extra command, since the two sides need
  // not be in the same state. ToPartner is still given the main channel.
  if (partner > 0 && PlayingForResume(partner)) ToPartner(channel, cmd::AfterPlay());
}

void PanelTransport::SendVariPlay(int channel) {
  // The channel indexes the speed table just below, so an invalid one must stop here.
  if (!foundation::ValidServerChannel(channel)) return;
  const int speed = parts_.fast_cue.shift_play_speed[static_cast<std::size_t>(channel)];
  const QByteArray var_play =
      cmd::VarPlay(parts_.channels.SpeedPercentToSpeedBytes(speed, channel));
  ToChannel(channel, var_play, /*first=*/true);
  ToChannel(channel, cmd::PlayCompanion());
  ToChannel(channel, var_play);
  if (parts_.channels.ProtectChannel(channel) > 0) {
    ToPartner(channel, cmd::PlayCompanion());
    ToPartner(channel, cmd::VarPlay(parts_.channels.SpeedPercentToSpeedBytes(speed, channel)));
  }
}

// Makes no checks of its own; callers go through Guard first. The partner's commands are sent with
// the ID check off.
void PanelTransport::SendEject(int channel) {
  for (const QByteArray& command : cmd::UnloadSequence()) ToChannel(channel, command);
  parts_.channels.MarkEjectPending(channel);
  for (const QByteArray& command : cmd::UnloadSequence()) ToPartner(channel, command, false);
  // The partner is awaited empty even when it took nothing.
  const int partner = parts_.channels.ProtectChannel(channel);
  if (partner > 0) parts_.channels.MarkEjectPending(partner);
}

void PanelTransport::SendCueToMark(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  const QString& mark = parts_.look.panels[static_cast<std::size_t>(panel)].mark;
  // Goes to the start when the mark is zero or the channel already stands on it. With a mark of
  // 00:00:05;00 the first press cues there, and another press once the channel reports that time
  // goes to the start.
  if (foundation::TimecodeToFrameCount(parts_.settings.IsPal, mark) > 0 &&
      mark != parts_.channels.CurrentTimecode(ch)) {
    ToBoth(ch, cmd::CueTo(mark));
  } else {
    ToBoth(ch, cmd::GoToStart());
  }
}

// --- Panel buttons ---------------------------------------------------------------------------

void PanelTransport::StartClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  SendCueToMark(panel);
  Show(panel, PanelButton::kStart, kPictureStartOn);
  // ShowRundownTally never sets the start, end and frame buttons, so a timer has to put them out.
  // The pressed pictures of play, pause and stop need none, as the next tally replaces them.
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed start"));
}

void PanelTransport::StartDoubleClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  ToBoth(ch, cmd::GoToStart());
  Show(panel, PanelButton::kStart, kPictureStartOn);
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed start"));
}

void PanelTransport::EndClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  // Uses the end mark shown on the panel, while Chase works from the loaded clip's own end.
  ToBoth(ch, cmd::CueTo(parts_.look.panels[static_cast<std::size_t>(panel)].eom));
  Show(panel, PanelButton::kEnd, kPictureEndOn);
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed end"));
}

// Cues to a point shortly before the clip's end. With a cue-back time of 10 seconds and an end at
// 00:00:30;00 the target is 00:00:20;00; a clip of 10 seconds or less is left where it is.
void PanelTransport::Chase(int panel, int channel) {
  const bool pal = parts_.settings.IsPal;
  const QString cue_back = cmd::CueBackTime(parts_.settings);
  // Nothing to chase when the cue-back time would start before the clip.
  if (foundation::TimecodeToFrameCount(pal, cue_back) >=
      foundation::TimecodeToFrameCount(pal, parts_.channels.LoadedDuration(channel))) {
    return;
  }
  if (parts_.settings.CueBackTod) {
    // The reply with the server's time of day cues and plays both sides.
    ToChannel(channel, cmd::TimeOfDayRequest(), false, 1);
    return;
  }
  const QString t = foundation::AddSubtractTimecode(pal, parts_.channels.LoadedEom(channel),
                                                    cue_back, QStringLiteral("-"));
  ToBoth(channel, cmd::CueTo(t));
  parts_.window.StartChase(panel);
}

void PanelTransport::EndDoubleClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  Chase(panel, ch);
  // The button is lit and the push logged even when Chase found the clip too short and sent
  // nothing.
  Show(panel, PanelButton::kEnd, kPictureEndOn);
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed chase"));
}

void PanelTransport::FrameForwardClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  // Both sides get the same number of commands, two each, so a change to one pair belongs in the
  // other as well.
  ToChannel(ch, cmd::FrameForward());
  ToChannel(ch, cmd::FrameForward());
  ToPartner(ch, cmd::FrameForward());
  ToPartner(ch, cmd::FrameForward());
  Show(panel, PanelButton::kFrameForward, kPictureFrameForwardOn);
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed frame forward"));
}

void PanelTransport::FrameBackClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  ToChannel(ch, cmd::FrameBack());
  ToChannel(ch, cmd::FrameBack());
  ToPartner(ch, cmd::FrameBack());
  ToPartner(ch, cmd::FrameBack());
  Show(panel, PanelButton::kFrameBack, kPictureFrameBackOn);
  StartContBut(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed frame back"));
}

void PanelTransport::PlayReverseClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  ToBoth(ch, cmd::PlayReverse());
  Show(panel, PanelButton::kPlayReverse, kPicturePlayReverseOn);
  // This picture has no timer here, and ContButTick leaves it alone. It stays lit until
  // SetPlayReverse puts it out and stops the poll.
  parts_.window.StartReversePoll(panel);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed play reverse"));
}

void PanelTransport::PauseClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  ToBoth(ch, cmd::ShuttlePause());
  Show(panel, PanelButton::kPause, kPicturePausePressed);
  parts_.window.GiveKnob(ch, false);
  Log(ch, QStringLiteral("operator pushed pause"));
}

void PanelTransport::PlayPressed(int panel, int button, int shift, bool ahead_of_waiting) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  // A plain press plays with whichever mouse button was used. Shift with left plays at the
  // channel's set speed, shift with right opens the speed menu, and other key combinations do
  // nothing. Only the plain play takes the router source.
  if (shift == 0) {
    SendPlay(ch, ahead_of_waiting);
    Show(panel, PanelButton::kPlay, kPicturePlayPressed);
    parts_.window.GiveKnob(ch, true);
    parts_.host.TakeChannelRouterSource(ch);
    Log(ch, QStringLiteral("operator pushed play"));
  } else if (shift == kShiftAlone && button == kLeftButton) {
    SendVariPlay(ch);
    Show(panel, PanelButton::kPlay, kPicturePlayPressed);
    parts_.window.GiveKnob(ch, true);
    Log(ch, QStringLiteral("operator pushed vari play"));
  } else if (shift == kShiftAlone && button == kRightButton) {
    parts_.host.ShowSpeedMenu(ch);
  }
}

void PanelTransport::StopClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  // A recording or stopped channel takes the stop that also unloads.
  const bool eject = parts_.channels.Recording(ch) || parts_.channels.Stopped(ch);
  // The choice was made once above, so the command and the log line agree. On a playing channel
  // one click stops it, and a further click, once it reports stopped, ejects.
  ToBoth(ch, eject ? cmd::StopAndEject() : cmd::Stop());
  Log(ch, eject ? QStringLiteral("operator pushed eject") : QStringLiteral("operator pushed stop"));
  parts_.window.GiveKnob(ch, false);
  Show(panel, PanelButton::kStop, kPictureStopPressed);
}

void PanelTransport::Eject(int panel, int channel) {
  SendEject(channel);
  Show(panel, PanelButton::kStop, kPictureEjectPressed);
  StartContBut(panel);
}

void PanelTransport::StopDoubleClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  // A channel that is not on air is ejected at once; one that is on air needs a yes, and the box
  // is set to answer no by default.
  if (!parts_.gpi.ChannelTally[static_cast<std::size_t>(ch)]) {
    Eject(panel, ch);
    return;
  }
  const QString label = parts_.settings.ServerChannelSettings[static_cast<std::size_t>(ch)].Label;
  station::MessageSpec question{
      QStringLiteral("SERVER ON-AIR!!!!"),
      QStringLiteral("Server ") + label +
          QStringLiteral(" is On-Air!!  Are you sure you want to cue next?"),
      station::BoxIcon::kWarning, station::BoxButtons::kYesNo, station::BoxAnswer::kNo};
  // The answer may come after the window has gone; the channel is the one asked about.
  parts_.dialogs.ShowMessage(
      question, [this, panel, ch, alive = std::weak_ptr<int>(alive_)](station::BoxAnswer answer) {
        // The test of `alive` must stay first: if it has expired, `this` is gone and Eject would
        // touch freed members.
        if (alive.expired() || answer != station::BoxAnswer::kYes) return;
        Eject(panel, ch);
      });
}

void PanelTransport::LoopClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  if (!Guard(ch)) return;
  AutomationChannels& c = parts_.channels;
  // Tested before the recording check, so an armed loop can be switched off while the channel
  // records.
  if (c.LoopArmed(ch)) {
    c.DisarmLoop(ch);
    ToChannel(ch, cmd::LoopOff());
    return;
  }
  if (c.Recording(ch)) {
    ShowMessage(QStringLiteral("Server Recording"),
                QStringLiteral("This feature is not available at this time."));
    return;
  }
  if (foundation::TimecodeToFrameCount(parts_.settings.IsPal, c.LoadedDuration(ch)) >
      kShortestLoopFrames) {
    // The limit itself is too short: 90 frames are refused and 91 pass. A clip that is long enough
    // but has a blank ID arms nothing and brings up no message.
    if (!WithoutNuls(c.LoadedId(ch)).isEmpty()) c.ArmLoop(ch);
    return;
  }
  ShowMessage(QStringLiteral("Duration Problem"),
              QStringLiteral("The currently loaded ID must be at least three seconds long."));
}

// --- Gang control ----------------------------------------------------------------------------

void PanelTransport::GangBoxClicked(int panel, bool checked) {
  if (ValidPanel(panel)) parts_.look.panels[static_cast<std::size_t>(panel)].gang_checked = checked;
}

void PanelTransport::ForEachGangPanel(bool skip_recording,
                                      const std::function<void(int, int)>& action) {
  // The callers test the operator privilege once for the whole gang. A locked or off-line channel
  // is passed over without a message, so the other checked panels still act.
  const AutomationChannels& c = parts_.channels;
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    if (!parts_.look.panels[static_cast<std::size_t>(panel)].gang_checked) continue;
    const int ch = Channel(panel);
    if (c.KeyLocked(ch) || !c.Online(ch)) continue;
    if (skip_recording && c.Recording(ch)) continue;
    action(panel, ch);
  }
}

void PanelTransport::GangPlayClicked() {
  if (!parts_.host.OperatorPrivilege()) return;
  ForEachGangPanel(false, [this](int, int ch) { SendPlay(ch); });
  // Panel 0 is the gang control. Its button is lit and the push logged even when no panel was
  // checked.
  Show(0, PanelButton::kPlay, kPicturePlayOn);
  StartContButGang();
  Log(0, QStringLiteral("operator pushed gang play"));
}

void PanelTransport::GangPauseClicked() {
  if (!parts_.host.OperatorPrivilege()) return;
  ForEachGangPanel(false, [this](int, int ch) { ToBoth(ch, cmd::ShuttlePause()); });
  Show(0, PanelButton::kPause, kPicturePauseOn);
  StartContButGang();
  Log(0, QStringLiteral("operator pushed gang pause"));
}

void PanelTransport::GangStartClicked() {
  if (!parts_.host.OperatorPrivilege()) return;
  ForEachGangPanel(false, [this](int panel, int) { SendCueToMark(panel); });
  Show(0, PanelButton::kStart, kPictureStartOn);
  StartContButGang();
  Log(0, QStringLiteral("operator pushed gang start"));
}

void PanelTransport::GangStartDoubleClicked() {
  if (!parts_.host.OperatorPrivilege()) return;
  ForEachGangPanel(false, [this](int, int ch) { ToBoth(ch, cmd::GoToStart()); });
  Show(0, PanelButton::kStart, kPictureStartOn);
  StartContButGang();
  Log(0, QStringLiteral("operator pushed gang start"));
}

void PanelTransport::GangCueClicked(const QString& gang_time) {
  if (!parts_.host.OperatorPrivilege()) return;
  const QByteArray cue = cmd::CueTo(gang_time);
  // The one gang action that passes over recording channels. The command is built once, so the
  // panels all cue to the same time.
  ForEachGangPanel(true, [this, &cue](int, int ch) { ToBoth(ch, cue); });
  Log(0, QStringLiteral("operator pushed gang cue to TC ") + gang_time.trimmed());
  parts_.host.GiveGridFocus();
}

// --- Fast-cue banks --------------------------------------------------------------------------

QString& PanelTransport::BankTime(int channel, int bank) {
  // Returns the stored entry itself, so assigning to the result changes the bank. Numbers out of
  // range are pulled to the nearest end and so share that entry.
  return parts_.fast_cue.times[static_cast<std::size_t>(std::clamp(channel, 0, kLastChannel))]
                              [static_cast<std::size_t>(std::clamp(bank, 0, kLastBank))];
}

void PanelTransport::QueueBankMarks(int channel) {
  if (parts_.fast_cue.link != nullptr) parts_.fast_cue.link->QueueBankMarksForId(channel);
}

void PanelTransport::SyncChannelCueBank(int channel) {
  // Without the sharing the window's own panels still follow.
  if (parts_.fast_cue.link != nullptr) {
    parts_.fast_cue.link->SyncChannelCueBank(channel);
  } else {
    FollowChannelBank(channel);
  }
}

void PanelTransport::SetCueText(int panel, const QString& text) {
  PanelLook& look = parts_.look.panels[static_cast<std::size_t>(panel)];
  // This test ends the round trip. CueBoxChanged stores the text and syncs the channel,
  // FollowChannelBank comes back here with the stored text, and it now matches.
  if (look.cue_text == text) return;
  look.cue_text = text;
  CueBoxChanged(panel);
}

void PanelTransport::CueTextChanged(int panel, const QString& text) {
  if (ValidPanel(panel)) SetCueText(panel, text);
}

void PanelTransport::CueBoxChanged(int panel) {
  PanelLook& look = parts_.look.panels[static_cast<std::size_t>(panel)];
  // The stored time comes from EntryText() and not from the text given to SetCueText. BankChanged,
  // MarkClicked and TimeStepped therefore set EntryText() first; without that, the box would go
  // back to what EntryText() held before.
  look.cue_text = EntryText();
  const int ch = Channel(panel);
  BankTime(ch, look.bank) = look.cue_text;
  QueueBankMarks(ch);
  SyncChannelCueBank(ch);
}

void PanelTransport::SetBank(int panel, int bank) {
  if (!ValidPanel(panel) || bank < 0 || bank > kLastBank) return;
  PanelLook& look = parts_.look.panels[static_cast<std::size_t>(panel)];
  // Setting the same bank again does nothing, which also keeps panels that follow each other from
  // looping.
  if (look.bank == bank) return;
  look.bank = bank;
  BankChanged(panel);
}

void PanelTransport::ChannelChosen(int panel) {
  if (!ValidPanel(panel)) return;
  PanelLook& look = parts_.look.panels[static_cast<std::size_t>(panel)];
  // Leaving another bank goes through SetBank, which loads the new channel's bank 0 with all that
  // belongs to a bank change.
  if (look.bank != 0) {
    SetBank(panel, 0);
    return;
  }
  // The spinner runs no handler, but the box must not go on showing the old channel's time,
  // which the next edit would store into the new channel's bank.
  const QString& t = BankTime(Channel(panel), 0);
  // Assigned directly and not through SetCueText, so that merely showing the time stores nothing
  // and tells no other panel.
  look.cue_text = t.size() == kTimecodeLength ? t : foundation::ZeroTimecode();
}

void PanelTransport::BankChanged(int panel) {
  const PanelLook& look = parts_.look.panels[static_cast<std::size_t>(panel)];
  const int ch = Channel(panel);
  // Must be stored before SetCueText below. That call can lead to FollowChannelBank, which
  // compares this value with the panel's bank and would switch the panel back to the old one.
  parts_.fast_cue.selected[static_cast<std::size_t>(std::clamp(ch, 0, kLastChannel))] =
      static_cast<std::int16_t>(look.bank);
  QString t = BankTime(ch, look.bank);
  if (t.size() != kTimecodeLength) t = foundation::ZeroTimecode();
  EntryText() = t;
  SetCueText(panel, t);
  // SetCueText returns early when both banks hold the same time, so the change of bank is passed
  // on here in any case.
  SyncChannelCueBank(ch);
  parts_.window.GiveKnob(ch, false);
}

void PanelTransport::FollowChannelBank(int channel) {
  // Goes through all the panels without stopping at a match, since one channel may be on several.
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    if (Channel(panel) != channel) continue;
    const int bank = std::clamp<int>(
        parts_.fast_cue.selected[static_cast<std::size_t>(std::clamp(channel, 0, kLastChannel))], 0,
        kLastBank);
    if (parts_.look.panels[static_cast<std::size_t>(panel)].bank == bank) {
      EntryText() = BankTime(channel, bank);
      SetCueText(panel, EntryText());
    } else {
      // BankChanged then loads the time of the new bank, so the box needs no separate update here.
      SetBank(panel, bank);
    }
  }
}

void PanelTransport::MarkClicked(int panel) {
  if (!ValidPanel(panel)) return;
  const int ch = Channel(panel);
  // Takes the channel's present time into the selected bank. No transport command is sent, and
  // neither the lock nor the privilege is tested.
  QString t = parts_.channels.CurrentTimecode(ch);
  if (t.size() != kTimecodeLength) t = foundation::ZeroTimecode();
  EntryText() = t;
  SetCueText(panel, t);
  parts_.window.GiveKnob(ch, false);
  parts_.host.GiveGridFocus();
}

void PanelTransport::CueToBox(int panel) {
  // Key lock (silent), privilege, recording, in that order; no on-line test.
  const int ch = Channel(panel);
  if (parts_.channels.KeyLocked(ch) || !parts_.host.OperatorPrivilege() ||
      parts_.channels.Recording(ch)) {
    return;
  }
  ToBoth(ch, cmd::CueTo(parts_.look.panels[static_cast<std::size_t>(panel)].cue_text));
}

void PanelTransport::CueClicked(int panel) {
  if (!ValidPanel(panel)) return;
  CueToBox(panel);
  parts_.window.GiveKnob(Channel(panel), false);
  parts_.host.GiveGridFocus();
}

void PanelTransport::CuePressed(int panel, int button, int shift) {
  if (!ValidPanel(panel) || shift != kShiftAlone) return;
  const int bank = parts_.look.panels[static_cast<std::size_t>(panel)].bank;
  if (button == kLeftButton) {
    // At the first bank there is nowhere to step, so the press ends without a cue. From bank 2,
    // shift with left selects bank 1 and cues to its time.
    if (bank <= 0) return;
    SetBank(panel, bank - 1);
  } else if (button == kRightButton) {
    if (bank >= kLastBank) return;
    SetBank(panel, bank + 1);
  } else {
    return;
  }
  // Has to follow SetBank, because it cues to the box text that SetBank has just replaced.
  CueClicked(panel);
}

void PanelTransport::CueKeyReleased(int panel) {
  if (ValidPanel(panel)) parts_.window.GiveKnob(Channel(panel), false);
}

void PanelTransport::BankStepped(int panel, int step) {
  if (!ValidPanel(panel)) return;
  const int bank = parts_.look.panels[static_cast<std::size_t>(panel)].bank + step;
  // The spinner stops at its ends.
  if (bank >= 0 && bank <= kLastBank) SetBank(panel, bank);
}

void PanelTransport::TimeStepped(int panel, int field, bool up) {
  if (!ValidPanel(panel) || field < 0 || field >= static_cast<int>(kTimeSteps.size())) return;
  // `field` runs from 0 for hours to 3 for frames. With 00:00:10;00 in the box, field 2 upwards
  // gives 00:00:11;00.
  const QString stepped = foundation::AddSubtractTimecode(
      parts_.settings.IsPal, parts_.look.panels[static_cast<std::size_t>(panel)].cue_text,
      kTimeSteps[static_cast<std::size_t>(field)], up ? QStringLiteral("+") : QStringLiteral("-"));
  EntryText() = stepped;
  SetCueText(panel, stepped);
  // The time is stored whatever happens to the cue.
  CueToBox(panel);
  parts_.window.GiveKnob(Channel(panel), false);
}

void PanelTransport::BankTick() {
  const auto p = static_cast<std::size_t>(parts_.playlist);
  if (!parts_.settings.PlaylistSettings[p].ShowTcBanks) {
    // Stopped for good: only the window's next load starts it again.
    bank_.Stop();
    return;
  }
  const int recall = parts_.settings.BankRecall;
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const QString id = parts_.channels.LoadedId(Channel(panel));
    QString& last = bank_last_id_[static_cast<std::size_t>(panel)];
    if (id == last) continue;
    // Noted even when no recall is set, so switching the recall on later takes effect with the
    // next clip and not the present one.
    last = id;
    // The setting counts banks from 1: a recall of 1 selects bank 0. Values outside the range,
    // such as 0, leave the bank as it is.
    if (recall >= 1 && recall <= kLastBank + 1) SetBank(panel, recall - 1);
  }
}

// --- Pictures lit from elsewhere -------------------------------------------------------------

void PanelTransport::SetPlayReverse(int panel, bool lit) {
  if (!ValidPanel(panel)) return;
  Show(panel, PanelButton::kPlayReverse, lit ? kPicturePlayReverseOn : kPicturePlayReverseOff);
  if (!lit) parts_.window.StopReversePoll(panel);
}

void PanelTransport::LightStartButton(int panel) {
  if (!ValidPanel(panel)) return;
  Show(panel, PanelButton::kStart, kPictureStartOn);
  StartContBut(panel);
}

void PanelTransport::LightPlayReverseButton(int panel) {
  if (!ValidPanel(panel)) return;
  Show(panel, PanelButton::kPlayReverse, kPicturePlayReverseOn);
  // The speed reply puts it out, as after a click.
  if (!parts_.window.ReversePollRunning(panel)) parts_.window.StartReversePoll(panel);
}

// --- Timers ----------------------------------------------------------------------------------

void PanelTransport::ContButTick(int panel) {
  if (!ValidPanel(panel)) return;
  // The timer runs once for each lighting. Left enabled, it would make StartContBut pass over the
  // next click, since that keeps a running timer as it is.
  cont_but_[static_cast<std::size_t>(panel)].Stop();
  Show(panel, PanelButton::kStart, kPictureStartOff);
  Show(panel, PanelButton::kEnd, kPictureEndOff);
  Show(panel, PanelButton::kFrameBack, kPictureFrameBackOff);
  Show(panel, PanelButton::kFrameForward, kPictureFrameForwardOff);
}

void PanelTransport::ContButGangTick() {
  cont_but_gang_.Stop();
  Show(0, PanelButton::kStart, kPictureStartOff);
  Show(0, PanelButton::kPause, kPicturePauseOff);
  Show(0, PanelButton::kPlay, kPicturePlayOff);
}

// Gives the earliest due time of the gang, bank and panel timers. A timer added to the class has
// to be included both here and in Service.
std::int64_t PanelTransport::NextDueMs() const {
  std::int64_t due = foundation::EarlierDue(cont_but_gang_.DueMs(), bank_.DueMs());
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    due = foundation::EarlierDue(due, cont_but_[static_cast<std::size_t>(panel)].DueMs());
  }
  return due;
}

void PanelTransport::Service(std::int64_t now) {
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    if (cont_but_[static_cast<std::size_t>(panel)].Due(now)) ContButTick(panel);
  }
  if (cont_but_gang_.Due(now)) ContButGangTick();
  if (bank_.Due(now)) {
    // Restarted before BankTick, because BankTick may stop the timer when the banks are not shown;
    // the other order would start it again. Counting from `now` means a late call leads to one
    // tick and not several.
    bank_.Start(now);
    BankTick();
  }
}

// The panel number matters for timeContBut alone. An unknown name, or a panel out of range for
// that timer, reads as not running.
bool PanelTransport::TimerRunning(const QString& name, int panel) const {
  if (name == u"timeContBut") {
    return ValidPanel(panel) && cont_but_[static_cast<std::size_t>(panel)].Enabled();
  }
  if (name == u"timeContButGang") return cont_but_gang_.Enabled();
  if (name == u"timeBank") return bank_.Enabled();
  return false;
}

}  // namespace rundown
