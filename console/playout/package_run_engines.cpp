/*
 * Runs two package lists to air, each by a straight timer that feeds one channel or a mix timer
 * that alternates between two. Tick fires the due timers, and each pass moves a list on by a small
 * step: an item goes from ready to cued, armed, on air and played. The steps are decided from the
 * channel status that the link reports, so a pass that finds the server not ready returns and the
 * next one tries again. List state such as the current row, the stacked row and the active channel
 * is kept in the builder engine. Its flags use -1 for set.
 */
#include "console/playout/package_run_engines.h"

#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "platform/clock.h"

namespace playout {

namespace {

// List numbers index the arrays directly, so slot 0 goes unused and other numbers must be stopped
// here.
bool ValidList(int n) { return n == 1 || n == 2; }
bool ShortIdOk(const PackageItem& item) { return item.ShortId.size() == 8; }
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

}  // namespace

PackageRunEngine::PackageRunEngine(PackageRunServices services) : s_(std::move(services)) {}

void PackageRunEngine::StartEngine(int list, bool mix) {
  if (!ValidList(list)) return;
  const auto k = static_cast<std::size_t>(list);
  (mix ? mix_ : straight_)[k].Start(s_.clock.MonotonicMs());
}

void PackageRunEngine::StopEngine(int list, bool mix) {
  if (!ValidList(list)) return;
  const auto k = static_cast<std::size_t>(list);
  (mix ? mix_ : straight_)[k].Stop();
}

bool PackageRunEngine::Running(int list, bool mix) const {
  if (!ValidList(list)) return false;
  return (mix ? mix_ : straight_)[static_cast<std::size_t>(list)].Enabled();
}

std::int64_t PackageRunEngine::NextDueMs() const {
  std::int64_t due =
      foundation::EarlierDue(foundation::NextDueOf(straight_), foundation::NextDueOf(mix_));
  return foundation::EarlierDue(due, s_.engine.gpo_timers().NextDueMs());
}

// One clock reading serves all the timers of a pass. The GPO timers come last, after the mix pass
// that may start one.
void PackageRunEngine::Tick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  foundation::TickDueTimers(straight_, now, [this](int n) { TickStraight(n); });
  foundation::TickDueTimers(mix_, now, [this](int n) { TickMix(n); });
  s_.engine.gpo_timers().Tick(now);
}

bool PackageRunEngine::ChannelOk(int channel) const { return channel >= 1 && channel <= 32; }

// Returns 0 when there is no usable protect channel, so callers can test for a partner with > 0.
int PackageRunEngine::Partner(int channel) const {
  if (!ChannelOk(channel)) return 0;
  const int p = s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].ProtectChannel;
  return ChannelOk(p) ? p : 0;
}

bool PackageRunEngine::StackFull(int channel) const {
  const serverlink::ChannelStatusRecord& st = s_.link.Status()[channel];
  return st.Stacked == -1 && st.Status9Bit1 == -1;
}

void PackageRunEngine::Send(int channel, const QByteArray& command, bool urgent) {
  if (ChannelOk(channel)) s_.link.SendChannelCommand(channel, command, 0, urgent);
}

void PackageRunEngine::Mirror(int channel, const QByteArray& command, bool check) {
  if (ChannelOk(channel)) s_.link.SendListChannelCommand(channel, command, 0, check, false);
}

// The first command is urgent and the still and second play follow in normal order. The mirrored
// side gets just the still and the play.
void PackageRunEngine::Play(int x) {
  const QByteArray play = Bytes({0x20, 0x01});
  const QByteArray still = Bytes({0x20, 0x60});
  Send(x, play, true);
  Send(x, still);
  Send(x, play);
  Mirror(x, still, true);
  Mirror(x, play, true);
}

void PackageRunEngine::Speed(int x, int percent) {
  const QByteArray speed =
      Bytes({0x22, 0x12}) + serverlink::SpeedPercentToSpeedBytes(percent, x, s_.link.Status());
  const QByteArray still = Bytes({0x20, 0x60});
  Send(x, speed, true);
  Send(x, still);
  Send(x, speed);
  if (Partner(x) > 0) {
    Mirror(x, still, true);
    Mirror(x, speed, true);
  }
}

