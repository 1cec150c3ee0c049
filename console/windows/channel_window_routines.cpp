/*
 * Turns clicks, drags and timer ticks of a channel window into commands on the server link, and
 * hands back what the window must still do itself: show a picture, start a timer or repaint. The
 * state lives outside: knob mode and shift-play speed in the tables, the loop in the bindings,
 * awaited IDs in the flows. The knob's angle, sector and step count are shared by the windows, so
 * one drag is tracked at a time. Status and loop flags count as set at -1. Key lock and privilege
 * are not checked here unless a guard is passed in.
 */
#include "console/windows/channel_window_routines.h"

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/transport_commands.h"
#include "console/windows/knob_angle.h"
#include "console/windows/server_window.h"
#include "platform/text.h"

namespace windows {

// The guard is asked about `channel`, the window dropped on, even when the clip then goes to the
// partner. It is asked before the first pending ID is set, so a refusal leaves no trace in the
// flows.
void LoadDroppedClip(ServerWindowServices& s, const CommandGuard& guard, int channel) {
  if (!s.shared.dragged_clip || !CommandGuard::ValidChannel(channel)) return;
  const auto [server_id, media_id] = s.shared.dragged_clip();
  const int p = s.settings.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel;
  const bool swapped = foundation::ConjoinedPartnerClip(s.settings, p, media_id);
  const QString id = serverlink::PadClipId(server_id);
  if (guard.KeyLocked(channel) || !guard.Online(channel) || !guard.PrivilegeGranted()) return;

  // With channel 2 and partner 3, a plain clip is loaded on 2 and asked for on 3; a swapped one is
  // loaded on 3 and asked for on 2.
  const int first = swapped ? p : channel;
  const int other = swapped ? channel : p;
  if (CommandGuard::ValidChannel(first)) {
    s.id_flows.SetPendingLoadId(first, id);
    s.link.SendChannelCommand(first, serverlink::transport::LoadClip(platform::ToAnsi(id)), 5);
  }
  if (CommandGuard::ValidChannel(p) && !guard.KeyLocked(p)) {
    s.id_flows.SetPendingLoadId(other, id);
    s.link.SendChannelCommand(other, serverlink::transport::ClipSyncRequest(platform::ToAnsi(id)),
                              5);
  }
}

// Long IDs go as text behind a length byte, short ones as padded ANSI bytes. Either way the flows
// get the ID before the load leaves, so it is in place when the reply comes.
void StartCrashRecord(ServerWindowServices& s, int channel, const QString& label) {
  if (!CommandGuard::ValidChannel(channel)) return;
  if (s.replies.LongIdMode()) {
    const QString id =
        s.settings.CrashRecordPrefix ? label + QStringLiteral("_1") : QStringLiteral("1");
    if (s.settings.UnicodeMode) {
      s.link.SendChannelCommand(
          channel,
          serverlink::CommandBytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}),
          0);
    }
    s.id_flows.SetCrashRecordId(id);
    QByteArray head = serverlink::CommandBytes({0xCF, 0xC4});
    // The length counts UTF-16 units, as QString does: label CH1 with the prefix on makes CH1_1,
    // so the byte is 5.
    head.append(static_cast<char>(id.size()));
    s.link.SendChannelTextCommand(channel, head, id, 9);
  } else {
    const QString id = serverlink::PadClipId(QStringLiteral("1"));
    s.id_flows.SetCrashRecordId(id);
    s.link.SendChannelCommand(channel,
                              serverlink::CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(id), 9);
  }
}

// Compares frame counts, with the PAL setting steering the conversion. The test is strict: for
// `frames` 90, a clip of 90 gives false and one of 91 gives true.
bool LoadedClipLongerThan(const ServerWindowServices& s, int channel, int frames) {
  if (!CommandGuard::ValidChannel(channel)) return false;
  return foundation::TimecodeToFrameCount(s.settings.IsPal,
                                          s.link.LoadedClipInfo(channel).Duration) > frames;
}

