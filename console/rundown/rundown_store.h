#pragma once

// The rows of all playlists, the event clipboard and the playlist-server client table, in one
// object owned by the console's composition and passed by reference to whoever edits rows.

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

#include "console/rundown/rundown_event.h"

namespace rundown {

// One playlist-server client entry (0..40), indexed by the number of its connection socket.
struct PlaylistClient {
  bool PlaylistChanged = false;
  bool ReplayListChanged = false;
  bool ReplayConfigChanged = false;
  QByteArray LastTag;
  QByteArray LastReply;
};

class RundownStore {
 public:
  // Called with (playlist, row) after a row changed, so the newsroom link can take the row's
  // status back; the composition connects it.
  using EventStatusHook = std::function<void(int playlist, int row)>;

  RundownStore();

  static bool ValidList(int list) { return list >= 0 && list < kListCount; }
  static bool ValidPlaylist(int playlist) {
    return playlist >= kFirstPlaylist && playlist <= kLastPlaylist;
  }
  static bool ValidRow(int row) { return row >= kFirstRow && row <= kLastRow; }
  static bool ValidClient(int client) { return client >= 0 && client < kClientCount; }

  // The row in place; nullptr when the list or row is outside the table.
  RundownEvent* Find(int list, int row);
  const RundownEvent* Find(int list, int row) const;
  // The row in place; the caller has checked the indexes (checked in debug builds).
  RundownEvent& Event(int list, int row);
  const RundownEvent& Event(int list, int row) const;

  // Empty until the first copy; each copy replaces it whole.
  const std::optional<std::vector<RundownEvent>>& EventClipboard() const { return clipboard_; }
  void SetEventClipboard(std::vector<RundownEvent> entries) { clipboard_ = std::move(entries); }

  PlaylistClient& Client(int client) { return clients_[static_cast<std::size_t>(client)]; }
  const PlaylistClient& Client(int client) const {
    return clients_[static_cast<std::size_t>(client)];
  }
  // Empties the entry of a newly accepted connection.
  void ResetClient(int client);

  void SetEventStatusHook(EventStatusHook hook) { status_hook_ = std::move(hook); }

  // Every client has to fetch the row again; the row goes back to its newsroom system.
  // Out-of-range indexes change nothing.
  void MarkEventChanged(int playlist, int row);
  // The client fetches exactly the rows in use of the playlist.
  void MarkPlaylistForClient(int client, int playlist);

 private:
  std::vector<RundownEvent> events_;  // kListCount * kRowCount, list-major
  std::optional<std::vector<RundownEvent>> clipboard_;
  std::array<PlaylistClient, kClientCount> clients_;
  EventStatusHook status_hook_;
};

}  // namespace rundown
