/*
 * Runs the list grid and the bank grid of the package builder window, together with their two rows
 * of buttons. Mouse, key, focus and drop events come in through one event filter, button presses
 * and scrolling through signals, and they end as commands to the engine or to the PackageListArea,
 * which reports back through the joins set in the constructor. One clock timer serves the button
 * lights and the bank file watch, so code that starts either must call Rearm afterwards. A drag
 * lives in the engine's drag record and the views' dragged clip, which the press fills and the
 * drop reads.
 */
#include "console/playout/ui/package_list_area_ui.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>
#include <array>

#include "console/foundation/station/program_tables.h"
#include "console/foundation/ui/click_label.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/ui/package_builder_window.h"
#include "platform/clock.h"

namespace playout {

namespace {

// Pictures of imglstBut: 2 at rest, 9 pressed while list 1 is current, 3 while list 2 is.
constexpr int kRestPicture = 2;

// Any number other than 9 or 3 gets the look of a button at rest.
QString PictureStyle(int picture) {
  switch (picture) {
    case 9:
      return QStringLiteral("background: #C8A000; color: #000000;");
    case 3:
      return QStringLiteral("background: #00A040; color: #000000;");
    default:
      return QStringLiteral("background: #303848; color: #FFFFFF;");
  }
}

// The number is kept on the button as a property, which PictureOf reads back to find the lit ones,
// so a picture should be changed only through here. A null button is skipped.
void SetPicture(foundation::ClickLabel* button, int picture) {
  if (button == nullptr) return;
  button->setProperty("picture", picture);
  button->setProperty("lit", picture != kRestPicture);
  button->setStyleSheet(PictureStyle(picture));
}

// A button that was never given a picture counts as at rest. Unlike SetPicture this takes no null,
// so callers check first.
int PictureOf(const foundation::ClickLabel* button) {
  const QVariant picture = button->property("picture");
  return picture.isValid() ? picture.toInt() : kRestPicture;
}

// The index is the grid column that was clicked; columns from 3 on have no menu.
constexpr std::array<const char*, 3> kColumnMenus = {"menuPopMulti", "menuPopMultiSpeed",
                                                     "menuPopMultiAudio"};

constexpr int kDeleteKey = Qt::Key_Delete;

// Looks only at the format that is offered, not at the data in it.
bool HasClip(const QMimeData* data) {
  return data != nullptr && data->hasFormat(QLatin1String(mediadb::kDraggedClipMimeType));
}

}  // namespace

// The area and the file watch are made before the timer, because the timer's callbacks use the
// watch, and the first Rearm comes once everything is in place.
PackageListAreaUi::PackageListAreaUi(PackageBuilderWindow& window, PackageWindowServices& services)
    : QObject(&window), window_(window), s_(services) {
  setObjectName(QStringLiteral("PackageListArea"));
  PackageAreaJoins joins;
  joins.set_list_bank_name = [this](int list, const QString& name) {
    s_.engine.SetListBankName(list, name);
    // Naming a list that is not on show changes only the engine. For the current list 1 and the
    // name News the caption reads "Playlist ( Program Server 1 ) News".
    if (list == s_.engine.CurrentList()) {
      window_.ShowListCaption(QStringLiteral("Playlist ( Program Server %1 ) ").arg(list) + name);
    }
  };
  joins.show_run_time = [this](const QString& run_time) { window_.ShowRunTime(run_time); };
  joins.show_file_name = [this] { window_.lblTopFileName->setText(s_.engine.bank_file_path()); };
  joins.bank_command_ended = [this](int command) { BankCommandEnded(command); };
  area_ = std::make_unique<PackageListArea>(s_.engine, s_.settings, s_.dialogs, std::move(joins));
  watch_ = std::make_unique<PackageBankFileWatch>(s_.engine,
                                                  [this] { return window_.chkAuto->isChecked(); });
  watch_->Start(s_.clock.MonotonicMs());
  driver_ = new foundation::ClockTimerDriver(
      s_.clock,
      [this] {
        // The timer wakes for the earliest of three times: with the watch due at 5000, the list
        // buttons at 1200 and the bank buttons at 1450, it wakes at 1200.
        return foundation::EarlierDue(
            watch_->NextDueMs(),
            foundation::EarlierDue(list_buttons_.DueMs(), bank_buttons_.DueMs()));
      },
      [this] { Tick(); }, this);
  AttachListArea();
  AttachBankArea();
  Rearm();
}

PackageListAreaUi::~PackageListAreaUi() = default;

// Keys and focus changes go to the grid itself while mouse and drop events go to its viewport, so
// the filter is installed on both.
void PackageListAreaUi::AttachListArea() {
  QTableWidget* grid = window_.gridPL;
  grid->installEventFilter(this);
  // The window's key handler sees every key before the grid does (the last filter runs first).
  grid->removeEventFilter(&window_);
  grid->installEventFilter(&window_);
  grid->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and ListMouse needs the others for
  // the tooltips and for ending the drag animation.
  grid->viewport()->setMouseTracking(true);
  grid->setAcceptDrops(true);
  grid->viewport()->setAcceptDrops(true);
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollList(); });
  // Button numbers start at 1 and double as the command numbers; slot 0 of the array is not wired.
  for (int n = 1; n <= kPackageListButtons; ++n) {
    foundation::ClickLabel* button = window_.lblPLBut[static_cast<std::size_t>(n)];
    // The area runs the buttons from now on.
    disconnect(button, &foundation::ClickLabel::Clicked, &window_, nullptr);
    disconnect(button, &foundation::ClickLabel::DoubleClicked, &window_, nullptr);
    // The click and the double click each run the command, so fast presses all count.
    connect(button, &foundation::ClickLabel::Clicked, this, [this, n] { PressListButton(n); });
    connect(button, &foundation::ClickLabel::DoubleClicked, this,
            [this, n] { PressListButton(n); });
    SetPicture(button, kRestPicture);
  }
}