// False covers three cases: no valid channel, a clip no longer than the cue-back time, and a
// time-of-day request whose reply does the cueing. In none of them has a cue gone out yet.
bool CueBackFromEnd(ServerWindowServices& s, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return false;
  const bool pal = s.settings.IsPal;
  const QString cue_back = serverlink::transport::CueBackTime(s.settings);
  const serverlink::ClipInfoRecord& clip = s.link.LoadedClipInfo(channel);
  if (foundation::TimecodeToFrameCount(pal, cue_back) >=
      foundation::TimecodeToFrameCount(pal, clip.Duration)) {
    return false;
  }
  if (s.settings.CueBackTod) {
    s.link.SendChannelCommand(channel, serverlink::transport::TimeOfDayRequest(), 1);
    return false;
  }
  // Counted back from the clip's end timecode, not its duration: an end at 00:00:30;00 less
  // 00:00:05;00 cues to 00:00:25;00.
  s.link.SendChannelCommand(channel,
                            serverlink::transport::CueTo(foundation::AddSubtractTimecode(
                                pal, clip.EndTc, cue_back, QStringLiteral("-"))),
                            0);
  return true;
}

// The held flag is shared, so the two presses may fall on different record buttons. A left press
// alone gives false; right presses give true until RecordButtonReleased sees the left button go
// up.
bool RecordButtonPressed(ServerWindowShared& shared, int button) {
  if (button == 1) shared.RecordLeftButtonHeld = true;
  return shared.RecordLeftButtonHeld && button == 2;
}

void RecordButtonReleased(ServerWindowShared& shared, int button) {
  if (button == 1) shared.RecordLeftButtonHeld = false;
}

bool RecordUnlessClipLoaded(ServerWindowServices& s, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return false;
  // ExtendRecord skips the length test. Without it, a loaded clip of one frame still lets the
  // recording start and one of two frames refuses it.
  if (!s.settings.ExtendRecord && LoadedClipLongerThan(s, channel, 1)) {
    s.dialogs.ShowMessage({srv_text::kWarning, srv_text::kExistingId, station::BoxIcon::kWarning});
    return false;
  }
  s.link.SendChannelCommand(channel, serverlink::CommandBytes({0x20, 0x02}), 0);
  return true;
}

// Pictures returned with `restore` go back when RestoreTransportPictures runs; the others stay
// until something else changes them. A button without a case, including the kCount that
// PlainKeyButton gives for unknown keys, sends nothing and returns picture 0.
TransportClick ClickTransportButton(ServerWindowServices& s, int channel, SrvButton button,
                                    const QString& eom) {
  if (!CommandGuard::ValidChannel(channel)) return {};
  serverlink::ServerLink& link = s.link;
  auto send = [&](const QByteArray& command) { link.SendChannelCommand(channel, command, 0); };
  const serverlink::ChannelStatusRecord& status = link.Status()[channel];
  switch (button) {
    case SrvButton::kStart:
      send(serverlink::transport::GoToStart());
      return {52, true};
    case SrvButton::kEnd:
      // Cues to the end the window passes in, whereas CueBackFromEnd works from the link's clip
      // record.
      send(serverlink::transport::CueTo(eom));
      return {12, true};
    case SrvButton::kFrRev:
      send(serverlink::transport::FrameBack());
      send(serverlink::transport::FrameBack());
      return {20, true};
    case SrvButton::kFrFw:
      send(serverlink::transport::FrameForward());
      send(serverlink::transport::FrameForward());
      return {16, true};
    case SrvButton::kEject:
      for (const QByteArray& command : serverlink::transport::UnloadSequence()) send(command);
      link.Link(channel).EjectPending = -1;
      link.IdlePoll(channel).ElapsedIdCheck = 0;
      return {8, true};
    case SrvButton::kRew:
      send(serverlink::CommandBytes({0x20, 0x20}));
      return {25};
    case SrvButton::kFF:
      send(serverlink::CommandBytes({0x20, 0x10}));
      return {21};
    case SrvButton::kStop:
      // On a channel that is recording or already stopped, Stop also ejects. A second press, once
      // the status reports the stop, therefore unloads the clip.
      send(status.Recording == -1 || status.Stopped == -1 ? serverlink::transport::StopAndEject()
                                                          : serverlink::transport::Stop());
      return {45};
    case SrvButton::kPause:
      // The knob mode's motion at speed 0; no mode yet, nothing.
      switch (s.tables.KnobMode[static_cast<size_t>(channel)]) {
        case station::kKnobJog:
          send(serverlink::CommandBytes({0x21, 0x11, 0x00}));
          break;
        case station::kKnobShuttle:
          send(serverlink::transport::ShuttlePause());
          break;
        case station::kKnobVar:
          send(serverlink::CommandBytes({0x21, 0x12, 0x00}));
          break;
        default:
          break;
      }
      return {29};
    case SrvButton::kPlRev:
      send(serverlink::transport::PlayReverse());
      return {40, false, true};
    case SrvButton::kJog:
    case SrvButton::kSH:
    case SrvButton::kVar: {
      const bool jog = button == SrvButton::kJog;
      const bool var = button == SrvButton::kVar;
      send(jog   ? serverlink::CommandBytes({0x21, 0x11, 0x00})
           : var ? serverlink::CommandBytes({0x21, 0x12, 0x00})
                 : serverlink::CommandBytes({0x21, 0x13, 0x00}));
      // Pause and TurnOnScreenKnob read this mode later, so it has to match the motion command
      // just sent.
      s.tables.KnobMode[static_cast<size_t>(channel)] = jog   ? station::kKnobJog
                                                        : var ? station::kKnobVar
                                                              : station::kKnobShuttle;
      QueuePanelModeFrame(s, jog);
      return {1};
    }
    case SrvButton::kLoop:
      ToggleLoop(s, channel);
      return {};
    default:
      return {};
  }
}

