/*
 * Advances the events of a playlist through their run states, once per call of Tick, by comparing
 * each row with the clip its channel holds and with the channel's playing and tally state. Tick
 * first serves the requests raised by GPI, then walks the rows from top to bottom, and last
 * cancels stacked clips that no row wants. The order matters: a server row records itself as its
 * panel's current row, and the rows below it are cued or stacked relative to that. Scratch data
 * holds the wishes and the redraw flag of one tick.
 */
#include "console/rundown/rundown_automation.h"

#include <algorithm>

#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/timecode.h"
#include "console/rundown/as_run_log.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_checks.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace rundown {
namespace {

constexpr char kStackCommand[] = "\xA8\x04";
constexpr char kLoadCommand[] = "\xC8\x4A";
constexpr int kLoadTag = 5;

QByteArray WireId(const QString& id) { return platform::ToAnsi(serverlink::PadClipId(id)); }

}  // namespace

RundownAutomation::RundownAutomation(AutomationParts parts) : parts_(parts) {}

float RundownAutomation::Now() const { return foundation::SecondsSinceMidnight(parts_.clock); }

// Each channel is asked at most once until ForgetLoaded, so the rows of a pass are compared with
// one consistent ID. The channel must lie in 0 to kLastChannel, since it indexes the cache
// unchecked; callers test it first. Channel 0 yields an empty ID.
const QString& RundownAutomation::Loaded(int channel) {
  const auto c = static_cast<std::size_t>(channel);
  if (!loaded_read_[c]) {
    loaded_[c] = channel >= 1 ? parts_.channels.LoadedId(channel) : QString();
    loaded_read_[c] = true;
  }
  return loaded_[c];
}

void RundownAutomation::Mark(int playlist, int row) {
  parts_.rows.MarkEventChanged(playlist, row);
  scratch_.redraw = true;
}

void RundownAutomation::SetRunState(int playlist, int row, RundownEvent& event,
                                    std::uint8_t state) {
  event.RunState = state;
  Mark(playlist, row);
}

void RundownAutomation::SetRunState2(int playlist, int row, RundownEvent& event,
                                     std::uint8_t state) {
  event.RunState2 = state;
  Mark(playlist, row);
}

// Both devices of the event are done, marked once.
void RundownAutomation::SetDone(int playlist, int row, RundownEvent& event) {
  event.RunState = kRunDone;
  event.RunState2 = kRunDone;
  Mark(playlist, row);
}

// Does not mark the row: callers follow it with SetRunState, whose mark also covers the new time.
void RundownAutomation::SetStartTimeNow(RundownEvent& event) {
  const TimecodeParts now = parts_.as_run.GetTimeOfDayTimecode(parts_.settings.IsPal);
  event.StartTime[kFrames] = now.frames;
  event.StartTime[kSeconds] = now.seconds;
  event.StartTime[kMinutes] = now.minutes;
  event.StartTime[kHours] = now.hours;
}

void RundownAutomation::WriteAsRun(int playlist, const RundownEvent& event) {
  parts_.as_run.WriteAsRunLine(playlist, AsRunEntryFromEvent(event), parts_.settings.IsPal);
}

void RundownAutomation::Send(int channel, QByteArrayView command) {
  // Channel 0 belongs to no server: the link sends nothing for it.
  if (channel < 1 || channel > kLastChannel) return;
  parts_.sender.SendChannelCommand(channel, command, 0, false);
}

// --- The tick --------------------------------------------------------------------------------