// Set up like the list grid but without drops or mouse tracking: BankMouse uses only moves with
// the left button held, and those arrive anyway.
void PackageListAreaUi::AttachBankArea() {
  QTableWidget* grid = window_.gridBK;
  grid->installEventFilter(this);
  grid->removeEventFilter(&window_);
  grid->installEventFilter(&window_);
  grid->viewport()->installEventFilter(this);
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollBank(); });
  for (int n = 1; n <= kPackageBankButtons; ++n) {
    foundation::ClickLabel* button = window_.lblBKBut[static_cast<std::size_t>(n)];
    disconnect(button, &foundation::ClickLabel::Clicked, &window_, nullptr);
    disconnect(button, &foundation::ClickLabel::DoubleClicked, &window_, nullptr);
    connect(button, &foundation::ClickLabel::Clicked, this, [this, n] { PressBankButton(n); });
    connect(button, &foundation::ClickLabel::DoubleClicked, this,
            [this, n] { PressBankButton(n); });
    SetPicture(button, kRestPicture);
  }
}

// Column 0 of a grid row carries the number of the list row it shows, so grid positions must be
// translated here before they index a list. A row without an item, or an item without a number,
// gives 0.
int PackageListAreaUi::RowData(const QTableWidget* grid, int row) const {
  const QTableWidgetItem* item = grid->item(row, 0);
  if (item == nullptr) return 0;
  return item->data(Qt::UserRole).toInt();
}

// Unlike RowData this tells "no bank" from bank 0: without a current row, or on a row that carries
// no number, the result is empty.
std::optional<int> PackageListAreaUi::CurrentBank() const {
  const QTableWidgetItem* item = window_.gridBK->item(window_.gridBK->currentRow(), 0);
  if (item == nullptr || !item->data(Qt::UserRole).isValid()) return std::nullopt;
  return item->data(Qt::UserRole).toInt();
}

// --- Buttons and their pictures
// -------------------------------------------------------------------

void PackageListAreaUi::PressListButton(int command) {
  // The privilege is asked only when the window was given such a check; a refusal drops the press
  // without a trace.
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  s_.engine.RunPackageCommand(command);
}