// Needs the search knob enabled and SearchKnobType at zero. Shuttle and var both arrive here as
// `jog` false, so the panel cannot tell them apart.
void QueuePanelModeFrame(ServerWindowServices& s, bool jog) {
  if (!s.settings.SearchKnobEnabled || s.settings.SearchKnobType) return;
  if (s.shared.knob.queue_panel_mode_frame) s.shared.knob.queue_panel_mode_frame(jog, !jog);
}

void TakeKnobModeFromStatus(ServerWindowServices& s, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return;
  const serverlink::ChannelStatusRecord& status = s.link.Status()[channel];
  std::int16_t& mode = s.tables.KnobMode[static_cast<size_t>(channel)];
  // Shuttle is the fallback, and var is tested last, so it wins if the status has both flags set.
  mode = station::kKnobShuttle;
  if (status.JogMode == -1) mode = station::kKnobJog;
  if (status.VarMode == -1) mode = station::kKnobVar;
  QueuePanelModeFrame(s, mode == station::kKnobJog);
}

QString ChannelLabel(const ServerWindowServices& s, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return {};
  return s.settings.ServerChannelSettings[static_cast<size_t>(channel)].Label;
}

void OpenSubClipDialog(ServerWindowServices& s, int channel, const QString& mark_in,
                       const QString& mark_out) {
  if (!CommandGuard::ValidChannel(channel)) return;
  // Trimming makes an ID of nothing but blanks count as no ID.
  if (s.link.LoadedId(channel).trimmed().isEmpty()) {
    s.dialogs.ShowMessage({srv_text::kIdError, srv_text::kLoadAnId, station::BoxIcon::kCritical});
    return;
  }
  if (s.openers.sub_clip) {
    s.openers.sub_clip(mark_in, mark_out, channel,
                       platform::FromAnsi(s.link.LoadedClipInfo(channel).ReplyId));
  }
}

// `shift` is matched exactly: 0 plays with whichever button was pressed, 1 follows the shift-play
// rules, other values do nothing. `ahead_of_waiting` acts on the plain play; shift play asks for
// the head of the queue regardless. Opening the speed menu returns false, since nothing plays yet.
bool PressPlayOn(ServerWindowServices& s, ChannelWindowView& view, int channel, int button,
                 int shift, bool ahead_of_waiting) {
  if (!CommandGuard::ValidChannel(channel)) return false;
  serverlink::ServerLink& link = s.link;
  if (shift == 0) {
    link.SendChannelCommand(channel, serverlink::transport::Play(), 0, ahead_of_waiting);
    link.SendChannelCommand(channel, serverlink::transport::PlayCompanion(), 0);
    link.SendChannelCommand(channel, serverlink::transport::Play(), 0);
    return true;
  }
  if (shift != 1) return false;
  const int speed = s.tables.ShiftPlaySpeed[static_cast<size_t>(channel)];
  if (button == 1) {
    // The speed bytes are worked out once from the channel's status, so the repeated sends ask for
    // the same speed.
    const QByteArray var_play = serverlink::transport::VarPlay(
        serverlink::SpeedPercentToSpeedBytes(speed, channel, link.Status()));
    link.SendChannelCommand(channel, var_play, 0, true);
    link.SendChannelCommand(channel, serverlink::transport::PlayCompanion(), 0);
    link.SendChannelCommand(channel, var_play, 0);
    if (s.settings.ServerChannelSettings[static_cast<size_t>(channel)].ProtectChannel > 0) {
      link.SendListChannelCommand(channel, serverlink::transport::PlayCompanion(), 0, true);
      link.SendListChannelCommand(channel, var_play, 0, true);
    }
    return true;
  }
  if (button == 2) {
    // Set before the menu opens, so a choice made in it can be matched to its channel.
    s.shared.SpeedMenuChannel = static_cast<std::int16_t>(channel);
    view.ShowSpeedMenu(station::SpeedMenuCheckedItem(speed));
  }
  return false;
}

