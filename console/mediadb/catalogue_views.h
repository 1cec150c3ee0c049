#pragma once

// What every catalogue view shares for the whole run: the filter slots and the sort, the search
// text with its caption suffix, the saved filters chosen in the trees, the clip being dragged out
// of a grid, and the order in which a change reaches the open views. The browser is always
// refreshed; the media list player, the package builder and the shot box only while they are
// open, through seams their windows fill.

#include <QDate>
#include <QMimeData>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/mediadb/catalogue_grid.h"
#include "console/mediadb/catalogue_search.h"

namespace mediadb {

// The clip being dragged out of a catalogue grid, as the grid's model gives the row. The windows
// that take a dropped clip read it.
struct DraggedClip {
  QString ShortId;      // column 21: the 8-character ID
  QString Id;           // column 0: the ID as shown
  QString Duration;     // column 2
  QString Description;  // column 1
  QString Start;        // column 4
};

// The private marker of a clip being dragged; the drop targets accept only this kind of data.
inline constexpr char kDraggedClipMimeType[] = "application/x-vortan-catalogue-clip";

// The drag carries that marker: a drag of anything else (text out of a box, a file) never loads
// the clip dragged last.
inline bool CarriesDraggedClip(const QMimeData* data) {
  return data != nullptr && data->hasFormat(QLatin1String(kDraggedClipMimeType));
}

// The titles of the views.
inline constexpr char16_t kBrowserTitle[] = u"Arkivo";
inline constexpr char16_t kMediaListTitle[] = u"Shot Selector View";
inline constexpr char16_t kPackageBuilderTitle[] = u"Arkivo";

// How a change reaches the windows. The browser's entries are filled by the browser; the others
// by their windows when they exist. An entry left empty does nothing.
struct CatalogueViewSeams {
  // Refills the grid of a slot (0 browser, 1 and 2 media list player, 3 package builder):
  // RefreshMediaGrid with the window's grid and the focus request.
  std::array<std::function<void(bool focus_request)>, 4> refresh_grid;
  std::function<void(const QString& title)> browser_title;
  std::function<bool()> media_list_open;
  std::function<void(const QString& title)> media_list_title;
  std::function<bool()> package_builder_open;
  // The caption of the package builder's catalogue frame.
  std::function<void(const QString& title)> package_builder_title;
  std::function<bool()> shot_box_open;
  // RebuildShotBox; `first_page` goes back to the first page before.
  std::function<void(bool first_page)> rebuild_shot_box;
  // The shot box's label lblArk.
  std::function<void(const QString& title)> shot_box_title;
  // The browser's saved-filter status (its status panel 3): "Filter On" while any saved filter
  // is chosen, else "Filter Off".
  std::function<void(bool any_chosen)> filter_status;
};

// The windows whose category trees a node click narrows; each clears, titles and refills in its
// own way (ApplyCatalogueTreeNode).
enum class CatalogueTreeWindow { kBrowser, kMediaList, kPackageBuilder, kShotBox };

// What a node click read from the node, and the saved filter it chose or dropped.
struct CatalogueTreeNodeClick {
  int group = 0;
  int item = 0;
  // A saved-filter node (group 6, item 1..8): whether its filter is now chosen, so the node
  // shows the chosen picture (5) or the item picture (4).
  std::optional<bool> filter_chosen;
};

// The group and item of a node key, as numbers that stop at the first character that is not a
// digit: the group from the key's fifth character on, the item from its eighth; 0 where no digit
// stands.
void ReadCatalogueTreeKey(const QString& key, int* group, int* item);

// The pictures a tree node takes when it is expanded (3) or collapsed (2); nothing for a node
// that is no group or item node. Expanding "By Agency" (or "By Folder") also sorts its children.
std::optional<int> CatalogueNodePictureOnExpand(const QString& key, bool expanded);
bool CatalogueNodeSortsOnExpand(const QString& key);

class CatalogueViews {
 public:
  // `search_items` answers the ticks of the "Search Options" items 1..9 as they stand;
  // `saved_filters` are the filters of the settings; `today` the local date.
  CatalogueViews(std::function<foundation::UserSearchFlags()> search_items,
                 const SavedFilters& saved_filters, std::function<QDate()> today);

  CatalogueViewState& state() { return state_; }
  const CatalogueViewState& state() const { return state_; }
  CatalogueViewSeams& seams() { return seams_; }

  // CatalogueSearchText and CatalogueSearchCaption.
  QString& search_text() { return search_text_; }
  const QString& search_caption() const { return search_caption_; }
  // SelectedCatalogueFilters, 1..8.
  ChosenFilters& chosen_filters() { return chosen_; }
  bool AnyFilterChosen() const;

  DraggedClip& dragged_clip() { return dragged_; }
  // DragPending (-1 from a press on a data row to the first move) and DragIconFrame (1..8, the
  // picture of the drag animation last shown, shared by all grids).
  std::int16_t drag_pending = 0;
  std::int16_t drag_icon_frame = 0;

  // Rebuilds the slot's filter from the trimmed text and the ticked items, sets the caption on
  // every open view and redraws them all. The caller's text is trimmed in place. A slot outside
  // 0..5 keeps every slot; the captions and redraws still happen.
  void ApplyCatalogueSearch(QString& text, int slot);
  // Empties the search for the whole program and writes the slot from the chosen saved filters;
  // redraws nothing.
  void BuildCatalogueNodeFilter(int slot);
  // A click on a category node of a window's tree (key and text as the tree shows them), as every
  // tree does it: the window's share of the search is emptied (the browser's text and caption,
  // the caption for the media list's first tree, the package builder and the shot box; nothing
  // for the media list's second tree), the view's filter is rewritten from the node, the
  // window's caption is set (the shot box's label), the browser's filter status follows a
  // saved-filter click (not from the shot box) and the view is refilled (the shot box's first
  // page rebuilt). A saved-filter node chooses or drops its filter by `shown_chosen`, whether it
  // shows the chosen picture. A group or item the tree does not have leaves the filter empty.
  CatalogueTreeNodeClick ApplyCatalogueTreeNode(CatalogueTreeWindow window, int view,
                                                const QString& key, const QString& node_text,
                                                bool shown_chosen);
  // Flips saved filter `item` (1..8): `shown_chosen` is whether its node shows the chosen
  // picture. Returns the new state.
  bool ChooseSavedFilter(int item, bool shown_chosen);

  // A click on the header of column `column`: the same column flips the direction, another one
  // sorts ascending.
  void SortByColumn(int column);

  // The timer's view update and the refresh after a list or a transfer: the browser, the media
  // list player's two grids and the package builder's when open, then the shot box when open.
  void RefreshViews();

  QString BrowserTitle() const { return QString::fromUtf16(kBrowserTitle) + search_caption_; }

 private:
  void RefreshGrid(int slot) {
    if (seams_.refresh_grid[static_cast<size_t>(slot)]) {
      seams_.refresh_grid[static_cast<size_t>(slot)](false);
    }
  }
  static bool Open(const std::function<bool()>& open) { return open && open(); }

  std::function<foundation::UserSearchFlags()> search_items_;
  const SavedFilters& saved_filters_;
  std::function<QDate()> today_;
  CatalogueViewState state_;
  CatalogueViewSeams seams_;
  QString search_text_;
  QString search_caption_;
  ChosenFilters chosen_{};
  DraggedClip dragged_;
};

}  // namespace mediadb
