/*
 * Turns searches, tree clicks and column clicks into filter texts, captions and sort state, and
 * has the windows follow through optional callbacks in seams_. A view's filter is kept in its slot
 * of state_, while search_caption_ and chosen_ are shared by the windows. A search and a tree
 * click both empty the slot first, then write the new filter, set titles from the resulting
 * caption and refresh after that. Grids 1 and 2 go with the media list and grid 3 with the package
 * builder.
 */
#include "console/mediadb/catalogue_views.h"

#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"

namespace mediadb {

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < CatalogueStore::kViewCount; }

}  // namespace

CatalogueViews::CatalogueViews(std::function<foundation::UserSearchFlags()> search_items,
                               const SavedFilters& saved_filters, std::function<QDate()> today)
    : search_items_(std::move(search_items)),
      saved_filters_(saved_filters),
      today_(std::move(today)) {}

bool CatalogueViews::AnyFilterChosen() const {
  // Items count from 1, so entry 0 of chosen_ is not looked at.
  for (int k = 1; k <= kSavedFilterCount; ++k) {
    if (chosen_[static_cast<size_t>(k)]) return true;
  }
  return false;
}

void CatalogueViews::ApplyCatalogueSearch(QString& text, int slot) {
  // Trims the caller's own string. Blank text leaves the slot and the caption empty, which takes
  // the search off.
  text = text.trimmed();
  if (ValidSlot(slot)) state_.filter_slots[static_cast<size_t>(slot)].clear();
  search_caption_.clear();
  if (!text.isEmpty()) {
    search_caption_ = CatalogueSearchCaption(text);
    const foundation::UserSearchFlags ticked =
        search_items_ ? search_items_() : foundation::UserSearchFlags{};
    if (ValidSlot(slot)) {
      state_.filter_slots[static_cast<size_t>(slot)] = BuildSearchFilterText(text, ticked);
    }
  }
  if (seams_.browser_title) seams_.browser_title(BrowserTitle());
  state_.keep_focus = true;
  RefreshGrid(0);
  // A closed window is skipped. The open ones get the new caption, though only the given slot's
  // filter has changed.
  if (Open(seams_.media_list_open)) {
    if (seams_.media_list_title) {
      seams_.media_list_title(QString::fromUtf16(kMediaListTitle) + search_caption_);
    }
    RefreshGrid(1);
    RefreshGrid(2);
  }
  if (Open(seams_.package_builder_open)) {
    if (seams_.package_builder_title) {
      seams_.package_builder_title(QString::fromUtf16(kPackageBuilderTitle) + search_caption_);
    }
    RefreshGrid(3);
  }
  if (Open(seams_.shot_box_open) && seams_.rebuild_shot_box) seams_.rebuild_shot_box(true);
}

void CatalogueViews::BuildCatalogueNodeFilter(int slot) {
  // Caption and search text are emptied even when the slot is out of range and no filter is built.
  search_caption_.clear();
  search_text_.clear();
  if (!ValidSlot(slot)) return;
  state_.filter_slots[static_cast<size_t>(slot)] = BuildSavedFilterText(saved_filters_, chosen_);
}

