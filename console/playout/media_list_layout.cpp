/*
 * Turns a window size into rectangles in twips by plain arithmetic, without stored state.
 * LayOutMediaList raises the size to its minimum, derives the browser width from it, and then
 * builds each rectangle on the ones before: trees, splitter, grids, scroll bars. The remaining
 * functions turn a dropped splitter back into a tree width and give the progress strokes and the
 * fixed panel places.
 */
#include "console/playout/media_list_layout.h"

#include <algorithm>

#include "console/foundation/settings_rules.h"

namespace playout {

namespace {

int Half(int value, int n) {
  // For one pair the height comes back unchanged; for two, 1271 / 2 = 635.5 becomes the even 636.
  return static_cast<int>(foundation::RoundHalfEven(static_cast<double>(value) / n));
}

}  // namespace

MediaListLayout LayOutMediaList(int width, int height, bool quad, bool two_browsers,
                                int tree_width) {
  MediaListLayout l;
  const int w = std::max(width, kMediaListMinWidth);
  const int h0 = std::max(height, kMediaListMinHeight);
  l.width = w;
  l.height = h0;
  l.title_width = w + 200;
  l.title_text_width = w - 2435;
  if (w > 1080) {
    l.split_left = w - 1070;
    l.exit_left = w - 470;
  }
  const int b = quad ? w - 6150 : w - 12090;
  l.browser_width = b;
  l.top_strip = {kBrowserLeft, kTopStripTop, b, kTopStripHeight};
  l.tree_width = tree_width;
  l.right_left = kBrowserLeft + b + 30;
  // A hidden browser keeps empty rectangles and returns the tree width unclamped, so a narrow
  // window does not lose the width in use. A width of 13290 gives b = 1200 and still stops here.
  if (b <= 1200) return l;

  l.browser_visible = true;
  const int n = two_browsers ? 2 : 1;
  const int h = h0 - 1230;
  const int pair_height = Half(h, n);
  int tw = tree_width;
  if (tw > b) tw = b;
  if (b > 360 && tw < 180) tw = 180;
  l.tree_width = tw;
  l.trees[1] = {kBrowserLeft, kBrowserTop, tw, pair_height};
  l.trees[2] = {kBrowserLeft, kBrowserTop + pair_height + 60, tw, pair_height};
  l.tree_visible[1] = true;
  l.tree_visible[2] = n == 2;
  const int x = kBrowserLeft + tw - 1;
  l.splitter = {x, kBrowserTop, mediadb::kSplitterWidth, h};
  // The 315 is the bar's 285 plus a gap of 30. With b = 3210 and tw = 2205 the grid is 690 wide
  // from 8205, and the bar runs from 8925 to 9210, which is right_left.
  const int g = b - tw - 315;
  for (int i = 1; i <= 2; ++i) {
    l.grids[static_cast<size_t>(i)] = {x + 31, l.trees[static_cast<size_t>(i)].top, g < 1 ? 0 : g,
                                       pair_height};
  }
  l.grid_visible[1] = true;
  l.grid_visible[2] = n == 2;
  if (g >= 1) {
    l.scroll_visible[1] = true;
    l.scroll_visible[2] = n == 2;
  }
  const int bar_left = l.grids[1].left + l.grids[1].width + 30;
  for (int i = 1; i <= 2; ++i) {
    l.scroll_bars[static_cast<size_t>(i)] = {bar_left, l.trees[static_cast<size_t>(i)].top,
                                             kMediaListScrollWidth, pair_height};
  }
  return l;
}

int MediaListTreeWidthForSplitter(int splitter_left, int scale_width) {
  // Left of the tree's own edge there is no width at all: the least one is taken.
  return std::max(mediadb::TreeWidthForSplitter(splitter_left, kBrowserLeft, scale_width), 60);
}

std::vector<ProgressStroke> ProgressStrokes(int lit) {
  std::vector<ProgressStroke> strokes;
  strokes.reserve(90);
  for (int i = 1; i <= 90; ++i) {
    strokes.push_back({30 * i - 15, 15, 205, i <= lit ? 0xFFFF00 : 0x404000});
  }
  return strokes;
}

TwipsRect PanelFrame(int panel) {
  if (panel >= 1 && panel <= 4) {
    return {90, 420 + 2760 * (panel - 1), kPanelWidth, panel == 4 ? 2670 : 2640};
  }
  if (panel >= 5 && panel <= 8) return {60, 30 + 2760 * (panel - 5), kPanelWidth, 2640};
  // A panel outside 1..8 gets an empty rectangle.
  return {};
}

TwipsRect TopLabelRect(int panel) { return {1170 * (panel - 1), 30, 1275, 315}; }

TwipsRect TopDurRemRect(int panel) {
  return {panel == 1 ? -30 : 1170 * (panel - 1), 240, 1275, 315};
}

}  // namespace playout
