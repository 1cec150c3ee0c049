#pragma once

// Filling a catalogue grid: one page of a view's filtered, sorted list, with status texts and
// row colours, positioned by the grid's 16-bit scroll bar, and the table model the windows show.

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "console/mediadb/catalogue_record.h"

namespace mediadb {

class CatalogueStore;

inline constexpr int kCatalogueGridColumns = 24;
inline constexpr int kCatalogueMaxDataRows = 48;
inline constexpr int kCatalogueScrollMin = -31999;

struct CatalogueGridSettings {
  // Colours 1..8 in 0x00BBGGRR form (index 0 unused).
  std::array<quint32, 9> colours = {0,       12632256, 9756653,  255,  65280,
                                    8388863, 33023,    16776960, 65535};
  int id_not_ready_seconds = 3;
  bool extended_id_mode = false;
  bool is_pal = true;
  bool folder_option = false;
  std::array<QString, 4> user_field_titles = {"User Field #1", "User Field #2", "User Field #3",
                                              "User Field #4"};
};

// The values of a flat scroll bar as the fill reads and sets them.
struct CatalogueScrollBar {
  int minimum = kCatalogueScrollMin;
  int maximum = kCatalogueScrollMin;
  int value = kCatalogueScrollMin;
  int large_step = 1;
};

struct CatalogueGridRow {
  std::array<QString, kCatalogueGridColumns> cells;
  int colour = 0;  // 1..8; 0 for none
  int record = 0;  // record number; 0 for the empty row of an empty list
};

struct CataloguePage {
  int list_count = 0;
  int top = 1;  // list position of the first data row
  std::vector<CatalogueGridRow> rows;
  int current_row = 0;  // 1-based data row that is selected
  QString total_text;   // "Total Entries: n"
};

// The header text of a grid column.
QString CatalogueColumnHeader(int column, const CatalogueGridSettings& settings);

// Builds the page. `visible_rows` counts the grid rows that fit, header included (at most 49);
// `selected_id` and `selected_row` are column 0 and the number of the row selected before.
// Sets the scroll bar's maximum and large step; leaves its value.
CataloguePage FillCataloguePage(const std::vector<int32_t>& list, const CatalogueStore& store,
                                int visible_rows, CatalogueScrollBar& bar,
                                const QString& selected_id, int selected_row,
                                const CatalogueGridSettings& settings, CatalogueDate today);

// The rows of one grid page for a view. Row r of the model is data row r + 1.
class CatalogueGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CatalogueGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void set_settings(const CatalogueGridSettings& settings) { settings_ = settings; }
  void SetPage(CataloguePage page);
  const CataloguePage& page() const { return page_; }
  // The operator moved the selection (1-based data row); the next fill keeps it by ID or row.
  void set_current_row(int row) { page_.current_row = row; }

  // The clip on a model row: its short ID and full ID; nothing for the empty row of an empty
  // list or a row out of range, so deleting, opening or dragging it does nothing.
  struct Clip {
    QString short_id;
    QString id;
  };
  std::optional<Clip> ClipAt(int row) const;

  // The row's colour in 0x00BBGGRR form for columns 0 to 20 (the windows paint it); no value
  // for an unpainted row.
  static constexpr int kRowColourRole = Qt::UserRole + 1;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  CatalogueGridSettings settings_;
  CataloguePage page_;
};

// The program-wide state every catalogue grid follows.
struct CatalogueViewState {
  std::array<QString, 6> filter_slots;  // 0 browser, 1-2 media list player, 3 package builder,
                                        // 4 shot box
  int sort_field = 0;
  bool ascending = true;
  bool keep_focus = false;  // set by a search: the next fill leaves the focus where it is
  bool second_browser_shown = true;
};

// One grid of a window as the fill sees it.
struct CatalogueGridState {
  CatalogueGridModel model;
  CatalogueScrollBar bar;
  int visible_rows = kCatalogueMaxDataRows + 1;  // grid rows that fit, header included
  bool focus_marker = false;                     // the grid holds the keyboard focus
  QString status_total;                          // for the browser's status bar
};

// Refills a grid with the page of its slot's list; true when the grid should take the keyboard
// focus afterwards. Slot 2 while the second browser is hidden changes nothing.
bool FillMediaGrid(CatalogueStore& store, CatalogueViewState& views, CatalogueGridState& grid,
                   int slot, bool focus_request, const CatalogueGridSettings& settings,
                   CatalogueDate today);

}  // namespace mediadb
