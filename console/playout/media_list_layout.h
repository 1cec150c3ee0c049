#pragma once

// The media list window's geometry in twips: panels 1..4 at fixed places on the left, the
// catalogue browser in the middle (one or two tree-and-grid pairs with a splitter and flat scroll
// bars, below the top strip) whose width follows the window, and panels 5..8 in a container
// that moves with the browser's right edge. The same rectangles as the catalogue window's
// (mediadb::LayOutBrowser), for the player's window.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/mediadb/catalogue_browser_logic.h"

namespace playout {

using mediadb::TwipsRect;

inline constexpr int kMediaListMinWidth = 12240;
inline constexpr int kMediaListMinHeight = 2500;
inline constexpr int kMediaListTitleHeight = 345;
// picTitle, the top strip, and the browser below it.
inline constexpr int kBrowserLeft = 5970;
inline constexpr int kTopStripTop = 390;
inline constexpr int kTopStripHeight = 555;
inline constexpr int kBrowserTop = 960;
inline constexpr int kMediaListTreeWidth = 2205;
inline constexpr int kMediaListScrollWidth = 285;
// picRight, the container of panels 5..8, as designed.
inline constexpr int kRightColumnDesignLeft = 15240;
inline constexpr int kRightColumnWidth = 5955;
inline constexpr int kRightColumnHeight = 11415;
// The panel's own controls.
inline constexpr TwipsRect kPanelMeter = {4050, 630, 345, 1815};  // from the frame's corner
inline constexpr TwipsRect kPanelProgress = {180, 1740, 2745, 225};
inline constexpr int kPanelWidth = 5820;

struct MediaListLayout {
  int width = 0;                  // W, at least 12240
  int height = 0;                 // H0, at least 2500
  int title_width = 0;            // picFORM
  int title_text_width = 0;       // imgFORM and lblFORM
  std::optional<int> split_left;  // imgSplit
  std::optional<int> exit_left;   // imgEXIT
  int browser_width = 0;          // B, picTitle's width
  bool browser_visible = false;
  TwipsRect top_strip;  // picTitle
  // Index 1 and 2; index 0 unused.
  std::array<TwipsRect, 3> trees{};
  std::array<bool, 3> tree_visible{};
  std::array<TwipsRect, 3> grids{};
  std::array<bool, 3> grid_visible{};
  std::array<TwipsRect, 3> scroll_bars{};
  std::array<bool, 3> scroll_visible{};
  TwipsRect splitter;
  int right_left = kRightColumnDesignLeft;  // picRight
  // The trees' width once the layout has kept it between 180 and the browser's width.
  int tree_width = kMediaListTreeWidth;
};

// The layout of a window of W x H0 twips: the browser takes W - 12090 (W - 6150 in quad mode,
// where the right column's panels are hidden) and is hidden at 1200 or less; one pair takes the
// height H0 - 1230, two pairs half of it each, the second 60 below the first.
MediaListLayout LayOutMediaList(int width, int height, bool quad, bool two_browsers,
                                int tree_width);

// The trees' width when the splitter is let go with its left edge at `splitter_left` in a
// window of inner width `scale_width`: from the tree's left edge to the splitter, at least 60.
int MediaListTreeWidthForSplitter(int splitter_left, int scale_width);

// One segment of the progress bar picPROG (2745 x 225 twips): a vertical line.
struct ProgressStroke {
  int x = 0;
  int y1 = 0;
  int y2 = 0;
  std::int32_t colour = 0;  // 0x00BBGGRR
  bool operator==(const ProgressStroke&) const = default;
};
// The 90 lines of a bar with `lit` segments lit: segment i at x = 30 i - 15 from y 15 to 205,
// cyan up to `lit`, dark cyan after. Drawn over the bar without clearing it.
std::vector<ProgressStroke> ProgressStrokes(int lit);

// Where panel n's frame stands: panels 1..4 in the window, 5..8 in the right column.
TwipsRect PanelFrame(int panel);
// The panel's label and remaining time in the top strip.
TwipsRect TopLabelRect(int panel);
TwipsRect TopDurRemRect(int panel);

}  // namespace playout
