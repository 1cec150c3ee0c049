/*
 * Edits a copy of one list row and puts it back on Ok(). Load() must come first: it fills fields_
 * from the grid and sets kind_ and window_, by which Ok() finds the list again. In between, the
 * Changed methods keep start, end and duration consistent, with duration_focus_ deciding whether
 * the end or the duration is the derived one. Deactivated() starts exit_, and Tick(), polled by
 * the owner, tells when to close.
 */
#include "console/windows/row_editor.h"

#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/windows/list_window.h"
#include "platform/clock.h"

namespace windows {
namespace {

const QString kZero = QStringLiteral("00:00:00;00");

// A time-code cell enters the editor only as a whole 11-character text.
QString TimecodeCell(const QString& cell) {
  // Length is the sole test: 1:00:00;00 has ten characters and becomes zero, while an 11-character
  // text passes unparsed.
  const QString t = cell.trimmed();
  return t.size() == 11 ? t : kZero;
}

QStringList NonBlank(const QStringList& items) {
  QStringList out;
  for (const QString& item : items) {
    if (!item.trimmed().isEmpty()) out << item;
  }
  return out;
}

}  // namespace

RowEditorFocus RowEditorInitialFocus(int column) {
  switch (column) {
    case list_col::kDescription:
      return RowEditorFocus::kDescription;
    case list_col::kStart:
      return RowEditorFocus::kStart;
    case list_col::kEnd:
    case list_col::kDuration:
      return RowEditorFocus::kEnd;
    case list_col::kKillDate:
      return RowEditorFocus::kDatePanel;
    case list_col::kAgency:
      return RowEditorFocus::kAgency;
    case list_col::kType:
      return RowEditorFocus::kType;
    case list_col::kTape:
      return RowEditorFocus::kTape;
    case list_col::kStoreRoom:
      return RowEditorFocus::kStoreRoom;
    case list_col::kBin:
      return RowEditorFocus::kBin;
    default:
      return RowEditorFocus::kNone;
  }
}

bool RowEditor::Load(ListKind kind, int window, int column) {
  // A missing callback counts as a missing list. Returning before the first assignment leaves the
  // earlier request's state whole.
  ListWindow* list = c_.list ? c_.list(kind, window) : nullptr;
  if (list == nullptr) return false;
  kind_ = kind;
  window_ = window;
  // A close still pending from the last request would otherwise shut the editor on the new row.
  exit_.Stop();
  duration_focus_ = false;
  // digitise() reads kind_, so this must follow its assignment.
  title_picture_ = digitise() ? 7 : 3;
  id_limit_ = c_.id_length ? c_.id_length() : 8;
  description_limit_ = c_.description_length ? c_.description_length() : 0;
  agency_items_ = NonBlank(c_.agencies ? c_.agencies() : QStringList());
  type_items_ = NonBlank(c_.types ? c_.types() : QStringList());
  const ListGrid& grid = list->grid();
  const int r = grid.Row();
  auto cell = [&](int col) { return grid.Cell(r, col).trimmed(); };
  // Cleared first, since a segment row does not fill tape, store room and bin and would keep those
  // of an earlier digitise row.
  fields_ = {};
  fields_.id = cell(list_col::kId);
  fields_.description = cell(list_col::kDescription);
  fields_.start = TimecodeCell(grid.Cell(r, list_col::kStart));
  fields_.end = TimecodeCell(grid.Cell(r, list_col::kEnd));
  fields_.kill_date = cell(list_col::kKillDate);
  fields_.agency = cell(list_col::kAgency);
  fields_.type = cell(list_col::kType);
  if (digitise()) {
    fields_.tape = cell(list_col::kTape);
    fields_.store_room = cell(list_col::kStoreRoom);
    fields_.bin = cell(list_col::kBin);
  }
  // The duration is not read: it follows from the start and the end.
  Recompute();
  initial_focus_ = RowEditorInitialFocus(column);
  return true;
}

void RowEditor::Recompute() {
  const bool pal = c_.is_pal && c_.is_pal();
  // The subtraction wraps at midnight: 00:01:00;00 minus 23:59:00;00 gives 00:02:00;00. Ok() is
  // stricter and refuses such a pair.
  fields_.duration = foundation::AddSubtractTimecodeWrap(
      pal, fields_.end.trimmed(), fields_.start.trimmed(), QStringLiteral("-"), true);
}

void RowEditor::StartChanged(const QString& text) {
  fields_.start = text;
  Recompute();
}

void RowEditor::EndChanged(const QString& text) {
  // The end a duration edit writes does not recompute the duration in turn.
  if (duration_focus_) return;
  fields_.end = text;
  Recompute();
}

void RowEditor::DurationChanged(const QString& text) {
  // Without the duration focus the text is ignored, so a duration that Recompute() produced cannot
  // move the end when it is reported back.
  if (!duration_focus_) return;
  fields_.duration = text;
  const bool pal = c_.is_pal && c_.is_pal();
  fields_.end = foundation::AddSubtractTimecodeWrap(
      pal, fields_.start.trimmed(), fields_.duration.trimmed(), QStringLiteral("+"), true);
}

bool RowEditor::ComboKeyDownPasses(int qt_key, const QString& text, int limit) {
  switch (qt_key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
      return true;
    default:
      // The text is measured before the key adds to it: with a limit of 15, 14 characters let one
      // more in and 15 do not.
      return text.trimmed().size() < limit;
  }
}

bool RowEditor::ComboKeyPressPasses(int key, const QString& text, int limit) {
  if (key == 8) return true;  // Backspace
  return text.trimmed().size() < limit;
}

bool RowEditor::Ok() {
  const bool pal = c_.is_pal && c_.is_pal();
  // Frame counts are compared without a wrap, so an end past midnight counts as before its start.
  const std::int64_t end = foundation::TimecodeToFrameCount(pal, fields_.end.trimmed());
  const std::int64_t start = foundation::TimecodeToFrameCount(pal, fields_.start.trimmed());
  if (end <= start) {
    c_.dialogs.ShowMessage({row_editor_text::kWarning, row_editor_text::kEndNotAfterStart,
                            station::BoxIcon::kWarning, station::BoxButtons::kOk,
                            station::BoxAnswer::kOk});
    return false;
  }
  ListWindow* list = c_.list ? c_.list(kind_, window_) : nullptr;
  // A list window that has gone takes no write.
  if (list == nullptr) return true;
  // Trimmed on a copy, so fields_ stays as typed.
  const RowEditorFields f = [this] {
    RowEditorFields t = fields_;
    for (QString* s : {&t.id, &t.description, &t.start, &t.end, &t.duration, &t.kill_date,
                       &t.agency, &t.type, &t.tape, &t.store_room, &t.bin}) {
      *s = s->trimmed();
    }
    return t;
  }();
  if (digitise()) {
    list->SetNextId(f.id);
    list->SetIdLabel(f.id);
    list->SetDescriptionLabel(f.description);
  }
  ListGrid& grid = list->grid();
  const int r = grid.Row();
  grid.SetCell(r, list_col::kId, f.id);
  grid.SetCell(r, list_col::kDescription, f.description);
  grid.SetCell(r, list_col::kStart, f.start);
  grid.SetCell(r, list_col::kEnd, f.end);
  grid.SetCell(r, list_col::kDuration, f.duration);
  grid.SetCell(r, list_col::kKillDate, f.kill_date);
  grid.SetCell(r, list_col::kAgency, f.agency);
  grid.SetCell(r, list_col::kType, f.type);
  // Segment rows leave these columns alone, and the remembered kill date too.
  if (digitise()) {
    grid.SetCell(r, list_col::kTape, f.tape);
    grid.SetCell(r, list_col::kStoreRoom, f.store_room);
    grid.SetCell(r, list_col::kBin, f.bin);
    c_.last_kill_date = f.kill_date;
  }
  list->SyncRowChecks();
  return true;
}

// exit_ is left running: regaining the activation does not call off a close already started.
void RowEditor::Activated() { title_picture_ = digitise() ? 8 : 4; }

void RowEditor::Deactivated() {
  title_picture_ = digitise() ? 7 : 3;
  // Once the editor has lost the activation it goes half a second later, come what may.
  if (!exit_.Enabled()) exit_.Start(c_.clock.MonotonicMs());
}

bool RowEditor::Tick() {
  if (!exit_.Due(c_.clock.MonotonicMs())) return false;
  // Stopped so that one loss of activation yields a single true.
  exit_.Stop();
  return true;
}

}  // namespace windows