void RundownAutomation::Tick(int playlist, AutomationWindow* window) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  const auto p = static_cast<std::size_t>(playlist);
  RundownWindowTables& t = parts_.tables;

  // Tally timers are started for an offline playlist too, since this comes before the Online test.
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = t.Channel(playlist, panel);
    if (foundation::ValidServerChannelOrNone(ch) &&
        parts_.gpi.ChannelTally[static_cast<std::size_t>(ch)] && window != nullptr) {
      window->StartTallyTimer(panel);
    }
  }
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    // Cleared before the Online test, so an offline playlist has no current rows. LoadedRow relies
    // on -1 to recognise the first match of a panel.
    t.PanelCurrentRow[p][static_cast<std::size_t>(panel)] = -1;
  }
  if (!t.Online(playlist)) return;

  scratch_.redraw = false;
  scratch_.switcher_panel = 0;
  scratch_.next_clip_wanted.reset();
  scratch_.next_clip_id.fill(QString());
  ForgetLoaded();

  const int cue_next = parts_.gpi.GpiCueNextChannel[p];
  if (cue_next >= 1) {
    // With no current row the finder returns -1 and the search starts at row 0. The request is
    // dropped afterwards whether or not a row was cued.
    CueNextEvent(playlist, FindChannelCurrentRow(playlist, cue_next), cue_next);
    parts_.gpi.GpiCueNextChannel[p] = 0;
  }
  if (parts_.gpi.GpiCueRequest[p]) {
    parts_.gpi.GpiCueRequest[p] = false;
    RunGpiGridCommand(playlist, window, kPopupCue);
  }
  if (parts_.gpi.GpiRollRequest[p]) {
    parts_.gpi.GpiRollRequest[p] = false;
    RunGpiGridCommand(playlist, window, kPopupRoll);
  }
  if (parts_.gpi.GpiRollTopRequest[p]) parts_.gpi.GpiRollTopRequest[p] = false;
  // The pop-up commands may have loaded clips or changed rows: read the channels afresh.
  ForgetLoaded();

  // Top to bottom is required: SwitcherRow uses the panel left by the last server row, and
  // Stackable needs the current row found above.
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    RundownEvent& event = parts_.rows.Event(playlist, row);
    if (event.InUse != 1 || event.Type != kTypeServer) continue;
    if (event.Device == kDeviceSwitcher) {
      SwitcherRow(playlist, row, event);
    } else if (event.Device == kDeviceServer) {
      ServerRow(playlist, row, event);
    }
  }

  // Only after all rows have stated which clip they want can an unwanted stack be told apart.
  StackCancelPass(playlist);
  ForgetLoaded();

  if (scratch_.redraw && window != nullptr) {
    window->RefreshGrid(t.PlaylistWindowActive[p] != 0);
  }
}

void RundownAutomation::RunGpiGridCommand(int playlist, AutomationWindow* window, int item) {
  if (window == nullptr || popup_ == nullptr) return;
  const auto [row, row_sel] = window->SelectionRows();
  popup_->RunGridPopupCommand(playlist, std::min(row, row_sel), std::max(row, row_sel), item);
}

