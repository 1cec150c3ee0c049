#pragma once

// Router takes of the rundowns. A playlist whose settings name a router (Router 1..8) and an
// output (RouterOutput) switches that output: to the input a switcher event's ID names, or to a
// server channel's own router input when the channel is rolled. Every take goes to the device
// server as the 34-character take text of levels 1 to 3, and first ends the playlist's switcher
// events that are on air, so at most one shows On-Air. Off-line playlists never take.

#include <QByteArray>
#include <QString>
#include <functional>

#include "console/rundown/rundown_store.h"

namespace foundation {
struct SettingsStore;
}

namespace rundown {

struct SwitcherTakeParts {
  RundownStore& rows;
  const foundation::SettingsStore& settings;
  // PlaylistOnline of playlist 1..4.
  std::function<bool(int playlist)> playlist_online;
  // PanelChannel and PanelCurrentRow (the row the automation last found current; below 0 none)
  // of panel 1..4 of the playlist.
  std::function<int(int playlist, int panel)> panel_channel;
  std::function<int(int playlist, int panel)> panel_current_row;
  // Hands a take to the device server for console router 1..8 (device type 2, tag 0).
  std::function<void(int router, const QByteArray& command)> send_router_take;
  // Redraws the playlist's grid with the focus, keeping its scroll position; does nothing while
  // the playlist's window is not open.
  std::function<void(int playlist)> refresh_grid;
};

class SwitcherTakes {
 public:
  explicit SwitcherTakes(SwitcherTakeParts parts);

  // Takes the source whose number the first four characters of `id` begin with. -1 when the
  // take was sent; 0, with nothing done, for an ID under four characters, an off-line playlist
  // or one without a router.
  Flag TakeSwitcherSource(int playlist, const QString& id);
  // End of the clip on `channel`: in each on-line playlist, the automatic switcher event right
  // after the row a panel of that channel was running is taken and goes on air.
  void TakeNextSwitcherEvent(int channel);
  // A rolled channel: each on-line playlist that shows it on a panel and drives the channel's
  // source router takes the channel's router input (once per such panel).
  void TakeChannelRouterSource(int channel);
  // The playlist's switcher events on air become done (not marked changed for the clients).
  void ResetSwitcherEvents(int playlist);

 private:
  bool Online(int playlist) const;
  void SendTake(int playlist, int source);

  SwitcherTakeParts parts_;
};

}  // namespace rundown
