#pragma once

// The catalogue browser's rules that do not need its widgets: the geometry of its controls
// (in twips, as the window is designed), the splitter, the page keys on its scroll bar, and the
// deletion of the clip of the current row.

#include <QString>
#include <functional>
#include <optional>

#include "console/mediadb/catalogue_grid.h"

namespace foundation {
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace station {
class OperatorDialogs;
}

namespace mediadb {

class IdCommandPort;

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};

inline constexpr int kBrowserMinWidth = 4000;
inline constexpr int kBrowserMinHeight = 2000;
inline constexpr int kBrowserClientWidth = 7095;
inline constexpr int kBrowserClientHeight = 6705;
inline constexpr int kBrowserTreeWidth = 2205;
inline constexpr int kBrowserScrollWidth = 285;
inline constexpr int kSplitterWidth = 30;
// The splitter's grab position while no drag is in progress.
inline constexpr int kNoSplitterDrag = 2147483647;

// Where the controls go for an outer size W x H (twips).
struct BrowserLayout {
  int title_width = 0;       // picFORM
  int title_text_width = 0;  // imgFORM and lblFORM
  std::optional<int> exit_left;
  TwipsRect tree;
  TwipsRect splitter;
  TwipsRect grid;
  TwipsRect scroll_bar;
};
BrowserLayout LayOutBrowser(int outer_width, int outer_height, int scale_width, int tree_width,
                            int scroll_width = kBrowserScrollWidth);
// The size a resize keeps: at least 4000 x 2000.
int ClampBrowserWidth(int width);
int ClampBrowserHeight(int height);
// The tree's width once the splitter is dropped with its left edge at `splitter_left`.
int TreeWidthForSplitter(int splitter_left, int tree_left, int scale_width);

// The scroll bar's new value for a page key of the grid (Qt key codes of Page Up, Page Down, End,
// Home, Up and Down), or nothing when the key leaves it. `grid_rows` counts the header row;
// `selection_end_row` is the 1-based data row the selection ends on.
std::optional<int> ScrollValueForKey(int qt_key, const CatalogueScrollBar& bar, int grid_rows,
                                     int selection_end_row);

inline constexpr char16_t kDeleteQuestion[] =
    u"You will permanently delete the selected entry from the Arkivo!  Do you want to proceed?";

// Delete on the current row: the question, the Master Operator gate, then C8 4A + the padded ID
// with tag 7 to the current channel; the server link takes it on from there. A row that names no
// clip does nothing.
class CatalogueDeletion {
 public:
  CatalogueDeletion(const foundation::UserTable& users, foundation::OperatorMessages& messages,
                    station::OperatorDialogs& dialogs, IdCommandPort& commands,
                    std::function<int()> current_channel,
                    std::function<void(const QByteArray& id)> set_requested_id);

  void DeleteClip(const std::optional<CatalogueGridModel::Clip>& clip);

 private:
  const foundation::UserTable& users_;
  foundation::OperatorMessages& messages_;
  station::OperatorDialogs& dialogs_;
  IdCommandPort& commands_;
  std::function<int()> current_channel_;
  std::function<void(const QByteArray&)> set_requested_id_;
};

}  // namespace mediadb
