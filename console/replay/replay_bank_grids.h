#pragma once

// The bank grid (gridBank) and clip grid (gridItem) of a window that shows replay banks, with
// its sub-clip boxes, as a model the grid widgets draw: the replay window and the package
// builder each embed one. It lays the grids out, fills them from the bank table, colours the
// clips by rating, keeps the operator's selection across a fill, labels the selected clip,
// fills the sub-clip boxes from the selected clip angle, stores a saved clip into the shown
// bank and moves to the next empty clip row.
//
// gridBank: columns "#" and "Banks", rows 1..99 the banks. gridItem: column "#" (the clip
// label, bank and clip as two digits each) and the four angle names, rows 1..99 the clips of
// one bank. Row 0 of each is the title row.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/replay/replay_banks.h"
#include "console/replay/replay_peer_link.h"

namespace foundation {
struct SettingsStore;
}

namespace replay {

struct ReplayWindowState;

inline constexpr int kBankGridColumns = 2;
inline constexpr int kClipGridColumns = 5;
inline constexpr int kGridRows = 100;  // the title row and rows 1..99

// Background colours of the rating, as 0x00BBGGRR.
inline constexpr std::uint32_t kCellWhite = 16777215;
inline constexpr std::uint32_t kCellGreen = 65280;
inline constexpr std::uint32_t kCellYellow = 65535;
inline constexpr std::uint32_t kCellRed = 255;

enum class GridAlignment { kCentre, kLeftCentre };

struct ReplayGridColumn {
  int width_twips = 0;
  GridAlignment alignment = GridAlignment::kCentre;
};

struct ReplayGridFont {
  QString name;
  int size = 0;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const ReplayGridFont&, const ReplayGridFont&) = default;
};

struct ReplayGridCell {
  QString text;
  // Cleared (the grid's own background) when unset.
  std::optional<std::uint32_t> background;
  friend bool operator==(const ReplayGridCell&, const ReplayGridCell&) = default;
};

// One grid: its cells, current cell and selection (the corner opposite the current cell), and
// the rows on show.
struct ReplayGrid {
  int columns = 0;
  std::array<std::array<ReplayGridCell, kClipGridColumns>, kGridRows> cells;
  std::array<ReplayGridColumn, kClipGridColumns> layout;
  ReplayGridFont font;
  int row = 1;
  int column = 1;
  int selection_row = 1;
  int selection_column = 1;
  // The first scrollable row on show and how many rows fit (the widget reports it).
  int top_row = 1;
  int visible_rows = kGridRows;

  ReplayGridCell& Cell(int r, int c) {
    return cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  }
  const ReplayGridCell& Cell(int r, int c) const {
    return cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  }
  bool RowVisible(int r) const { return r >= top_row && r < top_row + visible_rows; }
  // Clears texts and formats.
  void Clear();
};

// The sub-clip boxes.
struct ReplaySubClipBoxes {
  QString SubId;                  // txtSubID
  QString Description;            // txtSubDesc
  QString Agency;                 // cmbAgency
  std::array<QString, 5> Fields;  // cmbField 1..4
  friend bool operator==(const ReplaySubClipBoxes&, const ReplaySubClipBoxes&) = default;
};

// The angle cell's text: the description when there is one, else the mark in; empty for a clip
// not in use.
QString ReplayAngleCellText(const ReplayClip& clip, int angle);
// Background of a rating: white (only asked for when one row is redrawn), green, yellow, red;
// nothing for any other rating.
std::optional<std::uint32_t> ReplayRatingColour(int rating);

class ReplayBankGrids : public ReplayBankView {
 public:
  // What changed, for the widgets: the bank grid, the whole clip grid, one clip row (1..99),
  // the selections, the sub-clip boxes.
  struct Change {
    bool bank_grid = false;
    bool clip_grid = false;
    int clip_row = 0;
    bool selection = false;
    bool sub_clip_boxes = false;
  };

  // `state` is the replay window's (its shown console, selected cells and UpdatedBankRow live
  // there); nullptr for the package builder, which keeps its own.
  ReplayBankGrids(ReplayBanks& banks, const foundation::SettingsStore& settings,
                  ReplayWindowState* state = nullptr);

  bool is_replay_window() const { return state_ != nullptr; }
  void set_open(bool open) { open_ = open; }
  int console() const;
  void set_console(int console);

  // SetUpBankGrids: lays out both grids, or the clip grid only.
  void SetUpBankGrids(bool clip_grid_only);
  // FillBankGrid: the names of console c's banks, the clips of bank b, bank b selected.
  void FillBankGrid(int console, int bank);
  // FillClipGrid: all rows (`item` 0) or one item 1..99 of bank b of console c. The operator's
  // current cell and selection stay.
  void FillClipGrid(int console, int bank, int item = 0);
  // The selected clip as BB-II.
  QString ReplayCellLabel() const;
  // The sub-clip boxes from the selected clip angle (emptied for the label column or an angle
  // not recorded).
  void BuildReplaySubClipId();

  // The replay window's clip save: the clip goes into the shown console's bank (which becomes
  // in use) and its row shows its angles. Marking it for the peers and filing stay with the
  // caller.
  void StoreReplayClip(int bank, int item, const ReplayClip& clip);
  // From the current row down, the first row whose four angle cells are empty becomes current
  // (its first angle cell selected); the grid then scrolls so the row shows near the bottom.
  void SelectNextEmptyClipRow();

  // The operator's clicks.
  void SelectBankCell(int row, int column);
  void SelectClipCell(int row, int column, int selection_row, int selection_column);
  // What the widget shows of each grid: its first scrollable row and how many rows fit.
  void SetBankGridView(int top_row, int visible_rows);
  void SetClipGridView(int top_row, int visible_rows);
  // Scroll the grid so that `top_row` is its first scrollable row on show. A new current cell
  // scrolls its grid to itself, so these go after the cell is chosen.
  void ScrollBankGrid(int top_row);
  void ScrollClipGrid(int top_row);

  const ReplayGrid& bank_grid() const { return bank_; }
  const ReplayGrid& clip_grid() const { return clip_; }
  const ReplaySubClipBoxes& sub_clip_boxes() const { return boxes_; }
  void SetSubClipBoxes(const ReplaySubClipBoxes& boxes) { boxes_ = boxes; }

  // Heard after every change of the model.
  std::function<void(const Change&)> changed;

  // ReplayBankView.
  bool ViewOpen() const override { return open_; }
  int ViewConsole() const override { return console(); }
  int ViewBank() const override { return bank_.row; }
  void ResetToFirstBank() override;
  void ShowBankName(int bank, const QString& name) override;
  void RedrawClipGrid(int bank) override { FillClipGrid(console(), bank); }
  void RedrawClipRow(int bank, int clip) override {
    if (clip >= 1) FillClipGrid(console(), bank, clip);
  }
  std::int16_t& UpdatedBankRow(int remote) override;

 private:
  void FillClipRow(const ReplayBank& bank_record, int bank, int item, bool one_row);
  void Notify(const Change& change) {
    if (changed) changed(change);
  }
  void SyncSelectedCells();

  ReplayBanks& banks_;
  const foundation::SettingsStore& settings_;
  ReplayWindowState* state_;
  bool open_ = false;
  int console_ = 0;
  std::array<std::int16_t, 5> updated_bank_row_{};
  ReplayGrid bank_;
  ReplayGrid clip_;
  ReplaySubClipBoxes boxes_;
};

}  // namespace replay
