#pragma once

// The list grid on screen, the same for the segment and the digitise windows: the table's look,
// its cells filled from a ListGrid (the row boxes over column 0), the mouse on its rows and the
// grid's own keys. The window's logic is any class with the list windows' grid handlers
// (GridPress, GridDrag, GridDoubleClick, GridDeleteKey, GridTyped, ClickCheckBox, list()).

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <functional>

#include "console/foundation/ui/mouse_buttons.h"
#include "console/windows/list_grid.h"

namespace windows {

// A new table for a list grid: narrow face, whole rows, eleven rows in view.
QTableWidget* MakeListGridTable(QWidget* parent);

// Fills the table from `grid`; `text` gives a data cell's text (row 1.., column 1..).
void FillListGridTable(QTableWidget* table, const ListGrid& grid,
                       const std::function<QString(int row, int col)>& text);

// A mouse event on the table's viewport, handed to the logic; true when it was the grid's.
template <typename Logic>
bool ListGridMouse(QTableWidget* table, Logic& logic, QEvent* e) {
  auto* mouse = static_cast<QMouseEvent*>(e);
  const QModelIndex index = table->indexAt(mouse->position().toPoint());
  const int row = index.row() + 1;
  const int col = index.column();
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (!index.isValid()) return true;
      table->setFocus();
      if (col == list_col::kCheck && mouse->button() == Qt::LeftButton) {
        const ListGrid& g = logic.list().grid();
        logic.ClickCheckBox(row - g.TopRow() + 1, !g.RowChecked(row));
      } else {
        logic.GridPress(row, col, foundation::ButtonMask(mouse->button()));
      }
      return true;
    case QEvent::MouseMove:
      if ((mouse->buttons() & Qt::LeftButton) != 0 && index.isValid()) logic.GridDrag(row, 1);
      return true;
    case QEvent::MouseButtonDblClick:
      if (index.isValid() && col != list_col::kCheck) {
        // The press before the double click made the cell current.
        logic.list().grid().SetCurrent(row, col);
        logic.GridDoubleClick();
      }
      return true;
    default:
      return false;
  }
}

// A key on the table: Delete, Backspace, the arrows (which move the current cell, then
// `refill`) and typed characters.
template <typename Logic>
void ListGridKey(Logic& logic, QKeyEvent* key, const std::function<void()>& refill) {
  ListGrid& g = logic.list().grid();
  const QString text = key->text();
  const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
  switch (key->key()) {
    case Qt::Key_Delete:
      logic.GridDeleteKey();
      break;
    case Qt::Key_Backspace:
      logic.GridTyped(8);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      g.SetRow(g.Row() + (key->key() == Qt::Key_Up ? -1 : 1));
      refill();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
      g.SetCol(g.Col() + (key->key() == Qt::Key_Left ? -1 : 1));
      refill();
      break;
    default:
      if (!text.isEmpty() && plain) logic.GridTyped(text.at(0).unicode());
      break;
  }
}

}  // namespace windows
