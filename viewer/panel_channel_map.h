#pragma once

// For each playlist 1..4 and panel 1..4, the server channel that the console last reported on
// that panel (0 for none). Numbers come from the wire, so every look-up is bounds-checked.

#include <array>

namespace viewer {

class PanelChannelMap {
 public:
  static bool ValidPlaylist(int playlist) { return playlist >= 1 && playlist <= 4; }
  static bool ValidPanel(int panel) { return panel >= 1 && panel <= 4; }

  // 0 for a playlist or panel outside 1..4.
  int Channel(int playlist, int panel) const {
    if (!ValidPlaylist(playlist) || !ValidPanel(panel)) return 0;
    return map_[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
  }
  void SetChannel(int playlist, int panel, int channel) {
    if (!ValidPlaylist(playlist) || !ValidPanel(panel)) return;
    map_[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)] = channel;
  }

 private:
  std::array<std::array<int, 5>, 5> map_{};
};

}  // namespace viewer
