// The rundown grid's own input: presses, double clicks, the navigation keys, selection drags,
// scrolling and tool tips.

#include "console/foundation/entry_filters.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/grid_render.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_logic.h"

namespace rundown {
namespace {

// The control-letters column.
constexpr int kControlLettersKind = 10;

// The grid's navigation keys and their log texts.
struct NavigationKey {
  int key_code;
  const char* text;
};
// Left (37) and Right (39) are not in the table, so GridKeyDown reports them as not handled.
constexpr NavigationKey kNavigationKeys[] = {
    {33, "operator pushed Page Up on keyboard"},  {34, "operator pushed Page Down on keyboard"},
    {35, "operator pushed End on keyboard"},      {36, "operator pushed Home on keyboard"},
    {38, "operator pushed Arrow Up on keyboard"}, {40, "operator pushed Arrow Down on keyboard"},
};

}  // namespace

// The heading line shows the column's own tip. In the control-letters column each known letter
// becomes a word, in the order of the cell: "GLM" gives "GPI/Locked/Manual Start". Unknown letters
// are passed over.
QString GridToolTip(int line, int kind, const QString& column_tool_tip, const QString& cell_text) {
  if (line == 0) return column_tool_tip.trimmed();
  QString tip;
  if (kind == kControlLettersKind) {
    static const std::pair<QChar, const char*> kWords[] = {
        {u'G', "GPI"},        {u'L', "Locked"},         {u'M', "Manual Start"},
        {u'A', "Auto Start"}, {u'N', "News Link"},      {u'H', "Hard Start"},
        {u'R', "Tally Roll"}, {u'C', "Tally Cue Next"}, {u'U', "Up Count"}};
    for (const QChar letter : cell_text) {
      for (const auto& [code, word] : kWords) {
        if (letter != code) continue;
        if (!tip.isEmpty()) tip += u'/';
        tip += QString::fromLatin1(word);
      }
    }
  }
  // Other columns end here, and so does a control cell without a known letter: the tip is the
  // cell's own text.
  if (tip.isEmpty()) tip = cell_text.trimmed();
  return tip;
}

void RundownWindowLogic::GridPressed(int line) {
  if (line == 0) StartHome();
  parts_.host.RefreshGrid(false, false);
  if (parts_.keys == nullptr) return;
  RundownKeyHost& keys = *parts_.keys;
  const int row = keys.GridRow();
  const int row_sel = keys.GridRowSel();
  keys.SetPopupRows(keys.RowData(std::min(row, row_sel)), keys.RowData(std::max(row, row_sel)));
}

void RundownWindowLogic::GridRightPressed(int line, int kind) {
  if (parts_.keys == nullptr) return;
  RundownKeyHost& keys = *parts_.keys;
  const int row = keys.GridRow();
  const int row_sel = keys.GridRowSel();
  // A right press outside the selected lines opens no menu, so the commands act on lines that the
  // operator has selected.
  if (line < std::min(row, row_sel) || line > std::max(row, row_sel)) return;
  const int n = parts_.playlist;
  const int current_row = keys.RowData(row);
  // The current line may have no row in the table; the menu then gets event type 0.
  const RundownEvent* current = parts_.rows.Find(n, current_row);
  const PopupValues values{
      n,           keys.RowData(std::min(row, row_sel)),   keys.RowData(std::max(row, row_sel)),
      current_row, current != nullptr ? current->Type : 0, kRundownFormPicture};
  std::vector<station::PopupEntryState> entries;
  constexpr int kDeviceColumn = 2;
  if (kind == kDeviceColumn) {
    // Indexed by panel number, so slot 0 is only a filler. Panel 2 is listed as its channel entry,
    // a tab and " (B)".
    static const char* const kLetters[] = {"", " (A)", " (B)", " (C)", " (D)"};
    for (int panel = kFirstPanel; panel <= kLastPanel; ++panel) {
      // A panel whose index points outside the channel list still gets its menu entry, with only
      // the letter in it.
      const int index = look_.panels[static_cast<std::size_t>(panel)].channel_index;
      const QString list_text = index >= 0 && index < look_.channel_entries.size()
                                    ? look_.channel_entries[index]
                                    : QString();
      entries.push_back({QStringLiteral("menuPopUpDevice"), panel,
                         list_text + u'\t' + QString::fromLatin1(kLetters[panel]), true});
    }
    keys.ShowPopupMenu(values, QStringLiteral("menuPopDevice"), entries);
    return;
  }
  const foundation::PlaylistSettings& s =
      parts_.settings.PlaylistSettings[static_cast<std::size_t>(n)];
  // Cue, pause and roll are enabled only while on line; the preview cue is enabled either way.
  // Items 8, 9 and 10 are the numbers under which the window's keys run the same commands, so the
  // two must change together.
  const bool online = Online();
  entries.push_back({QStringLiteral("menuPopGridItem"), 8,
                     QStringLiteral("Cue              ") + foundation::ShortcutKeyName(s.CueKey),
                     online});
  entries.push_back({QStringLiteral("menuPopGridItem"), 9,
                     QStringLiteral("Pause           ") + foundation::ShortcutKeyName(s.PauseKey),
                     online});
  entries.push_back({QStringLiteral("menuPopGridItem"), 10,
                     QStringLiteral("Roll               ") + foundation::ShortcutKeyName(s.RollKey),
                     online});
  entries.push_back(
      {QStringLiteral("menuPopGridItemPrev"), 1,
       QStringLiteral("Cue              ") + foundation::ShortcutKeyName(s.PreviewCueKey), true});
  keys.ShowPopupMenu(values, QStringLiteral("menuPopGrid"), entries);
}

void RundownWindowLogic::GridDoubleClicked() {
  if (parts_.keys == nullptr) return;
  RundownKeyHost& keys = *parts_.keys;
  if (keys.GridRow() == 0) return;
  const int n = parts_.playlist;
  const int row = keys.RowData(keys.GridRow());
  const RundownEvent* event = parts_.rows.Find(n, row);
  if (event == nullptr) return;
  DialogWarnings warnings(parts_.dialogs);
  // The lock check comes before the log and the dialog, so a refused double click leaves no log
  // line.
  if (CheckSelectionLocked(parts_.rows, n, row, row, 0, &warnings) != 0) return;
  const bool blank = event->InUse == 0;
  if (blank) {
    parts_.host.WriteRundownLog(n, 0, QStringLiteral("operator double clicked on blank line"));
  } else {
    parts_.host.WriteRundownLog(
        n, 0, QStringLiteral("operator double clicked on event id ") + FixedText(event->Id, 32));
  }
  // A blank row's new event is a server event.
  const int type = blank ? kTypeServer : event->Type;
  // For other types no dialog opens, but the double click has already been logged.
  if (type != 0 && type != 1 && type != 52) return;
  // A blank row opens the dialog for a new event with "0", a used row for its existing event with
  // "1".
  keys.OpenEventDialog(n, row, kRundownFormPicture, !blank,
                       blank ? QStringLiteral("0") : QStringLiteral("1"));
}

// Returns true when the key was in the navigation table, which also logs it and redraws the grid.
// The pop-up rows are brought up to date for any key, before the table is searched.
bool RundownWindowLogic::GridKeyDown(int key_code) {
  if (parts_.keys != nullptr) {
    const int row = parts_.keys->GridRow();
    const int row_sel = parts_.keys->GridRowSel();
    parts_.keys->SetPopupRows(parts_.keys->RowData(std::min(row, row_sel)),
                              parts_.keys->RowData(std::max(row, row_sel)));
  }
  for (const NavigationKey& key : kNavigationKeys) {
    if (key.key_code != key_code) continue;
    parts_.host.WriteRundownLog(parts_.playlist, 0, QString::fromLatin1(key.text));
    parts_.host.RefreshGrid(true, false);
    return true;
  }
  return false;
}

void RundownWindowLogic::GridSelectionDragged(int line) {
  // Mouse moves repeat within one line, so the grid is redrawn only when the drag reaches a
  // different line from the last one remembered.
  if (line == grid_mouse_row_) return;
  parts_.host.RefreshGrid(true, false);
  grid_mouse_row_ = line;
}

QString RundownWindowLogic::GridToolTipAt(int line, int kind, const QString& cell_text) const {
  // The host is asked for the column's tip only on the heading line, because GridToolTip ignores
  // it on the others.
  const QString column_tip =
      line == 0 && parts_.keys != nullptr ? parts_.keys->ColumnToolTip(kind) : QString();
  return GridToolTip(line, kind, column_tip, cell_text);
}

void RundownWindowLogic::GridScrolled() { parts_.host.RefreshGrid(true, false); }

}  // namespace rundown