// Arming sends nothing to the server; it sets the flag to -1 and keeps the clip's ID. The test for
// a running loop comes ahead of the others, so a loop can be ended even while the channel records.
void ToggleLoop(ServerWindowServices& s, int channel) {
  if (!CommandGuard::ValidChannel(channel)) return;
  std::int16_t& loop = s.bindings.ChannelLoop[static_cast<size_t>(channel)];
  if (loop == -1) {
    loop = 0;
    s.link.SendChannelCommand(channel, serverlink::transport::LoopOff(), 0);
    return;
  }
  if (s.link.Status()[channel].Recording == -1) {
    s.dialogs.ShowMessage(
        {srv_text::kServerRecording, srv_text::kNotAvailable, station::BoxIcon::kInformation});
    return;
  }
  // 91 frames pass; 90 fall through to the too-short message. A long enough clip with a blank ID
  // stays unarmed, without a message.
  if (LoadedClipLongerThan(s, channel, 90)) {
    const QByteArray& loaded = s.link.LoadedId(channel);
    if (!loaded.trimmed().isEmpty()) {
      loop = -1;
      s.bindings.LoopId[static_cast<size_t>(channel)] = loaded;
    }
    return;
  }
  s.dialogs.ShowMessage(
      {srv_text::kDurationProblem, srv_text::kTooShort, station::BoxIcon::kInformation});
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The value must be
// non-negative and fit 32 bits, since C++ leaves the conversion undefined outside that range.
serverlink::Rgb SettingsColour(double value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
          static_cast<int>((v >> 16) & 0xFF)};
}

int ChannelProgressLit(const ServerWindowServices& s, int channel) {
  return serverlink::ChannelProgressLit(s.link, s.settings.IsPal, channel);
}

// Jog counts steps and may turn past the bottom; shuttle and var take the knob as a position and
// may not. A move is handed to the knob seam here and no command is sent; JogKnobTick or
// SendKnobCommand does that later.
KnobTurn TurnOnScreenKnob(ServerWindowServices& s, int channel, double x, double y, double width,
                          double height) {
  if (!CommandGuard::ValidChannel(channel)) return KnobTurn::kNone;
  const int angle = KnobPointerAngle(width, height, x, y);
  const bool jog = s.tables.KnobMode[static_cast<size_t>(channel)] == station::kKnobJog;
  ServerWindowShared& shared = s.shared;
  // A refused move leaves KnobLastAngle alone, so the next one is again measured from the last
  // accepted angle.
  if (!jog && KnobMovePassesBottom(shared.KnobLastAngle, angle)) return KnobTurn::kNone;
  const int sector = KnobSector(angle);
  shared.KnobLastAngle = static_cast<std::int16_t>(angle);
  const KnobSeams& knob = shared.knob;
  if (jog) {
    const int step = KnobJogStep(shared.KnobLastSector, sector);
    if (step == 0) return KnobTurn::kNone;
    // Steps add up until JogKnobTick clears them: three moves of 1 within one tick are passed on
    // as 1, 2 and 3.
    std::int16_t& steps = shared.KnobJogSteps();
    steps = static_cast<std::int16_t>(steps + step);
    shared.KnobLastSector = static_cast<std::int16_t>(sector);
    if (knob.knob_move_server_channel) knob.knob_move_server_channel(channel, sector, steps);
    return KnobTurn::kJog;
  }
  if (knob.knob_move_server_channel) knob.knob_move_server_channel(channel, sector, 0);
  return KnobTurn::kSearch;
}

// The angle is reset ahead of the checks, so the next drag starts from 180 even when this channel
// is locked.
bool ReleaseOnScreenKnob(ServerWindowServices& s, const CommandGuard& guard, int channel) {
  s.shared.KnobLastAngle = 180;
  if (!CommandGuard::ValidChannel(channel) || guard.KeyLocked(channel)) return false;
  if (s.shared.knob.knob_move_server_channel) s.shared.knob.knob_move_server_channel(channel, 0, 0);
  return true;
}

void SendKnobCommand(ServerWindowServices& s, int channel) {
  if (!s.shared.knob.knob_command || !CommandGuard::ValidChannel(channel)) return;
  const QByteArray command = s.shared.knob.knob_command();
  if (!command.isEmpty()) s.link.SendChannelCommand(channel, command, 0);
}