void PackageListAreaUi::PressBankButton(int command) {
  // "Load From File" asks the privilege in its own dialog.
  if (command != 6 && s_.joins.check_privilege && !s_.joins.check_privilege()) return;
  RunBankCommand(command);
}

// Numbers outside the button range are ignored. With no current row in the list grid, 0 is passed
// as the list row.
void PackageListAreaUi::RunBankCommand(int command) {
  if (command < 1 || command > kPackageBankButtons) return;
  const QTableWidget* list = window_.gridPL;
  area_->RunBankCommand(command, CurrentBank(),
                        list->currentRow() >= 0 ? RowData(list, list->currentRow()) : 0);
}

// Called back by the area when a bank command has ended, so the button lights up then and not at
// the press. Taking the focus also marks the bank grid as the active area through the event
// filter.
void PackageListAreaUi::BankCommandEnded(int command) {
  window_.gridBK->setFocus();
  SetPicture(window_.lblBKBut[static_cast<std::size_t>(command)],
             s_.engine.CurrentList() == 2 ? 3 : 9);
  bank_buttons_.Start(s_.clock.MonotonicMs());
  Rearm();
}

// Lights one list button in the picture the caller picks. All list buttons share one timer, so
// Tick puts them out together.
void PackageListAreaUi::FlashListButton(int command, int picture) {
  if (command < 1 || command > kPackageListButtons) return;
  SetPicture(window_.lblPLBut[static_cast<std::size_t>(command)], picture);
  list_buttons_.Start(s_.clock.MonotonicMs());
  Rearm();
}

// The watch gets a new start time, which can change when it is next due, so the timer is set
// again.
void PackageListAreaUi::RestartBankFileWatch() {
  watch_->Start(s_.clock.MonotonicMs());
  Rearm();
}

void PackageListAreaUi::Tick() {
  const std::int64_t now = s_.clock.MonotonicMs();
  // Every lit button goes dark at the same tick, and the timer stops itself.
  if (list_buttons_.Due(now)) {
    // The wake-up may have been for another of the three times, so each timer is tested on its own
    // and stopped only when its own time has come.
    list_buttons_.Stop();
    // The loop covers the whole array, including slots without a button, hence the null test
    // before PictureOf.
    for (foundation::ClickLabel* button : window_.lblPLBut) {
      if (button != nullptr && PictureOf(button) != kRestPicture) SetPicture(button, kRestPicture);
    }
  }
  if (bank_buttons_.Due(now)) {
    bank_buttons_.Stop();
    for (foundation::ClickLabel* button : window_.lblBKBut) {
      if (button != nullptr && PictureOf(button) != kRestPicture) SetPicture(button, kRestPicture);
    }
  }
  // The watch runs before the title is compared, so a path it changes shows in the same tick.
  watch_->Tick(now);
  // A file named since the last look shows in the title strip.
  if (window_.lblTopFileName->text() != s_.engine.bank_file_path()) {
    window_.lblTopFileName->setText(s_.engine.bank_file_path());
  }
  // The driver is set for whichever time now comes first, after the stops above.
  Rearm();
}

// Call this after anything that changes a due time; without a driver it does nothing.
void PackageListAreaUi::Rearm() {
  if (driver_ != nullptr) driver_->Rearm();
}

// --- Scrolling -----------------------------------------------------------------------------------

void PackageListAreaUi::ScrollList() {
  // The refill and setValue below can move the bar, which would call this again; the flag turns
  // those inner calls away.
  if (refilling_) return;
  refilling_ = true;
  PackageBuilder& e = s_.engine;
  if (e.focus_area() != 1) {
    window_.gridPL->setFocus();
    // An inactive window delivers no focus event; the area is marked all the same.
    if (e.focus_area() != 1) e.PaintPackageFocus(1);
  }
  QScrollBar* bar = window_.gridPL->verticalScrollBar();
  // The refill may shift the bar, so its position is taken before and put back after, while the
  // flag is still set.
  const int value = bar->value();
  e.RefreshPackageListGrid(e.CurrentList());
  bar->setValue(value);
  refilling_ = false;
}

