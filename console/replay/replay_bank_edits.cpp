/*
 * Changes the local console's replay banks on the operator's commands. An edit takes its target
 * from the grids' current row, column or selection, changes the bank table, redraws the replay
 * window and the other windows concerned, and marks the change for the peers. The table is changed
 * before anything is redrawn, since the redraw calls carry only bank and row numbers. Saving a
 * clip also writes the bank file.
 */
#include "console/replay/replay_bank_edits.h"

#include <QDateTime>
#include <algorithm>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_bank_grids.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_context.h"

namespace replay {

namespace {

// A mark that is not a time code counts as zero; a mark out not after the mark in becomes the
// mark in plus the default duration.
void SettleMarks(ReplayClipAngle& angle, bool pal, const QString& default_duration) {
  // Only the length is tested: a time code such as "10:00:00;00" has eleven characters.
  if (angle.MarkIn.size() != 11) angle.MarkIn = foundation::ZeroTimecode();
  if (angle.MarkOut.size() != 11) angle.MarkOut = foundation::ZeroTimecode();
  // With both marks at 10:00:00;00 and a default of 00:00:30;00, the mark out becomes 10:00:30;00.
  // A missing mark out has just become zero, so it is replaced here as well.
  if (foundation::TimecodeToFrameCount(pal, angle.MarkOut) <=
      foundation::TimecodeToFrameCount(pal, angle.MarkIn)) {
    angle.MarkOut =
        foundation::AddSubtractTimecode(pal, angle.MarkIn, default_duration, QStringLiteral("+"));
  }
}

// Goes by the text the grid shows, not by the record's InUse flag.
bool RowShowsAClip(const ReplayGrid& grid, int row) {
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    if (!grid.Cell(row, angle).text.isEmpty()) return true;
  }
  return false;
}

}  // namespace

ReplayBankEdits::ReplayBankEdits(ReplayContext& context, ReplayBankGrids& grids,
                                 std::function<std::vector<ReplayBankView*>()> other_views)
    : c_(context), grids_(grids), other_views_(std::move(other_views)) {}

bool ReplayBankEdits::CheckBankOwnership() {
  if (c_.state.ShownConsole == kLocalConsole) return true;
  c_.dialogs.ShowMessage({kNotYourBanksTitle, kNotYourBanksText, station::BoxIcon::kInformation,
                          station::BoxButtons::kOk, station::BoxAnswer::kOk});
  return false;
}

std::vector<ReplayBankView*> ReplayBankEdits::ViewsOfBank(int bank) const {
  std::vector<ReplayBankView*> views;
  if (!other_views_) return views;
  for (ReplayBankView* view : other_views_()) {
    // The replay window's own grids are left out because the callers update those themselves.
    if (view == &grids_ || !view->ViewOpen() || view->ViewConsole() != kLocalConsole) continue;
    // A negative bank matches whichever bank the view shows.
    if (bank < 0 || view->ViewBank() == bank) views.push_back(view);
  }
  return views;
}

void ReplayBankEdits::WriteBankFile() {
  if (c_.services.bank_file_path.isEmpty()) return;
  const ReplayBankFileWrite written = WriteReplayBankFile(c_.services.bank_file_path, c_.banks);
  // A good write clears the reason left by an earlier failure.
  last_write_error_ = written.ok ? QString() : written.error;
  if (!written.ok) {
    c_.Log(QStringLiteral("Replay banks: \"%1\" could not be saved: %2")
               .arg(c_.services.bank_file_path, written.error));
  }
}

