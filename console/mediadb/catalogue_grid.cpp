#include "console/mediadb/catalogue_grid.h"

#include <cmath>

#include "console/foundation/timecode.h"
#include "console/mediadb/catalogue_store.h"

namespace mediadb {
namespace {

constexpr int kColourParent = 1, kColourSubclip = 2, kColourExpired = 3, kColourLoop = 4,
              kColourTimeline = 5, kColourProject = 6, kColourNle = 7, kColourNotReady = 8;

bool ClipIsReady(const CatalogueRecord& r, const CatalogueGridSettings& s) {
  const QString codec = s.extended_id_mode ? r.CODEC : QString();
  if (codec.size() > 3 &&
      codec.right(4).compare(QLatin1StringView("CIFS"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  const int seconds = s.id_not_ready_seconds > 120 ? 5 : s.id_not_ready_seconds;
  const int64_t frames = foundation::TimecodeToFrameCount(s.is_pal, r.DUR);
  return frames >= static_cast<int64_t>(seconds) * 30 && frames > 1;
}

CatalogueGridRow MakeRow(const CatalogueRecord& r, int number, const CatalogueGridSettings& s,
                         CatalogueDate today) {
  CatalogueGridRow row;
  row.record = number;
  auto& c = row.cells;
  c[0] = r.CODE;
  c[1] = r.DESCRIPTION;
  c[2] = r.DUR;
  c[3] = FormatCatalogueDate(r.KILLDATE);
  c[4] = r.START;
  c[6] = r.FAMILY;
  c[8] = r.AGENCY;
  c[9] = r.TYPE;
  c[10] = FormatCatalogueDate(r.RECDATE);
  c[11] = r.VIDEOFORMAT;
  c[12] = r.CONJOIN;
  if (s.extended_id_mode) {
    c[15] = r.CODEC;
    c[16] = r.USERNAME;
    c[17] = r.UF1;
    c[18] = r.UF2;
    c[19] = r.UF3;
    c[20] = r.UF4;
  }
  c[21] = r.SHORTID;
  c[23] = r.CODE;
  c[5] = QStringLiteral("ON LINE");
  auto paint = [&](const char* kind, int colour) {
    c[7] = QLatin1StringView(kind);
    row.colour = colour;
  };
  if (r.IDTYPE == 0) paint("PARENT", kColourParent);
  if (r.IDTYPE == 1) paint("SUBCLIP", kColourSubclip);
  const auto bits = static_cast<quint32>(r.ATTRIBUTES);
  if (bits & 2) paint("LOOP", kColourLoop);
  if (bits & 4) paint("TIMELINE", kColourTimeline);
  if (bits & 16) paint("PROJECT", kColourProject);
  if (bits & 128) paint("NLE", kColourNle);
  if (std::floor(r.KILLDATE) < std::floor(today)) {
    c[5] = QStringLiteral("EXPIRED");
    row.colour = kColourExpired;
  }
  if ((bits & 1024) && !ClipIsReady(r, s)) paint("NOT READY", kColourNotReady);
  return row;
}

}  // namespace

QString CatalogueColumnHeader(int column, const CatalogueGridSettings& s) {
  static const char* const kHeaders[] = {"ID",
                                         "Description",
                                         "Duration",
                                         "Kill Date",
                                         "Start TC",
                                         "Status",
                                         "Family",
                                         "ID Type",
                                         "Agency",
                                         "Type",
                                         "Record Date",
                                         "Video Format",
                                         "Clip Conjoin",
                                         "Future",
                                         "Future",
                                         "Codec Recorded",
                                         "User Name",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "8 BYTE ID",
                                         "# CHR EXT ID",
                                         "EXT ID"};
  if (column < 0 || column >= kCatalogueGridColumns) return {};
  if (column == 8 && s.folder_option) return QStringLiteral("Folder");
  if (column >= 17 && column <= 20) return s.user_field_titles[column - 17];
  return QLatin1StringView(kHeaders[column]);
}

CataloguePage FillCataloguePage(const std::vector<int32_t>& list, const CatalogueStore& store,
                                int visible_rows, CatalogueScrollBar& bar,
                                const QString& selected_id, int selected_row,
                                const CatalogueGridSettings& settings, CatalogueDate today) {
  CataloguePage page;
  const int n = static_cast<int>(list.size());
  page.list_count = n;
  page.total_text = QStringLiteral("Total Entries: %1").arg(n);
  const int v = std::clamp(visible_rows, 1, kCatalogueMaxDataRows + 1);

  if (n == 0) {
    // The empty row names no clip: every cell empty, no record behind it.
    page.rows.emplace_back();
    page.current_row = 1;
    bar.maximum = bar.minimum;
    return page;
  }
  const int d = n < v ? n : v - 1;
  if (n > 50) bar.large_step = std::max(d, 1);
  // The 16-bit bar counts at most 64000 positions; longer lists move several records a step.
  const int step = n / 64000 + 1;
  const int64_t offset = static_cast<int64_t>(bar.value) - bar.minimum;
  int64_t top = 1 + std::max<int64_t>(offset, 0) * step;
  top = std::min<int64_t>(top, n - d + 1);
  page.top = static_cast<int>(std::max<int64_t>(top, 1));
  bar.maximum = bar.minimum + (n - d + step - 1) / step;

  for (int r = 1; r <= d; ++r) {
    const int p = page.top + r - 1;
    if (p > n) break;
    const int number = list[p - 1];
    page.rows.push_back(MakeRow(store.record(number), number, settings, today));
  }
  const int rows = static_cast<int>(page.rows.size());
  page.current_row = 0;
  if (!selected_id.isEmpty()) {
    for (int r = 0; r < rows; ++r) {
      if (page.rows[r].cells[0] == selected_id) page.current_row = r + 1;
    }
  }
  if (page.current_row == 0) page.current_row = std::clamp(selected_row, 1, std::max(rows, 1));
  return page;
}

void CatalogueGridModel::SetPage(CataloguePage page) {
  beginResetModel();
  page_ = std::move(page);
  endResetModel();
}

std::optional<CatalogueGridModel::Clip> CatalogueGridModel::ClipAt(int row) const {
  if (row < 0 || row >= static_cast<int>(page_.rows.size())) return std::nullopt;
  const CatalogueGridRow& r = page_.rows[row];
  if (r.record == 0) return std::nullopt;
  return Clip{r.cells[21], r.cells[23]};
}

int CatalogueGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(page_.rows.size());
}

int CatalogueGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kCatalogueGridColumns;
}

QVariant CatalogueGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(page_.rows.size())) return {};
  const CatalogueGridRow& row = page_.rows[index.row()];
  if (role == Qt::DisplayRole) return row.cells[index.column()];
  if (role == kRowColourRole && row.colour > 0 && index.column() <= 20) {
    return settings_.colours[row.colour];
  }
  if (role == Qt::TextAlignmentRole) {
    static const bool kLeft[kCatalogueGridColumns] = {1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0,
                                                      1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return QVariant::fromValue(Qt::AlignVCenter |
                               (kLeft[index.column()] ? Qt::AlignLeft : Qt::AlignHCenter));
  }
  return {};
}

QVariant CatalogueGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return CatalogueColumnHeader(section, settings_);
}

}  // namespace mediadb

namespace mediadb {

bool FillMediaGrid(CatalogueStore& store, CatalogueViewState& views, CatalogueGridState& grid,
                   int slot, bool focus_request, const CatalogueGridSettings& settings,
                   CatalogueDate today) {
  if (slot == 2 && !views.second_browser_shown) return false;
  if (slot < 0 || slot >= CatalogueStore::kViewCount) return false;
  const std::vector<int32_t>& list = store.BuildFilteredRecordList(
      slot, views.filter_slots[slot], views.sort_field, views.ascending);
  const CataloguePage& before = grid.model.page();
  QString selected_id;
  if (before.current_row >= 1 && before.current_row <= static_cast<int>(before.rows.size())) {
    selected_id = before.rows[before.current_row - 1].cells[0];
  }
  grid.model.set_settings(settings);
  CataloguePage page = FillCataloguePage(list, store, grid.visible_rows, grid.bar, selected_id,
                                         before.current_row, settings, today);
  grid.status_total = page.total_text;
  grid.model.SetPage(std::move(page));
  if (views.keep_focus) {
    views.keep_focus = false;
    return false;
  }
  return grid.focus_marker || focus_request;
}

}  // namespace mediadb