CatalogueTreeNodeClick CatalogueViews::ApplyCatalogueTreeNode(CatalogueTreeWindow window, int view,
                                                              const QString& key,
                                                              const QString& node_text,
                                                              bool shown_chosen) {
  using W = CatalogueTreeWindow;
  switch (window) {
    case W::kBrowser:
      search_caption_.clear();
      search_text_.clear();
      break;
    case W::kMediaList:
      // The search box works on the first tree's view; a click in the second keeps its caption.
      if (view == 1) search_caption_.clear();
      break;
    case W::kPackageBuilder:
    case W::kShotBox:
      search_caption_.clear();
      break;
  }
  CatalogueTreeNodeClick click;
  ReadCatalogueTreeKey(key, &click.group, &click.item);
  if (ValidSlot(view)) state_.filter_slots[static_cast<size_t>(view)].clear();
  if (click.group == kGroupFilter) {
    // Item 0 toggles nothing, but the filter is still rebuilt below from the saved filters already
    // chosen.
    if (click.item != 0) click.filter_chosen = ChooseSavedFilter(click.item, shown_chosen);
    if (window != W::kShotBox && seams_.filter_status) seams_.filter_status(AnyFilterChosen());
    // Has to follow the toggle, since it reads chosen_, and to precede the titles, since it
    // empties the caption.
    BuildCatalogueNodeFilter(view);
  } else if (ValidSlot(view)) {
    state_.filter_slots[static_cast<size_t>(view)] =
        CatalogueNodeFilterText(click.group, click.item, node_text, today_ ? today_() : QDate());
  }
  switch (window) {
    case W::kBrowser:
      if (seams_.browser_title) seams_.browser_title(BrowserTitle());
      break;
    case W::kMediaList:
      if (seams_.media_list_title) {
        seams_.media_list_title(QString::fromUtf16(kMediaListTitle) + search_caption_);
      }
      break;
    case W::kPackageBuilder:
      if (seams_.package_builder_title) {
        seams_.package_builder_title(QString::fromUtf16(kPackageBuilderTitle) + search_caption_);
      }
      break;
    case W::kShotBox:
      if (seams_.shot_box_title) {
        seams_.shot_box_title(QString::fromUtf16(kBrowserTitle) + search_caption_);
      }
      break;
  }
  // The shot box is rebuilt as a whole; for it, `view` serves as a filter slot and not as a grid
  // number.
  if (window == W::kShotBox) {
    if (seams_.rebuild_shot_box) seams_.rebuild_shot_box(true);
  } else if (view >= 0 && view < static_cast<int>(seams_.refresh_grid.size())) {
    RefreshGrid(view);
  }
  return click;
}

namespace {

// The number the text begins with: its digits up to the first other character.
int LeadingDigits(QStringView text) {
  int value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') break;
    // The trees' own keys are short; a longer run of digits stops growing.
    if (value >= 100000000) break;
    // The check above lets a value of at most 99,999,999 take one more digit, so the result stays
    // at or below 999,999,999 and fits an int.
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace

// The group's digits start at offset 4 and the item's at offset 7, so a character that is not a
// digit must end the group: "node03_12" gives group 3 and item 12. A key too short for a number
// gives 0 for it.
void ReadCatalogueTreeKey(const QString& key, int* group, int* item) {
  *group = key.size() > 4 ? LeadingDigits(QStringView(key).mid(4)) : 0;
  *item = key.size() > 7 ? LeadingDigits(QStringView(key).mid(7)) : 0;
}

std::optional<int> CatalogueNodePictureOnExpand(const QString& key, bool expanded) {
  int group = 0, item = 0;
  ReadCatalogueTreeKey(key, &group, &item);
  // A key without a group number gets no picture.
  if (group < 1) return std::nullopt;
  return expanded ? kImageGroupOpen : kImageGroupClosed;
}

bool CatalogueNodeSortsOnExpand(const QString& key) {
  int group = 0, item = 0;
  ReadCatalogueTreeKey(key, &group, &item);
  return group == kGroupAgency;
}

bool CatalogueViews::ChooseSavedFilter(int item, bool shown_chosen) {
  if (item < 1 || item > kSavedFilterCount) return false;
  bool& flag = chosen_[static_cast<size_t>(item)];
  // Set from what the tree showed, not by flipping the stored flag, so the result matches the
  // click even if the two differed.
  flag = !shown_chosen;
  return flag;
}

void CatalogueViews::SortByColumn(int column) {
  // A second click on the sorted column reverses the order, and another column starts ascending.
  // The test needs the old field, so the new one is stored last.
  if (column == state_.sort_field) {
    state_.ascending = !state_.ascending;
  } else {
    state_.ascending = true;
  }
  state_.sort_field = column;
}

// Refreshes with filters and titles as they stand, and passes false to the shot box where a search
// or tree click passes true.
void CatalogueViews::RefreshViews() {
  RefreshGrid(0);
  if (Open(seams_.media_list_open)) {
    RefreshGrid(1);
    RefreshGrid(2);
  }
  if (Open(seams_.package_builder_open)) RefreshGrid(3);
  if (Open(seams_.shot_box_open) && seams_.rebuild_shot_box) seams_.rebuild_shot_box(false);
}

}  // namespace mediadb
