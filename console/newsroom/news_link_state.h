#pragma once

// What each playlist 1..4 follows: the socket rundown it is bound to, or the newsroom file it
// is linked to, and whether its grid waits for a redraw after a merge. Entry 0 exists and is
// never used.

#include <QString>
#include <array>
#include <cstdint>

namespace newsroom {

inline constexpr int kFirstLinkPlaylist = 1;
inline constexpr int kLastLinkPlaylist = 4;

inline bool ValidLinkPlaylist(int playlist) {
  return playlist >= kFirstLinkPlaylist && playlist <= kLastLinkPlaylist;
}

// The file system's last-write time as last seen, as two 32-bit halves; 0 and 0 = not seen.
struct NewsLinkFileTime {
  std::uint32_t High = 0;
  std::uint32_t Low = 0;
  bool operator==(const NewsLinkFileTime&) const = default;
};

// The linked file as the change test last looked at it: its last-write time (a file time) and
// its size. Tells a file that is still being written from one that has settled.
struct NewsFileLook {
  std::uint64_t WriteTime = 0;
  std::int64_t Size = -1;
  bool operator==(const NewsFileLook&) const = default;
};

struct PlaylistNewsLink {
  // iNews and KTRX: the connection whose rundown feeds the playlist, 0 = none. MOS: the store
  // index of the running order, valid only while MosBound is set.
  std::int16_t NewsLinkConnection = 0;
  // A MOS binding has its own "none": index 0 is a running order like any other, so an unbound
  // playlist must not follow it.
  bool MosBound = false;
  QString NewsLinkFile;
  NewsLinkFileTime FileTime;
  NewsFileLook FileLook;
  bool PlaylistRedrawPending = false;
};

class NewsLinkState {
 public:
  PlaylistNewsLink& Playlist(int playlist) { return playlists_[Index(playlist)]; }
  const PlaylistNewsLink& Playlist(int playlist) const { return playlists_[Index(playlist)]; }

  std::int16_t NewsLinkConnection(int playlist) const {
    return Playlist(playlist).NewsLinkConnection;
  }

  // The playlist's link is released: no socket rundown, no file.
  void UnbindPlaylist(int playlist);
  // Binds the playlist to socket rundown or MOS running order `index`; the file link goes.
  void BindPlaylist(int playlist, int index, bool mos);

  // Takes and clears the playlist's redraw request.
  bool TakeRedrawPending(int playlist);

 private:
  static std::size_t Index(int playlist) {
    return ValidLinkPlaylist(playlist) ? static_cast<std::size_t>(playlist) : 0;
  }
  std::array<PlaylistNewsLink, kLastLinkPlaylist + 1> playlists_{};
};

}  // namespace newsroom
