/*
 * Turns rundown state into router takes: a source number joins the playlist's router output in one
 * take text, which goes out through the send_router_take callback. All three ways to take end the
 * events on air before they send, and the end-of-clip path does so by calling TakeSwitcherSource.
 * The class keeps no record of its own; rows, settings and panel positions are read afresh through
 * parts_ on each call.
 */
#include "console/rundown/switcher_takes.h"

#include <cmath>
#include <limits>

#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/settings_store.h"

namespace rundown {

namespace {

constexpr int kPanels = 4;

const foundation::PlaylistSettings& PlaylistOf(const foundation::SettingsStore& s, int playlist) {
  return s.PlaylistSettings[static_cast<std::size_t>(playlist)];
}

// The switcher source an event's ID names: the number the first four characters begin with,
// rounded half to even; 0 when there is none.
int SourceNumber(const QString& id) {
  const double value = foundation::RoundHalfEven(foundation::LeadingNumber(id.left(4)));
  // The range is tested while the value is still a double, since converting a non-finite or too
  // large double to int is undefined behaviour.
  if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    return 0;
  }
  return static_cast<int>(value);
}

}  // namespace

SwitcherTakes::SwitcherTakes(SwitcherTakeParts parts) : parts_(std::move(parts)) {}

bool SwitcherTakes::Online(int playlist) const {
  // An unset callback counts as off-line.
  return parts_.playlist_online && parts_.playlist_online(playlist);
}

void SwitcherTakes::SendTake(int playlist, int source) {
  const foundation::PlaylistSettings& p = PlaylistOf(parts_.settings, playlist);
  const QByteArray take =
      router_names::BuildRouterTakeText(router_names::kSwitcherTakeLevels, source, p.RouterOutput);
  if (parts_.send_router_take) parts_.send_router_take(p.Router, take);
}

void SwitcherTakes::ResetSwitcherEvents(int playlist) {
  if (!RundownStore::ValidPlaylist(playlist)) return;
  bool changed = false;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    RundownEvent& e = parts_.rows.Event(playlist, row);
    if (e.in_use() && e.Type == kTypeServer && e.Device == kDeviceSwitcher &&
        e.RunState == kRunOnAir) {
      e.RunState = kRunDone;
      changed = true;
    }
  }
  if (changed && parts_.refresh_grid) parts_.refresh_grid(playlist);
}

Flag SwitcherTakes::TakeSwitcherSource(int playlist, const QString& id) {
  // ValidPlaylist stands first because the later tests use the playlist number as an index into
  // the settings.
  if (!RundownStore::ValidPlaylist(playlist) || id.size() < 4 || !Online(playlist) ||
      PlaylistOf(parts_.settings, playlist).Router <= 0) {
    return kClear;
  }
  ResetSwitcherEvents(playlist);
  SendTake(playlist, SourceNumber(id));
  return kSet;
}

void SwitcherTakes::TakeNextSwitcherEvent(int channel) {
  for (int p = kFirstPlaylist; p <= kLastPlaylist; ++p) {
    if (!Online(p)) continue;
    int row = -1;
    for (int panel = 1; panel <= kPanels; ++panel) {
      if (parts_.panel_channel && parts_.panel_channel(p, panel) == channel &&
          parts_.panel_current_row) {
        // No break: when several panels show the channel, the highest-numbered one sets the row.
        row = parts_.panel_current_row(p, panel);
      }
    }
    if (row < 0 || row + 1 > kLastRow) continue;
    RundownEvent& next = parts_.rows.Event(p, row + 1);
    if (!next.in_use() || next.Type != kTypeServer || next.Device != kDeviceSwitcher ||
        next.ManualStart != 0) {
      continue;
    }
    if (TakeSwitcherSource(p, next.Id) == kSet) {
      // Set only after the take, whose reset turns every on-air switcher event of the playlist to
      // done; set earlier, this row would be ended by its own take.
      next.RunState = kRunOnAir;
      if (parts_.refresh_grid) parts_.refresh_grid(p);
    }
  }
}

void SwitcherTakes::TakeChannelRouterSource(int channel) {
  if (channel < 1 || channel > foundation::kServerChannelCount) return;
  const foundation::ServerChannelSettings& c =
      parts_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)];
  for (int p = kFirstPlaylist; p <= kLastPlaylist; ++p) {
    for (int panel = 1; panel <= kPanels; ++panel) {
      if (!parts_.panel_channel || parts_.panel_channel(p, panel) != channel) continue;
      const std::int16_t router = PlaylistOf(parts_.settings, p).Router;
      if (!Online(p) || router <= 0 || router != c.SourceRouter) continue;
      // On a second matching panel this finds nothing left on air, so the grid isn't redrawn
      // again, though the take is sent again.
      ResetSwitcherEvents(p);
      SendTake(p, c.SourceInput);
    }
  }
}

}  // namespace rundown
