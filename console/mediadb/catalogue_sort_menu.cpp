/*
 * Shows the current sort in the menu and the status bar, and passes a grid refill on to
 * FillMediaGrid. ApplyCatalogueSortMenu writes the check marks, the direction and then the text
 * that CatalogueSortText gives for the field. Nothing is remembered between calls, so the caller
 * passes the field, direction and settings whenever one of them changes.
 */
#include "console/mediadb/catalogue_sort_menu.h"

#include "console/foundation/settings_store.h"

namespace mediadb {

namespace {

constexpr int kSortMenuEntries = 12;  // 0..11

}  // namespace

QString CatalogueSortText(int field, const foundation::SettingsStore& settings) {
  const QString sorted_by = QStringLiteral("Sorted by");
  switch (field) {
    case 0:
      return QStringLiteral("Sorted by ID");
    case 1:
      return QStringLiteral("Sorted by Description");
    case 2:
      return QStringLiteral("Sorted by Duration");
    case 3:
      return QStringLiteral("Sorted by Kill Date");
    case 4:
      return QStringLiteral("Sorted by Start");
    case 5:
      return QStringLiteral("Sorted by Status");
    case 6:
      return QStringLiteral("Sorted by Family");
    case 7:
      return QStringLiteral("Sorted by ID Type");
    case 8:
      // The same field goes by two names, so a change of this setting needs the sort text written
      // again.
      return settings.HarnowEnabled ? QStringLiteral("Sorted by Folder")
                                    : QStringLiteral("Sorted by Agency");
    case 9:
      return QStringLiteral("Sorted by Type");
    case 10:
      return QStringLiteral("Sorted by Record Date");
    case 11:
      return sorted_by + u' ' + QStringLiteral("Video Format");
    case 15:
      return sorted_by + u' ' + QStringLiteral("Codec Recorded");
    case 16:
      return sorted_by + u' ' + QStringLiteral("User Name");
    case 17:
    case 18:
    case 19:
    case 20:
      // Fields 17..20 map to titles 1..4. An empty title leaves "Sorted by " with nothing after
      // it.
      return sorted_by + u' ' + settings.UserFieldTitles[static_cast<size_t>(field - 16)];
    default:
      // No text for a field without a name here, which clears the status text instead of leaving
      // the last one.
      return {};
  }
}

void ApplyCatalogueSortMenu(int field, bool ascending, const foundation::SettingsStore& settings,
                            CatalogueSortMenuView& view) {
  // Every entry is written, so the mark of the previous field goes away. A field above 11, such as
  // 15 for the codec, checks no entry but can still have a status text.
  for (int entry = 0; entry < kSortMenuEntries; ++entry) {
    view.SetSortEntryChecked(entry, entry == field);
  }
  view.SetSortDirectionChecked(ascending);
  view.SetSortStatusText(CatalogueSortText(field, settings));
}

bool RefreshMediaGrid(CatalogueStore& store, CatalogueViewState& views, CatalogueGridState& grid,
                      int grid_number, bool focus_request, const CatalogueGridSettings& settings,
                      CatalogueDate today) {
  return mediadb::FillMediaGrid(store, views, grid, grid_number, focus_request, settings, today);
}

}  // namespace mediadb
