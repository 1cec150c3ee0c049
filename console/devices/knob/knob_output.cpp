#include "console/devices/knob/knob_output.h"

#include <algorithm>

#include "console/devices/vtr_status.h"
#include "console/foundation/program_version.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace devices {
namespace {

constexpr int kTimecodeLength = 11;

bool IsFree(const QByteArray& slot, bool head) {
  if (!head) return slot.isEmpty();
  return std::all_of(slot.begin(), slot.end(), [](char c) { return c == ' '; });
}

int BankIndex(std::int16_t bank) { return std::clamp<int>(bank, 0, kKnobBankCount - 1); }

// Text written into a line of blanks from `at`, cut at the line's end.
void WriteInto(QString& line, qsizetype at, const QString& text) {
  for (qsizetype i = 0; i < text.size() && at + i < line.size(); ++i) line[at + i] = text[i];
}

}  // namespace

QString KnobDeviceLabel(const KnobContext& context, int kind, int device) {
  const foundation::SettingsStore& s = context.settings;
  switch (kind) {
    case kKnobServerChannel:
      if (device >= 1 && device <= kKnobChannelCount) return s.ServerChannelSettings[device].Label;
      break;
    case kKnobVtr:
      if (device >= 1 && device <= kKnobVtrCount) return s.VtrSettings[device].Label;
      break;
    case kKnobRouter:
      if (device >= 1 && device <= kKnobRouterCount) return s.RouterSettings[device].Label;
      break;
    default:
      break;
  }
  return {};
}

void KnobOutput::QueueKnobOutput(const QByteArray& frame) {
  if (!c_.settings.SearchKnobEnabled) return;
  auto& queue = c_.state.OutputQueue;
  if (!frame.isEmpty()) {
    size_t slot = 1;
    while (slot < queue.size() && !queue[slot].isEmpty()) ++slot;
    queue[std::min(slot, queue.size() - 1)] = frame;
  }
  for (int moves = 0; moves < 5 && IsFree(queue[0], true); ++moves) {
    for (size_t i = 0; i + 1 < queue.size(); ++i) queue[i] = queue[i + 1];
    queue.back().clear();
  }
  if (!IsFree(queue[0], true)) {
    Write(queue[0]);
    queue[0].clear();
    return;
  }
  Refresh();
}

void KnobOutput::ShowKnobIdleBanner() {
  c_.state.DeviceKind = kKnobNoDevice;
  c_.state.Device = 0;
  if (!c_.settings.SearchKnobEnabled) return;
  if (c_.settings.SearchKnobType) {
    QueueKnobOutput(BuildKnobDisplayFrame(u"      V.S.      "));
    return;
  }
  QueueKnobOutput(BuildPanelDisplayFrame(u"Vortan Desk", 1));
  QueueKnobOutput(BuildPanelDisplayFrame(IdleVersionLine(), 2));
  QueueKnobOutput(BuildPanelLampFrame(PanelLampRecord{}));
}

QString KnobOutput::IdleVersionLine() {
  return QStringLiteral("Quorel V.") + foundation::ProgramVersionText();
}

QByteArray KnobOutput::BuildModeFrame(bool jog, bool var) {
  return BuildPanelModeFrame(jog, var, c_.state.PanelWheelMode);
}

void KnobOutput::Write(const QByteArray& frame) {
  if (c_.services.write_port) c_.services.write_port(frame);
}

void KnobOutput::Refresh() {
  if (c_.settings.SearchKnobType) {
    RefreshKnobDisplay();
  } else {
    RefreshPanel();
  }
}

void KnobOutput::RefreshKnobDisplay() {
  const KnobState& s = c_.state;
  QString line(16, u' ');
  if (s.DeviceKind == kKnobServerChannel) {
    if (s.Device < 1 || s.Device > kKnobChannelCount) return;
    const QString label = KnobDeviceLabel(c_, s.DeviceKind, s.Device);
    WriteInto(line, 0, label);
    if (label.size() <= 5) WriteInto(line, 5, c_.link.Link(s.Device).CurrentTimecode);
  } else if (s.DeviceKind == kKnobVtr) {
    if (s.Device < 1 || s.Device > kKnobVtrCount) return;
    if (!s.ShowsTimecode) {
      WriteInto(line, 0, KnobDeviceLabel(c_, s.DeviceKind, s.Device));
    } else {
      const QString& timecode = c_.vtrs.VtrTimecode(s.Device);
      if (timecode.size() != kTimecodeLength) return;
      line = QStringLiteral("  ") + timecode + QStringLiteral("   ");
    }
  } else {
    return;
  }
  const QByteArray frame = BuildKnobDisplayFrame(line);
  if (frame == c_.state.LastSent.knob_line) return;
  Write(frame);
  c_.state.LastSent.knob_line = frame;
}