// Builds the whole record first and stores it only if at least one selected angle supplied an ID,
// so a save that finds nothing leaves the table, the grids and the file as they were.
bool ReplayBankEdits::SaveClip(int index) {
  const int bank = grids_.bank_grid().row;
  int item = grids_.clip_grid().row;
  if (!ValidBank(bank) || !ValidClip(item)) return false;
  // A re-save starts from the stored clip, so angles that are not written keep their IDs, marks
  // and descriptions; a new clip starts blank.
  ReplayClip record = index == 1 ? c_.banks.Clip(c_.state.ShownConsole, bank, item) : ReplayClip();
  if (!CheckBankOwnership()) return false;

  const bool pal = c_.IsPal();
  const QString& duration = c_.settings.ReplaySettings.MarkOut;
  const QString now =
      foundation::LocalWallClock(c_.clock).time().toString(QStringLiteral("HH:mm:ss"));
  bool written = false;
  for (int n = 1; n <= kAngleCount; ++n) {
    if (!c_.Selected(n)) continue;
    const int play = c_.PlayChannel(n);
    const int ingest = c_.IngestChannel(n);
    int target = 0;
    QString id, long_id, mark_in, mark_out;
    // An angle has two possible sources: its ingest channel when the play channel is offline or
    // live, otherwise the clip loaded on the play channel. If the chosen source has no ID, target
    // stays 0 and the angle is skipped.
    if (!c_.Online(play) || c_.ShowsLive(play)) {
      // The play channel shows the recording: the angle is taken from its ingest channel.
      if (ingest > 0 && c_.Online(ingest) && !c_.LoadedIdBytes(ingest).isEmpty()) {
        target = n;
        id = c_.LoadedId(ingest);
        long_id = c_.LoadedLongId(ingest);
        mark_in = c_.state.RecMarkIn[Slot(n)];
        mark_out = c_.state.RecMarkOut[Slot(n)];
      }
    } else if (!c_.LoadedIdBytes(play).isEmpty()) {
      // A kept angle played back on another angle's play channel updates the angle it came from.
      id = c_.LoadedId(play);
      target = n;
      // If angle 1 holds CAM1 and angle 2 holds CAM2, then CAM2 loaded on angle 1's play channel
      // gives target 2. An ID that no angle holds stays with angle n, and so does one loaded where
      // angle n is still empty.
      const QString& held = record.Angle(n).Id;
      if (!held.isEmpty() && held != id) {
        for (int k = 1; k <= kAngleCount; ++k) {
          if (record.Angle(k).Id == id) target = k;
        }
      }
      long_id = c_.LoadedLongId(play);
      // The marks come from the panel that plays the clip, slot n, even when they are written to
      // another angle.
      mark_in = c_.state.AngleMarkIn[Slot(n)];
      mark_out = c_.state.AngleMarkOut[Slot(n)];
    }
    if (target == 0) continue;
    ReplayClipAngle& angle = record.Angle(target);
    angle.Id = ReplayNarrowText(id);
    angle.LongId = ReplayWideText(long_id);
    angle.MarkIn = mark_in;
    angle.MarkOut = mark_out;
    angle.SavedTime = now;
    SettleMarks(angle, pal, duration);
    record.InUse = true;
    written = true;
  }
  if (!written) return false;

  // A new clip must not overwrite a row that shows one. The selection moves on first, and the row
  // is read again because the store below needs the new one.
  if (index == 0 && RowShowsAClip(grids_.clip_grid(), item)) {
    grids_.SelectNextEmptyClipRow();
    item = grids_.clip_grid().row;
  }
  grids_.StoreReplayClip(bank, item, record);
  if (c_.banks.marks() != nullptr) c_.banks.marks()->MarkReplayClipChanged(bank, item);
  for (ReplayBankView* view : ViewsOfBank(bank)) view->RedrawClipRow(bank, item);
  // Moves on only after the store, when the saved row is no longer empty, so the next new clip
  // gets a row of its own.
  if (index == 0) grids_.SelectNextEmptyClipRow();
  // A failed write is logged and kept in last_write_error_, but the save still returns true
  // because the clip is in the table.
  WriteBankFile();
  grids_.BuildReplaySubClipId();
  c_.View().ShowClipLabel(grids_.ReplayCellLabel());
  return true;
}

