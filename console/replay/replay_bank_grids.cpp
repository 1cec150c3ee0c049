/*
 * Keeps the bank and clip grids as plain cell data and reports each change through one callback,
 * from which widgets redraw. Picking a bank runs from the bank fill to the clip fill, which reads
 * the bank table row by row and turns clips into texts and colours. The grids must be set up
 * before the first fill, since titles and bank numbers come from the set-up alone. With a window
 * state attached, the shown console and selected cells are mirrored there; without one, the object
 * keeps its own console.
 */
#include "console/replay/replay_bank_grids.h"

#include <algorithm>

#include "console/foundation/settings_store.h"
#include "console/replay/replay_window_state.h"

namespace replay {

namespace {

// Pads with a leading zero, so 7 becomes 07; a number of three digits would not be cut.
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// Resets texts and backgrounds but leaves the layout, font, current cell, selection and scroll
// position as they are.
void ReplayGrid::Clear() {
  for (auto& row : cells) {
    for (ReplayGridCell& cell : row) cell = {};
  }
}

QString ReplayAngleCellText(const ReplayClip& clip, int angle) {
  if (!clip.InUse || !ValidAngle(angle)) return {};
  const ReplayClipAngle& a = clip.Angle(angle);
  return a.Description.isEmpty() ? a.MarkIn : a.Description;
}

// No value means "leave the background alone", which differs from white: after a whole fill the
// cell shows the grid's own background, after a one-row fill it keeps its former colour.
std::optional<std::uint32_t> ReplayRatingColour(int rating) {
  switch (rating) {
    case kRatingNone:
      return kCellWhite;
    case kRatingGreen:
      return kCellGreen;
    case kRatingYellow:
      return kCellYellow;
    case kRatingRed:
      return kCellRed;
    default:
      return std::nullopt;
  }
}

// Banks, settings and state are held by reference or pointer and must outlive this object.
// Settings are read anew at each use, so later changes show at the next set-up.
ReplayBankGrids::ReplayBankGrids(ReplayBanks& banks, const foundation::SettingsStore& settings,
                                 ReplayWindowState* state)
    : banks_(banks), settings_(settings), state_(state) {
  bank_.columns = kBankGridColumns;
  clip_.columns = kClipGridColumns;
}

int ReplayBankGrids::console() const { return state_ != nullptr ? state_->ShownConsole : console_; }

// An invalid console is ignored without notice, so a caller that goes on to use the console should
// read it back through console().
void ReplayBankGrids::set_console(int console) {
  if (!ValidConsole(console)) return;
  if (state_ != nullptr) {
    state_->ShownConsole = static_cast<std::int16_t>(console);
  } else {
    console_ = console;
  }
}

std::int16_t& ReplayBankGrids::UpdatedBankRow(int remote) {
  // Out-of-range numbers are clamped, so they share the slot at the nearer end instead of indexing
  // outside the array.
  const auto index = static_cast<std::size_t>(std::clamp(remote, 0, kRemoteCount));
  return state_ != nullptr ? state_->UpdatedBankRow[index] : updated_bank_row_[index];
}

// Copies the current clip cell only; the opposite corner of the selection is not kept in the
// window state.
void ReplayBankGrids::SyncSelectedCells() {
  if (state_ == nullptr) return;
  state_->ClipRow = static_cast<std::int16_t>(clip_.row);
  state_->ClipColumn = static_cast<std::int16_t>(clip_.column);
}

// Each whole clip fill comes through here as well, so a changed font or angle name reaches the
// clip grid at the next fill, while the bank grid waits for a full set-up.
void ReplayBankGrids::SetUpBankGrids(bool clip_grid_only) {
  const foundation::ReplaySettings& rs = settings_.ReplaySettings;
  const ReplayGridFont font{rs.FontName, rs.FontSize, rs.FontBold, rs.FontItalic};
  if (!clip_grid_only) {
    bank_.Clear();
    bank_.font = font;
    bank_.layout[0] = {400, GridAlignment::kCentre};
    bank_.layout[1] = {2000, GridAlignment::kLeftCentre};
    bank_.Cell(0, 0).text = QStringLiteral("#");
    bank_.Cell(0, 1).text = QStringLiteral("Banks");
    for (int row = 1; row < kGridRows; ++row) bank_.Cell(row, 0).text = QString::number(row);
  }
  clip_.Clear();
  clip_.font = font;
  clip_.layout[0] = {770, GridAlignment::kCentre};
  clip_.Cell(0, 0).text = QStringLiteral("#");
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    clip_.layout[static_cast<std::size_t>(angle)] = {2000, GridAlignment::kLeftCentre};
    clip_.Cell(0, angle).text = rs.AngleNames[static_cast<std::size_t>(angle)];
  }
  Notify({!clip_grid_only, true, 0, false, false});
}

void ReplayBankGrids::FillBankGrid(int console, int bank) {
  set_console(console);
  // Uses the console now in force, not the argument, because set_console may have refused it.
  const ReplayBankSet& set = banks_.Set(this->console());
  for (int row = 1; row < kGridRows; ++row) {
    bank_.Cell(row, 1).text = set[static_cast<std::size_t>(row)].Name;
  }
  // Runs before the bank row moves, so listeners called during this fill still see the former bank
  // as current; the selection is announced at the end.
  FillClipGrid(this->console(), bank);
  bank_.row = bank_.selection_row = bank;
  bank_.column = bank_.selection_column = 1;
  if (state_ != nullptr) {
    state_->BankRow = static_cast<std::int16_t>(bank);
    state_->BankColumn = 1;
  }
  Notify({true, false, 0, true, false});
}

void ReplayBankGrids::FillClipRow(const ReplayBank& bank_record, int bank, int item, bool one_row) {
  const ReplayClip& clip = bank_record.Clips[static_cast<std::size_t>(item)];
  // Bank 5, clip 12 gives the label 0512.
  clip_.Cell(item, 0).text = TwoDigits(bank) + TwoDigits(item);
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    ReplayGridCell& cell = clip_.Cell(item, angle);
    cell.text = ReplayAngleCellText(clip, angle);
    const int rating = clip.Angle(angle).Rating;
    // A whole fill leaves unrated cells as the set-up cleared them; one row is painted white.
    if (one_row || rating != kRatingNone) {
      // A rating without a colour, such as 7, leaves the background as it was.
      if (const auto colour = ReplayRatingColour(rating)) cell.background = colour;
    }
  }
}

