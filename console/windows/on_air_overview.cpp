/*
 * Copies the link's stored channel state into 32 rows and separately asks channels for fresh
 * state. Poll only sends; what comes back reaches the grid when Refresh next reads the link.
 */
#include "console/windows/on_air_overview.h"

#include "console/foundation/settings_store.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace windows {

OnAirOverview::OnAirOverview(ServerWindowServices& services)
    : Overview(services.clock, 32, kFormInactive, kFormActive), s_(services) {
  // Labels are set here so the rows have names before the first Refresh.
  for (size_t n = 1; n <= 32; ++n) rows_[n].label = s_.settings.ServerChannelSettings[n].Label;
}

void OnAirOverview::KeyDown(int virtual_key, int shift) {
  s_.shortcut_keys.HandleChannelShortcutKey(virtual_key, shift, false);
}

void OnAirOverview::Refresh() {
  for (int n = 1; n <= 32; ++n) {
    OverviewRow& row = rows_[static_cast<size_t>(n)];
    const serverlink::ChannelStatusRecord& status = s_.link.Status()[n];
    row.label = s_.settings.ServerChannelSettings[static_cast<size_t>(n)].Label;
    row.timecode = s_.link.Link(n).CurrentTimecode;
    row.status = status.StatusText;
    // Only -1 counts as set, so a value of 1 would leave the row grey. Recording is tested first:
    // with both flags at -1 the row is red.
    if (status.Recording == -1) {
      row.colour = {255, 0, 0};
    } else if (status.Playing == -1) {
      row.colour = {0, 255, 0};
    } else {
      row.colour = {128, 128, 128};
    }
  }
}

void OnAirOverview::Poll(int ch) {
  for (size_t w = 1; w <= 8; ++w) {
    // A channel in a window is polled by the link already; its turn is not made up.
    if (s_.bindings.ServerWindowChannel[w] == ch || s_.bindings.SegmentWindowChannel[w] == ch) {
      // A shown channel uses up its turn with nothing sent.
      return;
    }
  }
  s_.link.SendChannelCommand(ch, QByteArray("\x61\x20\x0B", 3), 0);
  s_.link.SendChannelCommand(ch, QByteArray("\x61\x0C\x03", 3), 0);
}

}  // namespace windows