void ReplayBankEdits::RateSelectedCells(int rating) {
  if (rating < kRatingNone || rating > kRatingRed) return;
  if (!CheckBankOwnership()) return;
  const ReplayGrid& grid = grids_.clip_grid();
  const int bank = grids_.bank_grid().row;
  if (!ValidBank(bank)) return;
  // The selection may have been drawn in either direction, so its ends are sorted: row 3 with
  // selection row 2 gives rows 2 to 3. Row 0 and column 0 are cut off.
  const int first_row = std::max(1, std::min(grid.row, grid.selection_row));
  const int last_row = std::min(kGridRows - 1, std::max(grid.row, grid.selection_row));
  const int first_angle = std::max(1, std::min(grid.column, grid.selection_column));
  const int last_angle = std::min(kAngleCount, std::max(grid.column, grid.selection_column));
  // A selection lying wholly in column 0 gives first 1 and last 0: no angle is selected, and
  // without this return the rows would still be put in use and marked.
  if (first_angle > last_angle) return;
  for (int item = first_row; item <= last_row; ++item) {
    ReplayClip& clip = c_.banks.Clip(kLocalConsole, bank, item);
    for (int angle = first_angle; angle <= last_angle; ++angle) {
      clip.Angle(angle).Rating = static_cast<std::uint8_t>(rating);
    }
    clip.InUse = true;
    grids_.FillClipGrid(kLocalConsole, bank, item);
    if (c_.banks.marks() != nullptr) c_.banks.marks()->MarkReplayClipChanged(bank, item);
  }
  for (ReplayBankView* view : ViewsOfBank(bank)) view->RedrawClipGrid(bank);
}

void ReplayBankEdits::RenameBank(const QString& text) {
  // The editor opens only on the local banks (CheckBankOwnership at its double click).
  if (c_.state.ShownConsole != kLocalConsole) return;
  const int bank = c_.state.BankRow;
  if (!ValidBank(bank)) return;
  ReplayBank& record = c_.banks.Bank(kLocalConsole, bank);
  record.Name = ReplayWideText(TrimBlanks(text));
  record.InUse = true;
  grids_.ShowBankName(bank, record.Name);
  // Every open window on the local console gets the new name, whichever bank it has selected,
  // hence -1.
  for (ReplayBankView* view : ViewsOfBank(-1)) view->ShowBankName(bank, record.Name);
  if (c_.banks.marks() != nullptr) c_.banks.marks()->MarkReplayBankChanged(bank);
}

void ReplayBankEdits::DescribeClipAngle(const QString& text) {
  if (c_.state.ShownConsole != kLocalConsole) return;
  const int bank = grids_.bank_grid().row;
  const int item = grids_.clip_grid().row;
  const int angle = grids_.clip_grid().column;
  if (!ValidBank(bank) || !ValidClip(item) || !ValidAngle(angle)) return;
  ReplayClip& clip = c_.banks.Clip(kLocalConsole, bank, item);
  // Trimmed again after the conversion, so the stored text has no blanks at its ends even if the
  // conversion left some.
  const QString description = TrimBlanks(ReplayWideText(TrimBlanks(text)));
  clip.Angle(angle).Description = description;
  // Angles without an ID keep the description they had.
  if (angle == 1 && c_.settings.ReplaySettings.MetaDataAngle1) {
    for (int other = 2; other <= kAngleCount; ++other) {
      if (!clip.Angle(other).Id.isEmpty()) clip.Angle(other).Description = description;
    }
  }
  clip.InUse = true;
  grids_.FillClipGrid(kLocalConsole, bank, item);
  if (c_.banks.marks() != nullptr) c_.banks.marks()->MarkReplayClipChanged(bank, item);
  grids_.BuildReplaySubClipId();
  for (ReplayBankView* view : ViewsOfBank(bank)) view->RedrawClipRow(bank, item);
}

}  // namespace replay
