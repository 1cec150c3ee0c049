/*
 * Turns keys pressed in the catalogue grid into actions and copies a catalogue row into the
 * current package list. Key handling only reports what should be done, so the caller performs it.
 * Adding a row converts its cells to an item, places it, and then updates the totals and the grid.
 */
#include "console/playout/package_catalogue_tab.h"

#include <Qt>

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_browser_logic.h"
#include "console/playout/package_builder.h"
#include "console/serverlink/pad_clip_id.h"

namespace playout {

namespace {

constexpr int kVkEnter = 13;
constexpr int kVkPageUp = 33;
constexpr int kVkPageDown = 34;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkUp = 38;
constexpr int kVkDown = 40;
constexpr int kVkInsert = 45;
constexpr int kVkDelete = 46;

}  // namespace

// Scroll keys are translated to Qt codes so that the catalogue browser's own scroll rules give the
// new value. Unknown keys, a delete with no row selected and a key that yields no scroll value
// return the default outcome.
CatalogueKeyOutcome PackageCatalogueKey(int key, const mediadb::CatalogueScrollBar& bar,
                                        int grid_rows, int current_row) {
  int qt_key = 0;
  switch (key) {
    case kVkEnter:
      return {CatalogueKeyAction::kAppend, 0};
    case kVkInsert:
      return {CatalogueKeyAction::kInsert, 0};
    case kVkDelete:
      if (current_row < 1) return {};
      return {CatalogueKeyAction::kDelete, 0};
    case kVkPageUp:
      qt_key = Qt::Key_PageUp;
      break;
    case kVkPageDown:
      qt_key = Qt::Key_PageDown;
      break;
    case kVkEnd:
      qt_key = Qt::Key_End;
      break;
    case kVkHome:
      qt_key = Qt::Key_Home;
      break;
    case kVkUp:
      qt_key = Qt::Key_Up;
      break;
    case kVkDown:
      qt_key = Qt::Key_Down;
      break;
    default:
      return {};
  }
  const std::optional<int> value = mediadb::ScrollValueForKey(qt_key, bar, grid_rows, current_row);
  if (!value) return {};
  return {CatalogueKeyAction::kScroll, *value};
}

// The out point is worked out from cells 4 and 2, with cell 4 also serving as the in point. It may
// lie past midnight, so an out time smaller than the in time is allowed.
PackageItem PackageItemFromCatalogueRow(const CatalogueCells& cells, bool is_pal, bool boot_mix) {
  return PackageItemFromTexts({foundation::StripNulls(cells[0]), serverlink::PadClipId(cells[21]),
                               foundation::StripNulls(cells[1]), cells[4],
                               PackageClipOutText(is_pal, cells[4], cells[2]),
                               /*out_may_cross_midnight=*/true},
                              boot_mix, is_pal);
}

// Skips unused rows: with entries 0 and 2 in use, grid row 2 gives entry 2. A grid row that
// matches nothing gives 0, the same value as the first entry, so callers cannot tell the two
// apart.
int PackageListRowAtGridRow(const PackageList& list, int grid_row) {
  int shown = 0;
  for (int r = 0; r < kPackageRowCount; ++r) {
    if (!list[static_cast<std::size_t>(r)].InUseSet()) continue;
    if (++shown == grid_row) return r;
  }
  return 0;
}

void AddCatalogueRowToList(PackageBuilder& engine, const foundation::SettingsStore& settings,
                           station::OperatorDialogs& dialogs,
                           const std::optional<CatalogueCells>& row, int position) {
  const int n = engine.CurrentList();
  if (!PackageLists::ValidList(n)) return;
  // Checked before the row, so the refusal appears even when no catalogue row is selected.
  if (engine.state().OnLine[static_cast<std::size_t>(n)] == -1) {
    dialogs.ShowMessage({QStringLiteral("Warning"), kCatalogueOnLineRefused,
                         station::BoxIcon::kInformation, station::BoxButtons::kOk,
                         station::BoxAnswer::kOk});
    return;
  }
  if (!row) return;
  PackageItem item =
      PackageItemFromCatalogueRow(*row, settings.IsPal, settings.MultiPointSettings.BootMix);
  PackageList& list = engine.list(n);
  if (PlaceItemInList(list, item, position) == PlaceResult::kListFull) {
    // A full list keeps its rows; the operator is told as every other way in is.
    dialogs.ShowMessage({QStringLiteral("Warning!"), package_text::kListFull,
                         station::BoxIcon::kWarning, station::BoxButtons::kOk,
                         station::BoxAnswer::kOk});
    return;
  }
  (void)RecalcListTotals(settings.IsPal, list);
  // Comes after the totals are recalculated, so the grid is not drawn from old ones.
  engine.RefreshPackageListGrid(n);
}

}  // namespace playout
