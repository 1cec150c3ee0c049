#include "console/windows/ui/list_grid_table.h"

#include <QHeaderView>
#include <QScrollBar>

#include "console/mediadb/ui/dialog_chrome.h"

namespace windows {

QTableWidget* MakeListGridTable(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(QStringLiteral("Grid"));
  grid->verticalHeader()->hide();
  // The list's columns are 1000 twips wide: a narrow face shows a time code whole in them.
  QFont narrow = grid->font();
  narrow.setStretch(QFont::Condensed);
  narrow.setPointSize(8);
  grid->setFont(narrow);
  grid->horizontalHeader()->setFont(narrow);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grid->verticalHeader()->setDefaultSectionSize(mediadb::Twips(285));
  grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * kListCheckBoxes +
                         mediadb::Twips(330));
  return grid;
}

void FillListGridTable(QTableWidget* table, const ListGrid& g,
                       const std::function<QString(int row, int col)>& text) {
  table->setColumnCount(g.Cols());
  table->setRowCount(g.Rows() - 1);
  QStringList headers;
  for (int c = 0; c < g.Cols(); ++c) {
    headers << g.Header(c);
    const int width = g.ColWidth(c);
    table->setColumnHidden(c, width == 0);
    if (width > 0) table->setColumnWidth(c, mediadb::Twips(width));
  }
  table->setHorizontalHeaderLabels(headers);
  const auto boxes = g.CheckBoxes();
  for (int r = 1; r < g.Rows(); ++r) {
    for (int c = 0; c < g.Cols(); ++c) {
      QTableWidgetItem* item = table->item(r - 1, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table->setItem(r - 1, c, item);
      }
      if (c == list_col::kCheck) {
        // The boxes over column 0: box i stands for row TopRow + i - 1.
        const int box = r - g.TopRow() + 1;
        const bool checked = box >= 1 && box <= kListCheckBoxes
                                 ? boxes[static_cast<size_t>(box)].checked
                                 : g.RowChecked(r);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      } else {
        item->setText(text(r, c));
      }
    }
  }
  if (g.Rows() > 1) table->setCurrentCell(g.Row() - 1, g.Col());
  table->verticalScrollBar()->setValue(g.TopRow() - 1);
}

}  // namespace windows