void PackageListAreaUi::ScrollBank() {
  // Both grids share the one flag, so a scroll of this grid set off by a refill of the other is
  // ignored too.
  if (refilling_) return;
  refilling_ = true;
  PackageBuilder& e = s_.engine;
  if (e.focus_area() != 2) {
    window_.gridBK->setFocus();
    if (e.focus_area() != 2) e.PaintPackageFocus(2);
  }
  QScrollBar* bar = window_.gridBK->verticalScrollBar();
  const int value = bar->value();
  e.RefreshBankGrid();
  bar->setValue(value);
  refilling_ = false;
}

// --- Events --------------------------------------------------------------------------------------

bool PackageListAreaUi::eventFilter(QObject* watched, QEvent* event) {
  QTableWidget* list = window_.gridPL;
  QTableWidget* banks = window_.gridBK;
  // This branch is for the grids themselves, with keys and focus; mouse events arrive on the
  // viewports and are passed on further down.
  if (watched == list || watched == banks) {
    const int area = watched == list ? 1 : 2;
    switch (event->type()) {
      case QEvent::FocusIn:
        // The area is only marked here; returning false lets the grid handle the focus change as
        // usual.
        s_.engine.PaintPackageFocus(area);
        return false;
      case QEvent::FocusOut:
        // Area 0 stands for neither grid.
        s_.engine.PaintPackageFocus(0);
        return false;
      case QEvent::KeyPress: {
        if (static_cast<QKeyEvent*>(event)->key() != kDeleteKey) return false;
        if (area == 1) {
          // The number is that of list button 7, as those buttons pass their own number to the
          // same call.
          s_.engine.RunPackageCommand(7);
        } else {
          RunBankCommand(4);
        }
        return true;
      }
      default:
        return false;
    }
  }
  if (watched == list->viewport()) return ListMouse(event);
  if (watched == banks->viewport()) return BankMouse(event);
  return false;
}