void KnobOutput::RefreshPanel() {
  KnobState& s = c_.state;
  PanelLampRecord lamps{};
  if (s.DeviceKind == kKnobServerChannel && s.Device >= 1 && s.Device <= kKnobChannelCount) {
    lamps = BuildServerLamps(s.Device);
  } else if (s.DeviceKind == kKnobVtr && s.Device >= 1 && s.Device <= kKnobVtrCount) {
    lamps = BuildVtrLamps(s.Device);
  } else {
    return;
  }
  const QByteArray lamp_frame = BuildPanelLampFrame(lamps);
  if (lamp_frame != s.LastSent.panel_lamps) {
    Write(lamp_frame);
    s.LastSent.panel_lamps = lamp_frame;
    return;
  }
  const QString line1 = PanelLine1();
  if (line1 != s.LastSent.panel_line1) {
    Write(BuildPanelDisplayFrame(line1, 1));
    s.LastSent.panel_line1 = line1;
  }
  const QString line2 = PanelLine2();
  if (line2 != s.LastSent.panel_line2) {
    Write(BuildPanelDisplayFrame(line2, 2));
    s.LastSent.panel_line2 = line2;
  }
}

QString KnobOutput::PanelLine1() const {
  const KnobState& s = c_.state;
  const QString label = KnobDeviceLabel(c_, s.DeviceKind, s.Device);
  const QString timecode = s.DeviceKind == kKnobServerChannel
                               ? c_.link.Link(s.Device).CurrentTimecode
                               : c_.vtrs.VtrTimecode(s.Device);
  if (s.PanelDisplayMode == kPanelBankMode || s.PanelDisplayMode == kPanelEntryMode) {
    return label.left(8) + u' ' + timecode;
  }
  return label;
}

QString KnobOutput::PanelLine2() const {
  const KnobState& s = c_.state;
  const bool channel = s.DeviceKind == kKnobServerChannel;
  if (s.PanelDisplayMode != kPanelBankMode && s.PanelDisplayMode != kPanelEntryMode) {
    return channel ? c_.link.Link(s.Device).CurrentTimecode : c_.vtrs.VtrTimecode(s.Device);
  }
  const int slot = std::clamp<int>(s.Device, 0, kKnobBankSlots - 1);
  const int bank = BankIndex(channel ? s.FastCueBank[slot] : s.VtrFastCueBank[slot]);
  QString time = channel ? c_.tables.ChannelCueBanks[static_cast<size_t>(s.Device)][bank]
                         : c_.tables.VtrCueBanks[static_cast<size_t>(s.Device)][bank];
  const QString prefix = QStringLiteral("Bank_%1 ").arg(bank);
  if (s.PanelDisplayMode == kPanelBankMode) return prefix + time;
  if (time.size() != kTimecodeLength) return time;
  if (s.PanelEntryCaret >= 0 && s.PanelEntryCaret < kTimecodeLength) {
    time[s.PanelEntryCaret] = u'_';
  }
  return prefix + time;
}

bool KnobOutput::TakeFlash(PanelFlashLamp flash) {
  bool& f = c_.state.PanelFlash[static_cast<size_t>(flash)];
  const bool was = f;
  f = false;
  return was;
}