// Gives x the motion that y was last given, so that both channels move alike during a mix. The
// caller must make sure that y is a valid channel and that its last motion command is not empty.
void PackageRunEngine::Follow(int x, int y) {
  const QByteArray motion = s_.link.Status()[y].LastMotionCommand;
  const QByteArray still = Bytes({0x20, 0x60});
  Send(x, motion, true);
  Send(x, still);
  Send(x, motion);
  Mirror(x, still, true);
  Mirror(x, motion, true);
}

void PackageRunEngine::StackClear(int x) {
  const QByteArray clear = Bytes({0xA0, 0x06});
  Send(x, clear);
  Mirror(x, clear, false);
}

// Needs a kept out point of 4 bytes, frames first, which the callers check. For an out point of
// 10:00:01;29 the command is 44 15 29 01 00 10.
void PackageRunEngine::OutPreset(int x) {
  const QByteArray preset = Bytes({0x44, 0x15}) + s_.engine.pending_load_out(x);
  Send(x, preset);
  Send(x, preset);
}

// Speed 0 sends nothing and leaves the channel's motion as it is, 100 is a plain play, and other
// values go through the speed bytes.
void PackageRunEngine::ItemSpeed(int x, const PackageItem& item) {
  if (item.Speed == 0) return;
  if (item.Speed == 100) {
    Play(x);
  } else {
    Speed(x, item.Speed);
  }
}

void PackageRunEngine::Refresh(int n) {
  if (n == s_.engine.CurrentList()) s_.engine.RefreshPackageListGrid(n);
}

// Holds a list back until its first item is really running. Each false return leaves Starting set,
// so the next tick begins the checks again; once it is cleared, later ticks pass straight through.
bool PackageRunEngine::StartPhase(int n, int ch) {
  PackageBuilderState& st = s_.engine.state();
  const auto k = static_cast<std::size_t>(n);
  if (st.Starting[k] != -1) return true;
  if (!ChannelOk(ch)) return false;
  const serverlink::ChannelStatusTable& status = s_.link.Status();
  auto ready = [&status](int c) { return status[c].CueComplete == -1 && status[c].Stacked == 0; };
  if (!ready(ch)) return false;
  // A protect channel has to be just as ready, or the list would start with its backup behind.
  if (const int p = Partner(ch); p > 0 && !ready(p)) return false;
  if (status[ch].Valid != -1) return false;
  QByteArray& out = s_.engine.pending_load_out(ch);
  if (out.size() == 4) {
    OutPreset(ch);
    // Clearing the out point is what makes the preset go out once. The tick then ends, and a later
    // one checks the status again.
    out.clear();
    return false;
  }
  if (status[ch].Status3Bit1 != -1) return false;
  st.Starting[k] = 0;
  return true;
}

void PackageRunEngine::RunCue(int n, int channel, const PackageItem& item) {
  // The on-air question holds the list's ticks until it is answered: one question per item.
  const auto k = static_cast<std::size_t>(n);
  // Set before the call, so that a callback which runs at once is not overwritten by it.
  held_[k] = true;
  std::weak_ptr<bool> alive = alive_;
  s_.engine.CueItemOnChannel(channel, item, [this, alive, k] {
    // The answer may come after this engine is gone, so the weak pointer is tested before held_ is
    // touched.
    if (alive.expired()) return;
    held_[k] = false;
  });
}