// The console argument picks the banks to read and does not switch the shown console. A one-row
// fill changes that row's texts and colours only, so it relies on an earlier whole fill for titles
// and layout.
void ReplayBankGrids::FillClipGrid(int console, int bank, int item) {
  if (!ValidConsole(console) || !ValidBank(bank)) return;
  // SetUpBankGrids notifies listeners in the middle of the fill, and a widget that reacts by
  // moving its current cell would lose the operator's place. The four values are taken first and
  // put back before the last notification.
  const int row = clip_.row;
  const int column = clip_.column;
  const int selection_row = clip_.selection_row;
  const int selection_column = clip_.selection_column;
  const ReplayBank& record = banks_.Bank(console, bank);
  if (item == 0) {
    SetUpBankGrids(true);
    for (int i = 1; i < kGridRows; ++i) FillClipRow(record, bank, i, false);
  } else if (item >= 1 && item < kGridRows) {
    FillClipRow(record, bank, item, true);
  }
  clip_.row = row;
  clip_.column = column;
  clip_.selection_column = selection_column;
  clip_.selection_row = selection_row;
  Notify({false, item == 0, item, false, false});
}

QString ReplayBankGrids::ReplayCellLabel() const {
  return TwoDigits(bank_.row) + QLatin1Char('-') + TwoDigits(clip_.row);
}

void ReplayBankGrids::BuildReplaySubClipId() {
  const int bank = bank_.row;
  const int item = clip_.row;
  const int angle = clip_.column;
  // Emptied first, so every case that fails a test below leaves blank boxes.
  boxes_ = {};
  if (ValidBank(bank) && ValidClip(item) && ValidAngle(angle)) {
    const ReplayClipAngle& a = banks_.Clip(console(), bank, item).Angle(angle);
    // A blank long id marks an angle that was not recorded. ValidAngle has already turned away the
    // label column.
    if (!TrimBlanks(a.LongId).isEmpty()) {
      const foundation::ReplaySettings& rs = settings_.ReplaySettings;
      // Prefix PX, append AP, bank 5, clip 7 and angle 2 give PX-0507B-AP. The dashes stay when
      // prefix and append are empty: -0507B-.
      boxes_.SubId = rs.SubclipPrefix + QLatin1Char('-') + TwoDigits(bank) + TwoDigits(item) +
                     QChar(u'A' + angle - 1) + QLatin1Char('-') + rs.SubclipAppend;
      boxes_.Description = a.Description;
      boxes_.Agency = a.Agency;
      boxes_.Fields = {QString(), a.UserField1, a.UserField2, a.UserField3, a.UserField4};
    }
  }
  Notify({false, false, 0, false, true});
}