// A switcher row belongs to the panel of the nearest server row above it. Rows above the first
// server row belong to no panel and are left alone.
void RundownAutomation::SwitcherRow(int playlist, int row, RundownEvent& event) {
  const int panel = scratch_.switcher_panel;
  if (panel < kFirstPanel || panel > kLastPanel) return;
  const int current =
      parts_.tables
          .PanelCurrentRow[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
  // The pass has not met the current row yet, or there is none, so a switcher row above it keeps
  // its state.
  if (current < 0) return;
  // With the current row at 5, row 6 may be cued, while row 7 loses any cue it had.
  if (row == current + 1) {
    if (event.MediaState != kMediaValidUnchecked) return;
    if (event.RunState <= kRunCueing) {
      if (event.ManualStart == 0) SetRunState(playlist, row, event, kRunCued);
    } else if (event.ManualStart == kSet) {
      SetRunState(playlist, row, event, kRunIdle);
    }
  } else if (event.RunState >= kRunCued && event.RunState <= kRunCuedLoaded) {
    SetRunState(playlist, row, event, kRunIdle);
  }
}

void RundownAutomation::ServerRow(int playlist, int row, RundownEvent& event) {
  const int panel = event.Panel;
  // The switcher rows below follow this row's panel, also one outside the window's four.
  scratch_.switcher_panel = panel;
  if (panel > kLastPanel) return;
  const int ch = parts_.tables.Channel(playlist, panel);
  if (!foundation::ValidServerChannelOrNone(ch)) return;
  // Without a channel the panel never gets a current row, so UnloadedRow cannot stack anything and
  // only winds the row's state down.
  if (ch < 1 || Loaded(ch) != event.ServerId) {
    UnloadedRow(playlist, row, event, panel, ch);
    return;
  }
  LoadedRow(playlist, row, event, panel, ch);
}

// --- Run states of a row whose clip is loaded ------------------------------------------------

void RundownAutomation::LoadedRow(int playlist, int row, RundownEvent& event, int panel, int ch) {
  AutomationChannels& c = parts_.channels;
  const int partner = c.ProtectChannel(ch);
  const bool second_loaded =
      partner >= 1 && partner <= kLastChannel && Loaded(partner) == event.ServerId2;
  std::int16_t& current =
      parts_.tables
          .PanelCurrentRow[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
  // Taken before the row claims the panel: the first row holding the loaded ID becomes current,
  // and later ones are duplicates.
  const bool duplicate = current != -1;

  if (duplicate) {
    DuplicateRow(playlist, row, event, current);
  } else {
    current = static_cast<std::int16_t>(row);
    const foundation::PlaylistSettings& settings =
        parts_.settings.PlaylistSettings[static_cast<std::size_t>(playlist)];
    const bool tally_enable = settings.TallyEnable;
    const bool tally = parts_.gpi.ChannelTally[static_cast<std::size_t>(ch)];
    const bool playing = c.Playing(ch);
    const bool recording = c.Recording(ch);
    switch (event.RunState) {
      case kRunIdle:
      case kRunCueing:
        if (!serverlink::IsWithinThreeSeconds(parts_.settings.IsPal, c.CurrentTimecode(ch),
                                              c.LoadedEom(ch))) {
          SetRunState(playlist, row, event, kRunCuedLoaded);
        }
        break;
      case kRunCued:
      case kRunCued3:
      case kRunCuedLoaded:
        if (!playing || recording) break;
        // With no tally the row goes to pre-roll; when tally is not enabled the next tick puts it
        // on air if the channel still plays and does not record.
        if (tally) {
          SetStartTimeNow(event);
          SetRunState(playlist, row, event, kRunOnAir);
        } else {
          SetRunState(playlist, row, event, kRunPreRoll);
        }
        break;
      case kRunPreRoll:
      case 6:
        if (!playing) {
          SetRunState(playlist, row, event, kRunCuedLoaded);
        } else if (!recording && (!tally_enable || tally)) {
          SetStartTimeNow(event);
          SetRunState(playlist, row, event, kRunOnAir);
        }
        break;
      case kRunOnAir:
        // Without tally control the end of playback ends the on-air state; with it the loss of
        // tally does, even while the clip still plays. Each of these exits writes the as-run line,
        // which is why UnloadedRow writes none for a row in post-roll.
        if (!tally_enable) {
          if (!playing) {
            SetRunState(playlist, row, event, kRunPostRoll);
            WriteAsRun(playlist, event);
          }
        } else if (!tally) {
          SetRunState(playlist, row, event, kRunPostRoll);
          if (event.TallyCueNext == kSet) {
            // Cue-next skips the wait in post-roll: the search starts below this row, and the row
            // is done at once.
            CueNextEvent(playlist, row, ch);
            SetDone(playlist, row, event);
          }
          WriteAsRun(playlist, event);
        }
        if (settings.PulseMasterGpo < 1 || event.Gpo != kSet) {
          c.DisarmEndPulse(ch);
        } else {
          // The setting counts from 1, with anything lower meaning off, while the call takes one
          // less: a setting of 3 passes 2.
          c.ArmEndPulse(ch, settings.PulseMasterGpo - 1);
        }
        break;
      case kRunPostRoll:
        if (tally_enable && tally) {
          if (playing && !recording) {
            SetStartTimeNow(event);
            SetRunState(playlist, row, event, kRunOnAir);
          }
        } else if (event.TallyCueNext == 0 && !playing) {
          if (settings.DoneAdvance) CueNextEvent(playlist, row, ch);
          SetDone(playlist, row, event);
        }
        break;
      case 9:
      case kRunDone:
        // Gives up the panel, so a later row with the same clip can become current: with row 3
        // done and the clip again in row 7, row 7 is current in the same pass.
        current = -1;
        break;
      default:
        break;
    }
  }

  // Runs after the switch, so the second device takes over the state set in this very tick.
  if (second_loaded) {
    if (event.RunState2 != event.RunState) SetRunState2(playlist, row, event, event.RunState);
  } else if (event.RunState2 != kRunIdle) {
    SetRunState2(playlist, row, event, kRunIdle);
  }

  // The loaded clip may be wanted again right after itself, so a duplicate is also treated as a
  // row waiting to be stacked.
  if (duplicate) UnloadedRow(playlist, row, event, panel, ch);
}

// A row holding the loaded ID below the panel's current row.
void RundownAutomation::DuplicateRow(int playlist, int row, RundownEvent& event, int current) {
  // Runs before UnloadedRow on the same row. A duplicate on air is reset to idle here, so
  // UnloadedRow does not write an as-run line for it.
  switch (event.RunState) {
    case kRunIdle:
    case kRunDone:
      break;
    case kRunCuedLoaded:
      if (row == current + 1 && event.ManualStart == 0) break;
      SetRunState(playlist, row, event, kRunIdle);
      break;
    default:
      SetRunState(playlist, row, event, kRunIdle);
      break;
  }
}

// --- Next-clip stacking and rows whose clip is not loaded ------------------------------------

bool RundownAutomation::Stackable(int current, int row, const RundownEvent& event,
                                  std::uint8_t media) const {
  // The test of `current` is needed because with -1 row 0 would pass as the next row.
  return current >= 0 && row == current + 1 && media == kMediaValid && event.ManualStart == 0;
}

void RundownAutomation::WantNextClip(int channel, const QString& id) {
  if (!foundation::ValidServerChannelOrNone(channel)) return;
  scratch_.next_clip_wanted[static_cast<std::size_t>(channel)] = true;
  scratch_.next_clip_id[static_cast<std::size_t>(channel)] = id;
}

// Whether a Cued next event stays Cued: the server holds a stacked clip, or it was asked to
// stack this very clip less than 2.64 s ago while the channel plays.
bool RundownAutomation::KeepStack(int channel, const QString& id, bool stackable) {
  if (!stackable) return false;
  WantNextClip(channel, id);
  AutomationChannels& c = parts_.channels;
  if (c.Stacked(channel)) {
    // Each sighting of the stack restarts the grace time: last seen at 100.0, the cue survives its
    // absence at 102.0 but not at 103.0.
    c.SetStackRequestTime(channel, Now());
    return true;
  }
  if (!c.Playing(channel) || c.StackRequestId(channel) != id) return false;
  const float now = Now();
  const float stored = c.StackRequestTime(channel);
  // A request made at this very time of day has had no time at all, not a whole day.
  const float elapsed = now == stored ? 0.0f : foundation::SecondsSince(parts_.clock, stored);
  return elapsed < kStackKeepSeconds;
}

void RundownAutomation::StackClip(int channel, const QString& id) {
  AutomationChannels& c = parts_.channels;
  // The recorded ID is what KeepStack and StackCancelPass compare with; the request time is left
  // to the caller.
  c.SetStackRequest(channel, id);
  c.DisarmLoop(channel);
  Send(channel, QByteArray(kStackCommand, 2) + WireId(id));
}

void RundownAutomation::UnloadedRow(int playlist, int row, RundownEvent& event, int panel, int ch) {
  AutomationChannels& c = parts_.channels;
  const int current =
      parts_.tables
          .PanelCurrentRow[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];

  const bool stackable = Stackable(current, row, event, event.MediaState);
  switch (event.RunState) {
    case kRunIdle:
    case kRunCueing:
      if (!stackable) break;
      WantNextClip(ch, event.ServerId);
      // When another clip is already stacked nothing is sent, yet the row counts as cued.
      // StackCancelPass then cancels the stack because the recorded ID differs; once the stack is
      // gone KeepStack fails, the row falls to idle and the next tick can stack its clip.
      if (!c.Stacked(ch)) {
        StackClip(ch, event.ServerId);
        c.SetStackRequestTime(ch, Now());
      }
      SetRunState(playlist, row, event, kRunCuedLoaded);
      break;
    case kRunCuedLoaded:
      if (!KeepStack(ch, event.ServerId, stackable)) SetRunState(playlist, row, event, kRunIdle);
      break;
    case kRunOnAir:
      // The clip left the channel while on air, so the event ends here and is logged after its
      // state is final.
      SetDone(playlist, row, event);
      WriteAsRun(playlist, event);
      break;
    case kRunPostRoll:
      SetDone(playlist, row, event);
      break;
    case 9:
    case kRunDone:
      break;
    default:
      // Cued and pre-rolling rows end here: without their clip the state no longer holds.
      SetRunState(playlist, row, event, kRunIdle);
      break;
  }

  const int partner = c.ProtectChannel(ch);
  if (!foundation::ValidServerChannelOrNone(partner)) return;
  const bool stackable2 = Stackable(current, row, event, event.MediaState2);
  switch (event.RunState2) {
    case kRunIdle:
    case kRunCueing:
      if (!stackable2) break;
      WantNextClip(partner, event.ServerId2);
      if (!c.Stacked(partner)) StackClip(partner, event.ServerId2);
      c.SetStackRequestTime(partner, Now());
      SetRunState2(playlist, row, event, kRunCuedLoaded);
      break;
    case kRunCuedLoaded:
      if (!KeepStack(partner, event.ServerId2, stackable2)) {
        SetRunState2(playlist, row, event, kRunIdle);
      }
      break;
    case kRunOnAir:
    case kRunPostRoll:
      SetRunState2(playlist, row, event, kRunDone);
      break;
    case 9:
    case kRunDone:
      break;
    default:
      SetRunState2(playlist, row, event, kRunIdle);
      break;
  }
}

// A stacked clip that no event of the playlist wants, or another clip than the one wanted, is
// cancelled on the channels of the window's panels; a looping channel keeps its stack.
void RundownAutomation::StackCancelPass(int playlist) {
  AutomationChannels& c = parts_.channels;
  for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
    const int ch = parts_.tables.Channel(playlist, panel);
    if (ch < 1 || ch > kLastChannel || c.LoopArmed(ch)) continue;
    const auto index = static_cast<std::size_t>(ch);
    // A wish is compared with the last requested ID, not with what the server holds.
    const bool cancel = scratch_.next_clip_wanted[index]
                            ? scratch_.next_clip_id[index] != c.StackRequestId(ch)
                            : c.Stacked(ch);
    if (!cancel) continue;
    Send(ch, QByteArray("\xA0\x06", 2));
    Send(ch, QByteArray("\xA0\x07", 2));
    c.DisarmEndPulse(ch);
  }
}

// --- Finding the current row and cueing the next event ---------------------------------------

int RundownAutomation::FindChannelCurrentRow(int playlist, int channel) {
  if (!RundownStore::ValidPlaylist(playlist) || !foundation::ValidServerChannelOrNone(channel))
    return -1;
  int idle = -1, cued = -1, on_air = -1, done = -1;
  const QString loaded = channel >= 1 ? parts_.channels.LoadedId(channel) : QString();
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const RundownEvent& event = parts_.rows.Event(playlist, row);
    if (event.InUse != 1 || event.Panel > kLastPanel) continue;
    if (parts_.tables.Channel(playlist, event.Panel) != channel) continue;
    if (event.ServerId != loaded) continue;
    // Later rows overwrite earlier ones, so each variable ends with the last matching row of the
    // playlist.
    if (event.RunState <= kRunCueing) {
      idle = row;
    } else if (event.RunState <= kRunCuedLoaded) {
      cued = row;
    } else if (event.RunState <= kRunPostRoll) {
      on_air = row;
    } else if (event.RunState <= kRunDone) {
      done = row;
    }
  }
  // A row already started outranks a done one, which outranks a cued one. With row 4 done and row
  // 5 cued for the same clip the result is 4, so CueNextEvent starts at row 5 instead of passing
  // over it.
  if (on_air >= 0) return on_air;
  if (done >= 0) return done;
  if (cued >= 0) return cued;
  return idle;
}

