#include "console/newsroom/news_link_state.h"

namespace newsroom {

void NewsLinkState::UnbindPlaylist(int playlist) {
  if (!ValidLinkPlaylist(playlist)) return;
  PlaylistNewsLink& link = Playlist(playlist);
  link.NewsLinkConnection = 0;
  link.MosBound = false;
  link.NewsLinkFile.clear();
  link.FileTime = NewsLinkFileTime{};
  link.FileLook = NewsFileLook{};
}

void NewsLinkState::BindPlaylist(int playlist, int index, bool mos) {
  if (!ValidLinkPlaylist(playlist)) return;
  PlaylistNewsLink& link = Playlist(playlist);
  link.NewsLinkFile.clear();
  link.FileTime = NewsLinkFileTime{};
  link.FileLook = NewsFileLook{};
  link.NewsLinkConnection = static_cast<std::int16_t>(index);
  link.MosBound = mos;
}

bool NewsLinkState::TakeRedrawPending(int playlist) {
  if (!ValidLinkPlaylist(playlist)) return false;
  PlaylistNewsLink& link = Playlist(playlist);
  const bool pending = link.PlaylistRedrawPending;
  link.PlaylistRedrawPending = false;
  return pending;
}

}  // namespace newsroom