// Runs while the stack is full, to confirm the stacked item or throw it out. If row 3 is on air,
// row 5 is stacked and row 4 has become ready, the walk meets row 4 first: the stack is cleared
// and row 5 goes back to ready, so that a later tick can stack row 4.
void PackageRunEngine::CheckFullStack(int n, int channel, bool mix) {
  PackageBuilderState& st = s_.engine.state();
  const auto k = static_cast<std::size_t>(n);
  PackageList& list = s_.engine.list(n);
  // The current row can be negative before anything has played, so the walk starts at row 0 at the
  // earliest.
  for (int i = std::max(st.CurrentRow[k], 0); i <= kPackageLastRow; ++i) {
    PackageItem& item = list[static_cast<std::size_t>(i)];
    if (item.InUse != -1) continue;
    switch (item.State) {
      case item_state::kReady:
        if (item.Skip == 0 && ShortIdOk(item) && i != st.StackedRow[k]) {
          StackClear(channel);
          if (PackageLists::ValidRow(st.StackedRow[k])) {
            PackageItem& stacked = list[static_cast<std::size_t>(st.StackedRow[k])];
            if (stacked.State != item_state::kSkipped) stacked.State = item_state::kReady;
          }
          Refresh(n);
          return;
        }
        break;
      case item_state::kCued:
        // A full stack shows that the cue has arrived. Once the stack is no longer full, the next
        // pass takes an armed item as the one now playing.
        item.State = item_state::kArmed;
        return;
      case item_state::kArmed:
        return;
      case item_state::kOnAir:
        s_.engine.UpdatePackageTimers(n, false, mix, mix);
        break;
      default:
        break;
    }
  }
}

void PackageRunEngine::GoOnAir(int n, int i, int channel) {
  PackageBuilderState& st = s_.engine.state();
  const auto k = static_cast<std::size_t>(n);
  PackageList& list = s_.engine.list(n);
  // The old row is marked played before the current row moves, since its number is lost
  // afterwards.
  if (PackageLists::ValidRow(st.CurrentRow[k])) {
    list[static_cast<std::size_t>(st.CurrentRow[k])].State = item_state::kPlayed;
  }
  st.CurrentRow[k] = i;
  PackageItem& item = list[static_cast<std::size_t>(i)];
  item.State = item_state::kOnAir;
  ItemSpeed(channel, item);
  s_.commands.ApplyItemAudioMute(channel, item.AudioLevel);
  Refresh(n);
}

void PackageRunEngine::TickStraight(int n) {
  if (!ValidList(n)) return;
  const auto k = static_cast<std::size_t>(n);
  PackageBuilderState& st = s_.engine.state();
  if (st.OnLine[k] != -1) {
    s_.engine.TakeListOffLine(n);
    // The engine's routine leaves a list already marked off line alone: its timers stop here.
    StopEngine(n, false);
    StopEngine(n, true);
    return;
  }
  // Checked after the off-line test, so a list can still be taken off line while its question is
  // open.
  if (held_[k]) return;
  const int ch = s_.engine.ProgramChannel(n);
  if (!StartPhase(n, ch)) return;
  if (st.SingleItem[k] == -1) {
    s_.engine.UpdatePackageTimers(n, true, false, false);
    return;
  }
  if (!ChannelOk(ch) || s_.link.Status()[ch].Valid != -1) return;
  if (StackFull(ch)) {
    CheckFullStack(n, ch, false);
    return;
  }
  PackageList& list = s_.engine.list(n);
  for (int i = std::max(st.CurrentRow[k], 0); i <= kPackageLastRow; ++i) {
    PackageItem& item = list[static_cast<std::size_t>(i)];
    if (item.InUse != -1) continue;
    switch (item.State) {
      case item_state::kReady:
        if (item.Skip == -1) break;
        // A ready item without auto play stops the feed here, while skipped items and those
        // without an 8-character short ID are passed over.
        if (item.AutoPlay != -1) return;
        if (!ShortIdOk(item)) break;
        s_.engine.CueItemToStack(ch, item);
        st.StackedRow[k] = i;
        item.State = item_state::kCued;
        Refresh(n);
        return;
      case item_state::kCued:
        // One item is stacked at a time: the walk waits here until the stack reports full.
        return;
      case item_state::kArmed:
        GoOnAir(n, i, ch);
        return;
      case item_state::kOnAir:
        s_.engine.UpdatePackageTimers(n, false, false, false);
        break;
      default:
        break;
    }
  }
}

