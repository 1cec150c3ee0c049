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

const QString kZeroTime = QStringLiteral("00:00:00;00");

ItemTime FieldsOf(const QString& text) {
  auto field = [&text](int position) {
    bool ok = false;
    const int value = text.mid(position - 1, 2).trimmed().toInt(&ok);
    return static_cast<std::uint8_t>(ok && value >= 0 && value <= 255 ? value : 0);
  };
  return {field(10), field(7), field(4), field(1)};
}

}  // namespace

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

PackageItem PackageItemFromCatalogueRow(const CatalogueCells& cells, bool is_pal, bool boot_mix) {
  QString start = cells[4];
  QString out = foundation::AddSubtractTimecode(is_pal, start, cells[2], QStringLiteral("+"));
  if (start.size() != kZeroTime.size()) start = kZeroTime;
  if (out.size() != kZeroTime.size()) out = kZeroTime;
  PackageItem item = NewPackageItem();
  item.InUse = -1;
  item.State = item_state::kReady;
  item.Id = foundation::StripNulls(cells[0]);
  item.ShortId = serverlink::PadClipId(cells[21]);
  item.Description = foundation::StripNulls(cells[1]);
  item.Transition = boot_mix ? 1 : 0;
  item.MixRate = 0;
  item.Speed = 0;
  item.Reverse = 0;
  item.AudioLevel.fill(100);
  item.AudioLevel[0] = 0;
  item.InPoint = FieldsOf(start);
  item.OutPoint = FieldsOf(out);
  item.Duration = item.OutPoint;
  (void)foundation::SubtractTimecodeFields(is_pal, item.Duration.frames, item.Duration.seconds,
                                           item.Duration.minutes, item.Duration.hours,
                                           item.InPoint.frames, item.InPoint.seconds,
                                           item.InPoint.minutes, item.InPoint.hours, false);
  item.AutoPlay = -1;
  item.Skip = 0;
  item.Number = 0;
  item.TotalTime = {};
  item.Reserved = {};
  return item;
}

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
  engine.RefreshPackageListGrid(n);
}

}  // namespace playout
