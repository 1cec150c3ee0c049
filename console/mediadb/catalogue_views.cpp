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
  for (int k = 1; k <= kSavedFilterCount; ++k) {
    if (chosen_[static_cast<size_t>(k)]) return true;
  }
  return false;
}

void CatalogueViews::ApplyCatalogueSearch(QString& text, int slot) {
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
  search_caption_.clear();
  search_text_.clear();
  if (!ValidSlot(slot)) return;
  state_.filter_slots[static_cast<size_t>(slot)] = BuildSavedFilterText(saved_filters_, chosen_);
}

void CatalogueViews::ApplyNodeFilter(int slot, int group, int item, const QString& node_text) {
  search_caption_.clear();
  search_text_.clear();
  if (!ValidSlot(slot)) return;
  QString& filter = state_.filter_slots[static_cast<size_t>(slot)];
  filter.clear();
  if (group == kGroupFilter) {
    BuildCatalogueNodeFilter(slot);
    return;
  }
  filter = CatalogueNodeFilterText(group, item, node_text, today_ ? today_() : QDate());
}

bool CatalogueViews::ChooseSavedFilter(int item, bool shown_chosen) {
  if (item < 1 || item > kSavedFilterCount) return false;
  bool& flag = chosen_[static_cast<size_t>(item)];
  flag = !shown_chosen;
  return flag;
}

void CatalogueViews::SortByColumn(int column) {
  if (column == state_.sort_field) {
    state_.ascending = !state_.ascending;
  } else {
    state_.ascending = true;
  }
  state_.sort_field = column;
}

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