bool RundownAutomation::CueNextEvent(int playlist, int row, int channel) {
  if (!RundownStore::ValidPlaylist(playlist) || !foundation::ValidServerChannelOrNone(channel))
    return false;
  AutomationChannels& c = parts_.channels;
  // These do not depend on the row: while one fails no row qualifies.
  if (c.KeyLocked(channel) || c.EjectPending(channel) || !c.Online(channel)) return false;
  for (int r = std::max(row, -1) + 1; r <= kLastRow; ++r) {
    RundownEvent& event = parts_.rows.Event(playlist, r);
    if (event.InUse != 1 || event.Type != kTypeServer || event.Device != kDeviceServer) continue;
    if (event.Panel > kLastPanel) continue;
    if (parts_.tables.Channel(playlist, event.Panel) != channel) continue;
    // ManualStart is not tested, so a manual row is cued as well; a row that started or finished
    // is passed over.
    if (event.MediaState < kMediaValid || event.RunState > kRunCuedLoaded) continue;

    // LoadedRow can turn this into kRunCuedLoaded once the channel reports the ID as loaded.
    SetRunState(playlist, r, event, kRunCueing);
    const QByteArray id = WireId(event.ServerId);
    c.SetCueId(channel, id);
    parts_.sender.SendChannelCommand(channel, QByteArray(kLoadCommand, 2) + id, kLoadTag, false);
    const int partner = c.ProtectChannel(channel);
    const QByteArray id2 = WireId(event.ServerId2);
    // A partner out of range is recorded under channel 0. The second command still goes out by the
    // first channel's number.
    c.SetCueId(foundation::ValidServerChannelOrNone(partner) ? partner : 0, id2);
    parts_.sender.SendListChannelCommand(channel, QByteArray(kLoadCommand, 2) + id2, kLoadTag,
                                         false, false);
    return true;
  }
  return false;
}

}  // namespace rundown
