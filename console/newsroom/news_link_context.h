#pragma once

// What every newsroom link reads and changes outside its own store: the settings (newsroom
// system and status return of each playlist, the link options) and the playlists' bindings.

#include <QString>
#include <functional>

#include "console/foundation/settings_store.h"
#include "console/newsroom/news_link_state.h"
#include "console/newsroom/news_story_list.h"

namespace newsroom {

using LinkLogSink = std::function<void(const QString&)>;

struct NewsLinkContext {
  foundation::SettingsStore& settings;
  NewsLinkState& state;

  std::int16_t NewsSystem(int playlist) const {
    return ValidLinkPlaylist(playlist)
               ? settings.PlaylistSettings[static_cast<std::size_t>(playlist)].NewsSystem
               : std::int16_t{-1};
  }
  bool StatusReturn(int playlist) const {
    return ValidLinkPlaylist(playlist) &&
           settings.PlaylistSettings[static_cast<std::size_t>(playlist)].StatusReturn;
  }
  // Some playlist follows socket rundown `connection` with status return on.
  bool StatusWantedFor(int connection) const {
    for (int p = kFirstLinkPlaylist; p <= kLastLinkPlaylist; ++p) {
      if (state.NewsLinkConnection(p) == connection && StatusReturn(p)) return true;
    }
    return false;
  }
  // Every playlist of `system` bound to `index` loses its binding.
  void UnbindPlaylistsOf(std::int16_t system, int index) {
    for (int p = kFirstLinkPlaylist; p <= kLastLinkPlaylist; ++p) {
      if (NewsSystem(p) != system || state.NewsLinkConnection(p) != index) continue;
      if (system == Mos && !state.Playlist(p).MosBound) continue;
      state.UnbindPlaylist(p);
    }
  }
};

}  // namespace newsroom