void PackageRunEngine::TickMix(int n) {
  if (!ValidList(n)) return;
  const auto k = static_cast<std::size_t>(n);
  PackageBuilderState& st = s_.engine.state();
  const int a = s_.engine.ProgramChannel(n);
  const int b = s_.engine.ProgramChannel(n == 1 ? 2 : 1);
  if (st.OnLine[k] != -1) {
    s_.engine.TakeListOffLine(n);
    // The engine's routine leaves a list already marked off line alone: its timers stop here.
    StopEngine(n, false);
    StopEngine(n, true);
    return;
  }
  if (held_[k]) return;
  // While the list is starting, the active channel is its own one; later it changes with each mix.
  if (st.Starting[k] == -1) st.ActiveChannel[k] = static_cast<std::int16_t>(a);
  if (!StartPhase(n, a)) return;
  if (st.SingleItem[k] == -1) {
    s_.engine.UpdatePackageTimers(n, true, true, true);
    return;
  }
  if (!ChannelOk(a) || !ChannelOk(b)) return;
  const serverlink::ChannelStatusTable& status = s_.link.Status();
  if (status[a].Valid != -1 || status[b].Valid != -1) return;
  const int d = st.ActiveChannel[k];
  if (!ChannelOk(d)) return;
  // With channels 1 and 2 and channel 1 active, the other is 2; after a mix it is 1 again.
  const int other = d == a ? b : a;
  if (StackFull(d)) {
    CheckFullStack(n, d, true);
    return;
  }
  const foundation::MultiPointSettings& mp = s_.settings.MultiPointSettings;
  PackageList& list = s_.engine.list(n);
  // found records that some row is still ready, cued or armed; stop ends the walk once a row has
  // been dealt with or must be waited for.
  bool found = false;
  bool stop = false;
  for (int i = std::max(st.CurrentRow[k], 0); i <= kPackageLastRow && !stop; ++i) {
    PackageItem& item = list[static_cast<std::size_t>(i)];
    if (item.InUse != -1) continue;
    switch (item.State) {
      case item_state::kReady:
        found = true;
        if (item.Skip == -1) continue;
        stop = item.AutoPlay != -1;
        if (stop || !ShortIdOk(item)) continue;
        stop = true;
        st.StackedRow[k] = i;
        item.State = item_state::kCued;
        // An item with transition 1 is cued on the idle channel so that both can run together.
        // Others are stacked behind the item on the active channel.
        if (item.Transition == 1) {
          const PackageItem copy = item;
          RunCue(n, other, copy);
        } else {
          s_.engine.CueItemToStack(d, item);
        }
        Refresh(n);
        break;
      case item_state::kCued: {
        found = true;
        stop = true;
        if (item.Transition != 1) break;
        double rem = s_.engine.RemainingItemTime(n, d);
        // A request to mix now is used up here and counts as no time remaining, which passes the
        // test below at once. Otherwise, with MixFrames at 15, the mix waits at 16 frames left and
        // starts at 15.
        if (i == st.MixNowRow) {
          st.MixNowRow = kNoMixRow;
          rem = 0;
        }
        if (rem > mp.MixFrames) break;
        s_.engine.gpo_timers().StartMixGpo(s_.settings.IsPal, s_.clock.MonotonicMs());
        // The incoming channel copies the outgoing motion only if that is known and not in
        // reverse; otherwise it plays normally.
        if (status[d].Reverse == 0 && !status[d].LastMotionCommand.isEmpty()) {
          Follow(other, d);
        } else {
          Play(other);
        }
        if (s_.point_knob) s_.point_knob(other);
        item.State = item_state::kArmed;
        break;
      }
      case item_state::kArmed:
        found = true;
        stop = true;
        // A mix swaps the pair: the incoming channel becomes the active one.
        if (item.Transition == 1) st.ActiveChannel[k] = static_cast<std::int16_t>(other);
        GoOnAir(n, i, st.ActiveChannel[k]);
        break;
      case item_state::kOnAir:
        s_.engine.UpdatePackageTimers(n, false, true, true);
        break;
      default:
        break;
    }
  }
  if (found) return;
  // Nothing left to feed: the last item's kept out point stops it when Mix_Stop asks.
  for (int x : {a, b}) {
    // Only the active channel counts, and only while it still belongs to the pair.
    if (d != x) continue;
    QByteArray& out = s_.engine.pending_load_out(x);
    if (out.size() != 4) continue;
    if (mp.MixStop) OutPreset(x);
    // Cleared even when MixStop is off, so the out point is dealt with once and not on every later
    // tick.
    out.clear();
  }
}

}  // namespace playout