// The row is written without comparing the bank with the one on show, so callers must pass the
// bank the clip grid displays. Label and rating colour are not touched.
void ReplayBankGrids::StoreReplayClip(int bank, int item, const ReplayClip& clip) {
  if (!ValidBank(bank) || !ValidClip(item)) return;
  const int shown = console();
  banks_.Bank(shown, bank).InUse = true;
  ReplayClip& stored = banks_.Clip(shown, bank, item);
  stored = clip;
  // Normalizes the stored copy, not the caller's clip, and does so before the cells are written,
  // so the row shows the same text a later fill would.
  for (int angle = 1; angle <= kAngleCount; ++angle) NormalizeAngle(stored.Angle(angle));
  if (item < 1) return;  // clip 0 has no row
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    const ReplayClipAngle& a = stored.Angle(angle);
    clip_.Cell(item, angle).text = a.Description.isEmpty() ? a.MarkIn : a.Description;
  }
  Notify({false, false, item, false, false});
}

// Emptiness is judged by the cell texts, not the bank table, so the grid must be up to date. A
// current row that is itself empty is kept, and if no empty row follows, the current cell stays
// where it is.
void ReplayBankGrids::SelectNextEmptyClipRow() {
  const int last = kGridRows - 1;
  for (int r = std::max(clip_.row, 0); r <= last; ++r) {
    bool empty = true;
    for (int angle = 1; angle <= kAngleCount && empty; ++angle) {
      empty = clip_.Cell(r, angle).text.isEmpty();
    }
    if (!empty) continue;
    clip_.row = clip_.selection_row = r;
    clip_.column = clip_.selection_column = 1;
    break;
  }
  int top = 0;
  if (!clip_.RowVisible(clip_.row)) {
    // The rows on show from the top to one past the last; the position past the last row
    // counts as on show.
    int visible = 0;
    for (int p = clip_.top_row; p <= kGridRows; ++p) {
      if (p == kGridRows || clip_.RowVisible(p)) ++visible;
    }
    // With rows 1 to 10 on show the count is 11, so row 40 gives 40 - 11 + 3 = 32. Rows 32 to 41
    // then show, with row 40 second to last.
    top = clip_.row - visible + 3;
    // Keeps the last page full: with ten rows on show the top stops at 90, showing 90 to 99. A
    // result of 0 or less means no scroll from here.
    if (top > 0) top = std::clamp(top, 1, std::max(1, kGridRows - clip_.visible_rows));
  }
  SyncSelectedCells();
  Notify({false, false, 0, true, false});
  // The new current cell has scrolled the grid to itself; the top row found here goes after it.
  if (top > 0) ScrollClipGrid(top);
}

// The title row cannot become current. The clip grid is not refilled here; that is left to the
// caller.
void ReplayBankGrids::SelectBankCell(int row, int column) {
  bank_.row = bank_.selection_row = std::clamp(row, 1, kGridRows - 1);
  bank_.column = bank_.selection_column = std::clamp(column, 0, kBankGridColumns - 1);
  if (state_ != nullptr) {
    state_->BankRow = static_cast<std::int16_t>(bank_.row);
    state_->BankColumn = static_cast<std::int16_t>(bank_.column);
  }
  Notify({false, false, 0, true, false});
}

void ReplayBankGrids::SelectClipCell(int row, int column, int selection_row, int selection_column) {
  clip_.row = std::clamp(row, 1, kGridRows - 1);
  clip_.column = std::clamp(column, 0, kClipGridColumns - 1);
  clip_.selection_row = std::clamp(selection_row, 1, kGridRows - 1);
  clip_.selection_column = std::clamp(selection_column, 0, kClipGridColumns - 1);
  SyncSelectedCells();
  Notify({false, false, 0, true, false});
}

// Does not notify, so a widget can report its view while handling a change without setting off
// another one.
void ReplayBankGrids::SetBankGridView(int top_row, int visible_rows) {
  bank_.top_row = std::clamp(top_row, 1, kGridRows - 1);
  bank_.visible_rows = std::clamp(visible_rows, 1, kGridRows);
}

void ReplayBankGrids::ScrollBankGrid(int top_row) {
  SetBankGridView(top_row, bank_.visible_rows);
  Notify({false, false, 0, true, false});
}

void ReplayBankGrids::ScrollClipGrid(int top_row) {
  SetClipGridView(top_row, clip_.visible_rows);
  Notify({false, false, 0, true, false});
}

void ReplayBankGrids::SetClipGridView(int top_row, int visible_rows) {
  clip_.top_row = std::clamp(top_row, 1, kGridRows - 1);
  clip_.visible_rows = std::clamp(visible_rows, 1, kGridRows);
}

void ReplayBankGrids::ResetToFirstBank() {
  // The set-up must come first: the fill writes names but neither titles nor row numbers.
  SetUpBankGrids(false);
  FillBankGrid(console(), 1);
}

void ReplayBankGrids::ShowBankName(int bank, const QString& name) {
  // Bank 0 has no row, and writing to it would overwrite the title.
  if (bank < 1 || bank >= kGridRows) return;
  bank_.Cell(bank, 1).text = name;
  Notify({true, false, 0, false, false});
}

}  // namespace replay