PanelLampRecord KnobOutput::BuildServerLamps(int ch) {
  KnobState& s = c_.state;
  PanelLampRecord lamps{};
  auto on = [&lamps](PanelKey k) { lamps[static_cast<size_t>(k)] = true; };
  auto set = [&lamps](PanelKey k, bool value) { lamps[static_cast<size_t>(k)] = value; };
  if (ch < 1 || ch > kKnobChannelCount) return lamps;

  // 1. Blinking lamps light during 5 of every 11 refreshes.
  if (++s.PanelBlinkCount > 10) s.PanelBlinkCount = 0;
  // 2. Transport.
  const serverlink::ChannelStatusRecord& st = c_.link.Status()[ch];
  set(kGotoLive, st.Recording == -1);
  set(kPlay, st.Playing == -1);
  set(kStop, st.Stopped == -1);
  set(kRewind, st.Rewinding == -1);
  set(kFastForward, st.FastForward == -1);
  // 3. A wheel mode asked for is cleared once the channel reports it; the request ends when the
  // channel is in none of the three modes.
  const bool var = st.VarMode == -1;
  const bool jog = st.JogMode == -1;
  const bool shuttle = st.ShuttleMode == -1;
  if ((s.MotionLampMode == kMotionLampVar && var) || (s.MotionLampMode == kMotionLampJog && jog) ||
      (s.MotionLampMode == kMotionLampShuttle && shuttle)) {
    s.MotionLampMode = kMotionLampNone;
  }
  if (s.MotionLampMode == kMotionLampNone && !shuttle && !jog && !var) s.MotionLampActive = false;
  // 4.
  if (!c_.settings.SearchKnobAuto || s.MotionLampActive) {
    set(kShuttle, shuttle);
    set(kJog, jog);
    set(kVar, var);
  }
  // 5, 6.
  set(kPause, st.Still == -1);
  const bool replay_active = c_.windows.Replay().ReplayWindowActive();
  const bool package_active = c_.windows.Package().PackageWindowActive();
  if (st.EE == -1) {
    if (replay_active) {
      on(kGotoLive);
    } else {
      on(kRecall);
    }
  }
  // 7.
  if (s.PanelDisplayMode == kPanelBankMode) {
    on(kBankDisplay);
    on(kPreviousBank);
    on(kNextBank);
    if (!package_active && !replay_active) {
      on(kCue);
      on(kMarkOut);
    }
  } else if (s.PanelDisplayMode == kPanelEntryMode) {
    on(kTimecodeEntry);
  }
  // 8, 9.
  set(kFastSearch, s.FastSearchOn);
  const KnobFastMarkTools& tools = c_.windows.FastMark();
  for (int n = 1; n <= 4; ++n)
    set(static_cast<PanelKey>(kSelectA + n - 1), tools.FastMarkActive(n));
  // 10. Rundown panels on the channel.
  const serverlink::WindowBindings& b = c_.bindings;
  for (int p = 1; p <= 4; ++p) {
    if (!c_.windows.Rundown().RundownWindowActive(p)) continue;
    for (int i = 1; i <= 4; ++i) {
      if (b.RundownPanelChannel[p][i] == ch) on(static_cast<PanelKey>(kSelectA + i - 1));
    }
  }
  // 11. Media list panels 1..4, and 5..8 blinking.
  if (c_.windows.MediaList().MediaListActive()) {
    for (int i = 1; i <= 4; ++i) {
      if (b.MediaListPanelChannel[i] == ch) on(static_cast<PanelKey>(kSelectA + i - 1));
      if (s.PanelBlinkCount > 5 && b.MediaListPanelChannel[i + 4] == ch) {
        on(static_cast<PanelKey>(kSelectA + i - 1));
      }
    }
  }
  // 12.
  if (package_active) {
    if (b.PackageProgramChannel[1] == ch) on(kSelectA);
    if (b.PackageProgramChannel[2] == ch) on(kSelectB);
    if (TakeFlash(kFlashMarkIn)) on(kMarkIn);
    if (TakeFlash(kFlashMarkOut)) on(kMarkOut);
    if (TakeFlash(kFlashCue)) on(kCue);
  }
  // 13.
  if (replay_active) {
    const KnobReplayWindow& replay = c_.windows.Replay();
    for (int n = 1; n <= 4; ++n) {
      set(static_cast<PanelKey>(kSelectA + n - 1), replay.ReplayAngleSelected(n));
    }
    if (TakeFlash(kFlashMarkIn)) on(kMarkIn);
    if (TakeFlash(kFlashMarkOut)) on(kMarkOut);
    if (TakeFlash(kFlashRecall)) on(kRecall);
    if (TakeFlash(kFlashPreviousBank)) on(kPreviousBank);
    if (TakeFlash(kFlashNextBank)) on(kNextBank);
    if (TakeFlash(kFlashCue)) on(kCue);
  }
  // 14.
  for (int n = 1; n <= 4; ++n) {
    if (!tools.FastMarkActive(n)) continue;
    if (TakeFlash(kFlashMarkIn)) on(kMarkIn);
    if (TakeFlash(kFlashMarkOut)) on(kMarkOut);
    if (TakeFlash(kFlashCue)) on(kCue);
  }
  return lamps;
}

PanelLampRecord KnobOutput::BuildVtrLamps(int vtr) {
  KnobState& s = c_.state;
  PanelLampRecord lamps{};
  auto set = [&lamps](PanelKey k, bool value) { lamps[static_cast<size_t>(k)] = value; };
  if (vtr < 1 || vtr > kKnobVtrCount) return lamps;
  const VtrStatusRecord& st = c_.vtrs.Record(vtr);
  set(kGotoLive, st.Record);
  set(kPlay, st.Play);
  set(kStop, st.Stop);
  set(kRewind, st.Rewind);
  set(kFastForward, st.FastForward);
  if ((s.MotionLampMode == kMotionLampVar && st.Var) ||
      (s.MotionLampMode == kMotionLampJog && st.Jog) ||
      (s.MotionLampMode == kMotionLampShuttle && st.Shuttle)) {
    s.MotionLampMode = kMotionLampNone;
  }
  if (s.MotionLampMode == kMotionLampNone && !st.Shuttle && !st.Jog && !st.Var) {
    s.MotionLampActive = false;
  }
  if (!c_.settings.SearchKnobAuto || s.MotionLampActive) {
    set(kShuttle, st.Shuttle);
    set(kJog, st.Jog);
    set(kVar, st.Var);
  }
  set(kPause, st.Still);
  set(kRecall, st.Byte4Bit6);
  if (s.PanelDisplayMode == kPanelBankMode) {
    for (PanelKey k : {kBankDisplay, kPreviousBank, kNextBank, kCue, kMarkOut}) set(k, true);
  } else if (s.PanelDisplayMode == kPanelEntryMode) {
    set(kTimecodeEntry, true);
  }
  return lamps;
}

}  // namespace devices