// Suppose moves add up to 3. The first tick sends their command, clears the count and returns
// false. With no further move, the next tick builds the rest command, sends it and returns true.
bool JogKnobTick(ServerWindowServices& s, int channel) {
  std::int16_t& steps = s.shared.KnobJogSteps();
  const bool still = steps == 0;
  if (still && s.shared.knob.knob_move_server_channel) {
    s.shared.knob.knob_move_server_channel(channel, 0, 0);
  }
  steps = 0;
  SendKnobCommand(s, channel);
  return still;
}

// The pieces are compared before anything is written, so on false the caller can skip the repaint.
bool ShowTimecodePieces(ChannelClipTexts& texts, const QString& timecode) {
  const std::array<QString, 4> pieces = serverlink::TimecodePieces(timecode);
  if (pieces == texts.timecode) return false;
  texts.timecode = pieces;
  return true;
}

// Rewind, fast forward, Stop, Pause and reverse play are not listed, as ClickTransportButton
// returns them without `restore`. A button given `restore` there needs an entry here too, or its
// pressed picture stays.
void RestoreTransportPictures(std::array<int, kSrvButtonCount>& buttons) {
  for (const SrvButton b :
       {SrvButton::kStart, SrvButton::kEnIn, SrvButton::kEnOut, SrvButton::kEject, SrvButton::kEnd,
        SrvButton::kFrRev, SrvButton::kFrFw}) {
    buttons[static_cast<size_t>(b)] = kSrvButtonIdlePictures[static_cast<size_t>(b)];
  }
}

// Offline, each tick flips the label, so the result is true every time. Online, it is true once to
// hide a label still showing, then just when the colour changes. The window must keep both
// references between ticks.
bool BlinkWarning(bool online, const serverlink::Rgb& id_colour, bool& warning_visible,
                  serverlink::Rgb& shown_colour) {
  const bool warning = online ? false : !warning_visible;
  if (warning == warning_visible && id_colour == shown_colour) return false;
  warning_visible = warning;
  shown_colour = id_colour;
  return true;
}

SrvButton PlainKeyButton(int character) {
  switch (character) {
    case ' ':
      return SrvButton::kPause;
    case 'B':
    case 'b':
      return SrvButton::kPlRev;
    case 'V':
    case 'v':
      return SrvButton::kStop;
    case 'X':
    case 'x':
      return SrvButton::kFF;
    case 'Z':
    case 'z':
      return SrvButton::kRew;
    default:
      return SrvButton::kCount;
  }
}

// Ask this before BeginSubClipLoad, which starts its request without testing for a running one.
bool SubClipExchangeRunning(ServerWindowServices& s, std::int64_t now_ms) {
  if (!s.id_flows.SubClipBusy(now_ms)) return false;
  s.dialogs.ShowMessage(
      {srv_text::kWarning, srv_text::kExchangeRunning, station::BoxIcon::kWarning});
  return true;
}

// The load carries tag 6 in both ID forms, which sets its reply apart from the crash record's 9
// and the dropped clip's 5. The mode frame goes first, with tag 0.
void BeginSubClipLoad(ServerWindowServices& s, int channel, const SubClipRequest& sub,
                      bool long_ids, std::int64_t now_ms) {
  // The flows hold the whole request before its first command leaves.
  s.id_flows.BeginSubClip(sub);
  s.id_flows.StartSubClipWatch(now_ms);
  auto send = [&s, channel](const QByteArray& command, int tag) {
    if (CommandGuard::ValidChannel(channel))
      s.link.SendChannelCommand(channel, command, tag, false);
  };
  if (long_ids) {
    if (s.settings.UnicodeMode) {
      send(serverlink::CommandBytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}),
           0);
    }
    QByteArray head = serverlink::CommandBytes({0xCF, 0xC4});
    head.append(static_cast<char>(sub.long_id.size()));
    s.link.SendChannelTextCommand(channel, head, sub.long_id, 6);
  } else {
    const QByteArray id = platform::ToAnsi(sub.short_id);
    // Noted on the sub-clip slot and not on the record of `channel`, before the command leaves.
    // The short ID is sent as given; no padding is added here.
    s.link.LoadedClipInfo(serverlink::kSubClipSlot).RequestedId = id;
    send(serverlink::CommandBytes({0xC8, 0x4A}) + id, 6);
  }
}

}  // namespace windows