// The grid is named as the source of the drag, which is how the drop later knows its own rows. The
// drop takes its clip from the views; the data here carries only the short id. The exec call
// returns once the drag is over, and Qt then frees the drag and its data.
void PackageListAreaUi::StartDrag() {
  auto* data = new QMimeData;
  data->setData(QLatin1String(mediadb::kDraggedClipMimeType),
                s_.views.dragged_clip().ShortId.toUtf8());
  auto* drag = new QDrag(window_.gridPL);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// Three ways of counting meet here: Qt's grid rows start at 0, the rows in the drag and drop
// records start at 1, and list rows come from RowData.
bool PackageListAreaUi::ListMouse(QEvent* event) {
  QTableWidget* grid = window_.gridPL;
  PackageBuilder& e = s_.engine;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint position = mouse->position().toPoint();
      const int row = grid->rowAt(position.y());
      if (row < 0) return false;
      const int list_row = RowData(grid, row);
      // The list row is checked before it is used as an index into the current list.
      if (mouse->button() == Qt::LeftButton && PackageLists::ValidRow(list_row)) {
        const PackageItem& item = e.list(e.CurrentList())[static_cast<std::size_t>(list_row)];
        if (BeginListRowDrag(item, row + 1, s_.views.dragged_clip(), s_.engine.drag())) {
          // The drag is only prepared here; it starts once the mouse has moved far enough, so a
          // plain click stays a click.
          press_drag_ = true;
          press_position_ = position;
          if (run_drag_timer) run_drag_timer(true);
        }
      }
      // The whole row is selected, whatever the button.
      grid->setCurrentCell(row, 0);
      if (mouse->button() == Qt::RightButton) {
        const int column = grid->columnAt(position.x());
        if (column >= 0 && column < static_cast<int>(kColumnMenus.size())) {
          // The row is stored before the menu opens, so that the menu's commands can find it.
          s_.tables.PackagePopupRow = static_cast<std::int16_t>(list_row);
          if (show_popup_menu) {
            show_popup_menu(QLatin1String(kColumnMenus[static_cast<std::size_t>(column)]));
          }
        }
      }
      // The press ends here, so the table does not add its own selection or drag handling on top.
      return true;
    }
    case QEvent::MouseButtonRelease:
      press_drag_ = false;
      return false;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint position = mouse->position().toPoint();
      if (press_drag_ && (mouse->buttons() & Qt::LeftButton)) {
        // The distance is the sum of both directions: with a start distance of 10, a move of 6
        // across and 4 down starts the drag.
        if ((position - press_position_).manhattanLength() >= QApplication::startDragDistance()) {
          // Cleared before the drag starts, because exec handles further events while it runs and
          // the release may never come back to this viewport.
          press_drag_ = false;
          StartDrag();
        }
        // Short moves with the button held are swallowed, so the table does not stretch the
        // selection over other rows.
        return true;
      }
      press_drag_ = false;
      // A move outside a drag forgets the source row, so a later drop cannot pick up a stale one.
      s_.engine.drag().source_row = -1;
      if (s_.engine.drag().animating) {
        // The first move after a drag ends the icon's animation and does nothing else.
        s_.engine.drag().animating = false;
        if (run_drag_timer) run_drag_timer(false);
        grid->setProperty("drag_picture", 9);
        return false;
      }
      // The text is chosen while the mouse moves with no button down, and the ToolTip event below
      // only shows what was stored here.
      if (mouse->buttons() == Qt::NoButton) {
        const QTableWidgetItem* cell = grid->itemAt(position);
        grid->setToolTip(cell != nullptr ? ListCellToolTip(cell->column(), cell->text())
                                         : QString());
      }
      return false;
    }
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      if (grid->toolTip().isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), grid->toolTip(), grid->viewport());
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      // The press before the double click has already made the row current, so the position is not
      // looked up again.
      const int row = grid->currentRow();
      if (row < 0) return true;
      // The target is set before the editor is opened, since opening it passes no row along.
      e.SetDescriptionEditTarget(true, RowData(grid, row));
      if (open_description_editor) open_description_editor();
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!HasClip(drag->mimeData())) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!HasClip(drop->mimeData())) return false;
      drop->acceptProposedAction();
      // With no rows there is no target, so the drop is accepted and changes nothing.
      if (grid->rowCount() == 0) return true;
      int row = grid->rowAt(drop->position().toPoint().y());
      // Below the last row counts as the last row.
      if (row < 0) row = grid->rowCount() - 1;
      // Only a drag out of this grid names a source row.
      const bool own = drop->source() == grid || drop->source() == grid->viewport();
      // Dragging the fourth row onto the second gives target 2 and source 4, and the source's list
      // row is read from grid row 3. A clip from elsewhere gives source -1 and list row 0.
      const int source = own ? s_.engine.drag().source_row : -1;
      ListDrop where;
      where.target_grid_row = row + 1;
      where.target_list_row = RowData(grid, row);
      where.source_grid_row = source;
      where.source_list_row = source >= 1 ? RowData(grid, source - 1) : 0;
      area_->Drop(where, s_.views.dragged_clip());
      return true;
    }
    default:
      return false;
  }
}

bool PackageListAreaUi::BankMouse(QEvent* event) {
  QTableWidget* grid = window_.gridBK;
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A move with the left button held makes the row under the mouse current, so the selection
      // follows the mouse as a single row.
      if (!(mouse->buttons() & Qt::LeftButton)) return false;
      const int row = grid->rowAt(mouse->position().toPoint().y());
      if (row >= 0 && row != grid->currentRow()) {
        // With no current cell the column is -1, which would select nothing, so column 0 is used
        // instead.
        grid->setCurrentCell(row, std::max(grid->currentColumn(), 0));
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      // The blank row of an empty grid names no bank to edit.
      if (const std::optional<int> bank = CurrentBank()) {
        // The false marks the target as a bank; the list grid passes true together with a list
        // row.
        s_.engine.SetDescriptionEditTarget(false, *bank);
        if (open_description_editor) open_description_editor();
      }
      return true;
    }
    default:
      return false;
  }
}

// Hands out the engine's own record, not a copy, so a change made through it is seen by the mouse
// handling here.
PackageDrag& PackageListAreaUi::drag() { return s_.engine.drag(); }

}  // namespace playout
