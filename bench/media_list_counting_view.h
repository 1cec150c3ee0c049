#pragma once

// A media-list window that paints nothing and counts what it would have repainted, so that a
// benchmark can check the work it times really reached the window.

#include <cstddef>
#include <vector>

#include "console/playout/media_list_player.h"

namespace bench_stubs {

class CountingMediaListView : public playout::MediaListView {
 public:
  void ShowWindow() override { ++painted; }
  void ShowPanel(int) override { ++painted; }
  void ShowLayout(const playout::MediaListLayout&) override {}
  void ShowGrid(int, bool) override {}
  void FocusGrid(int) override {}
  void PaintMeter(int, const std::vector<serverlink::MeterDrawOp>& ops) override {
    painted += ops.size();
  }
  void FocusWindow() override {}
  void ShowSpeedMenu(int) override {}
  void SetDragPicture(int) override {}
  void CloseWindow() override {}
  std::size_t painted = 0;
};

}  // namespace bench_stubs
