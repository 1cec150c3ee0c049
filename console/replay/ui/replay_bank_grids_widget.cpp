/*
 * Draws a ReplayBankGrids model into two tables and a set of edit boxes, and sends the operator's
 * cell choices and the scroll positions back to it. The model calls changed with what is
 * different, Redraw paints those parts, and drawing_ keeps the selection handlers quiet meanwhile.
 * In the other direction a selection goes to the model first and is then reported as a signal.
 * Model rows count from 1 with the titles in row 0, while table rows count from 0, so a row gains
 * or loses 1 on the way; columns stay the same.
 */
#include "console/replay/ui/replay_bank_grids_widget.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include "console/mediadb/ui/dialog_chrome.h"

namespace replay::ui {

namespace {

// An empty name falls back to Arial Narrow, and a size of 0 or less keeps Qt's default point size.
QFont FontOf(const ReplayGridFont& f) {
  QFont font(f.name.isEmpty() ? QStringLiteral("Arial Narrow") : f.name);
  if (f.size > 0) font.setPointSize(f.size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  return font;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives
// (0, 0, 255).
QColor ColourOf(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

Qt::Alignment AlignmentOf(GridAlignment alignment) {
  return alignment == GridAlignment::kCentre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

// The table has one row fewer than kGridRows because the model's row 0 goes to the header. Every
// cell gets an item here, which lets the drawing methods use item() without a null test.
QTableWidget* MakeGrid(QWidget* parent, const char* name, int columns) {
  auto* table = new QTableWidget(kGridRows - 1, columns, parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(mediadb::Twips(285));
  table->setSelectionBehavior(QAbstractItemView::SelectItems);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  for (int r = 0; r < kGridRows - 1; ++r) {
    for (int c = 0; c < columns; ++c) table->setItem(r, c, new QTableWidgetItem);
  }
  return table;
}

}  // namespace

// The signals are connected before the first RedrawAll, so Redraw has to mute the selection
// handlers itself. The model is held by reference and must outlive the widget, whose destructor
// still writes to it.
ReplayBankGridsWidget::ReplayBankGridsWidget(ReplayBankGrids& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      gridBank(MakeGrid(this, "gridBank", kBankGridColumns)),
      gridItem(MakeGrid(this, "gridItem", kClipGridColumns)),
      txtSubID(new QLineEdit(this)),
      txtSubDesc(new QLineEdit(this)),
      cmbAgency(new QComboBox(this)) {
  setObjectName(QStringLiteral("ReplayBankGrids"));
  gridBank->setSelectionMode(QAbstractItemView::SingleSelection);
  gridItem->setSelectionMode(QAbstractItemView::ContiguousSelection);
  txtSubID->setObjectName(QStringLiteral("txtSubID"));
  txtSubDesc->setObjectName(QStringLiteral("txtSubDesc"));
  cmbAgency->setObjectName(QStringLiteral("cmbAgency"));
  cmbAgency->setEditable(true);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gridBank, 0, 0, 1, 1);
  layout->addWidget(gridItem, 0, 1, 1, 1);
  auto* boxes = new QGridLayout;
  auto caption = [this](const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  boxes->addWidget(caption("lblSubID", QStringLiteral("ID:")), 0, 0);
  boxes->addWidget(txtSubID, 0, 1);
  boxes->addWidget(caption("lblSubDesc", QStringLiteral("Description:")), 0, 2);
  boxes->addWidget(txtSubDesc, 0, 3, 1, 3);
  boxes->addWidget(caption("lblAgency", QStringLiteral("Agency:")), 1, 0);
  boxes->addWidget(cmbAgency, 1, 1);
  // Slot 0 of cmbField stays null so that n matches the field's number; field n sits in column n +
  // 1, to the right of the agency.
  for (int n = 1; n <= 4; ++n) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cmbField_%1").arg(n));
    combo->setEditable(true);
    cmbField[static_cast<std::size_t>(n)] = combo;
    boxes->addWidget(combo, 1, 1 + n);
  }
  layout->addLayout(boxes, 1, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(0, 1);

  connect(gridBank, &QTableWidget::itemSelectionChanged, this,
          &ReplayBankGridsWidget::OnBankSelection);
  connect(gridItem, &QTableWidget::itemSelectionChanged, this,
          &ReplayBankGridsWidget::OnClipSelection);
  connect(gridBank, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { emit BankCellDoubleClicked(row + 1, column); });
  connect(gridItem, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { emit ClipCellDoubleClicked(row + 1, column); });
  for (QTableWidget* table : {gridBank, gridItem}) {
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this, table] { ReportView(table); });
    table->viewport()->installEventFilter(this);
  }

  // The model holds one changed callback, so a second widget on the same model would take it over
  // from the first.
  model_.changed = [this](const ReplayBankGrids::Change& change) { Redraw(change); };
  RedrawAll();
}

// Without this the model would call into a destroyed widget at its next change.
ReplayBankGridsWidget::~ReplayBankGridsWidget() { model_.changed = nullptr; }

void ReplayBankGridsWidget::RedrawAll() { Redraw({true, true, 0, true, true}); }

void ReplayBankGridsWidget::Redraw(const ReplayBankGrids::Change& change) {
  // setCurrentCell and setRangeSelected raise itemSelectionChanged just as a click does; while
  // drawing_ is set, the handlers do not take that for the operator's choice.
  drawing_ = true;
  if (change.bank_grid) DrawGrid(gridBank, model_.bank_grid());
  if (change.clip_grid) DrawGrid(gridItem, model_.clip_grid());
  // A full draw already covers the row, so a single row is drawn only when there was none.
  if (!change.clip_grid && change.clip_row >= 1) DrawClipRow(change.clip_row);
  if (change.selection || change.bank_grid || change.clip_grid) DrawSelection();
  if (change.sub_clip_boxes) DrawBoxes();
  drawing_ = false;
}

// A column width of 0 or less leaves the table's present width as it is. A cell without a
// background gets an empty brush, which removes the colour of an earlier draw.
void ReplayBankGridsWidget::DrawGrid(QTableWidget* table, const ReplayGrid& grid) {
  table->setFont(FontOf(grid.font));
  QStringList titles;
  for (int c = 0; c < table->columnCount(); ++c) {
    titles << grid.Cell(0, c).text;
    const ReplayGridColumn& column = grid.layout[static_cast<std::size_t>(c)];
    if (column.width_twips > 0) table->setColumnWidth(c, mediadb::Twips(column.width_twips));
  }
  table->setHorizontalHeaderLabels(titles);
  for (int r = 1; r < kGridRows; ++r) {
    for (int c = 0; c < table->columnCount(); ++c) {
      QTableWidgetItem* item = table->item(r - 1, c);
      const ReplayGridCell& cell = grid.Cell(r, c);
      item->setText(cell.text);
      item->setTextAlignment(AlignmentOf(grid.layout[static_cast<std::size_t>(c)].alignment));
      item->setBackground(cell.background ? QBrush(ColourOf(*cell.background)) : QBrush());
    }
  }
}

// Expects row from 1 on; font, titles and alignment stay as the last DrawGrid set them.
void ReplayBankGridsWidget::DrawClipRow(int row) {
  const ReplayGrid& grid = model_.clip_grid();
  for (int c = 0; c < kClipGridColumns; ++c) {
    QTableWidgetItem* item = gridItem->item(row - 1, c);
    const ReplayGridCell& cell = grid.Cell(row, c);
    item->setText(cell.text);
    item->setBackground(cell.background ? QBrush(ColourOf(*cell.background)) : QBrush());
  }
}

void ReplayBankGridsWidget::DrawSelection() {
  // A current cell out of sight has scrolled its grid to itself, and the model has heard it; a
  // top row the model was given after that stands.
  auto show_top_row = [](QTableWidget* table, const ReplayGrid& grid) {
    if (table->verticalScrollBar()->value() != grid.top_row - 1) {
      table->verticalScrollBar()->setValue(grid.top_row - 1);
    }
  };
  const ReplayGrid& bank = model_.bank_grid();
  gridBank->clearSelection();
  gridBank->setCurrentCell(bank.row - 1, bank.column);
  show_top_row(gridBank, bank);
  const ReplayGrid& clip = model_.clip_grid();
  gridItem->clearSelection();
  // NoUpdate moves the current cell without selecting it, so the range set next is the whole
  // selection. The two corners may lie either way round: current cell (5, 2) with corner (3, 4)
  // gives table rows 2 to 4 and columns 2 to 4.
  gridItem->setCurrentCell(clip.row - 1, clip.column, QItemSelectionModel::NoUpdate);
  gridItem->setRangeSelected(
      QTableWidgetSelectionRange(
          std::min(clip.row, clip.selection_row) - 1, std::min(clip.column, clip.selection_column),
          std::max(clip.row, clip.selection_row) - 1, std::max(clip.column, clip.selection_column)),
      true);
  show_top_row(gridItem, clip);
}

void ReplayBankGridsWidget::DrawBoxes() {
  const ReplaySubClipBoxes& boxes = model_.sub_clip_boxes();
  txtSubID->setText(boxes.SubId);
  txtSubDesc->setText(boxes.Description);
  cmbAgency->setEditText(boxes.Agency);
  for (int n = 1; n <= 4; ++n) {
    cmbField[static_cast<std::size_t>(n)]->setEditText(boxes.Fields[static_cast<std::size_t>(n)]);
  }
}

// Scrolling per item makes the scroll bar's value the index of the top row, so value 4 is reported
// as row 5. The visible count is in whole rows and at least 1: 200 pixels with rows of 19 give 10.
void ReplayBankGridsWidget::ReportView(const QTableWidget* table) {
  const int top = table->verticalScrollBar()->value() + 1;
  const int visible = std::max(1, table->viewport()->height() / std::max(1, table->rowHeight(0)));
  if (table == gridBank) {
    model_.SetBankGridView(top, visible);
  } else {
    model_.SetClipGridView(top, visible);
  }
}

bool ReplayBankGridsWidget::eventFilter(QObject* watched, QEvent* event) {
  // The rows on show follow the cells' own area, which takes its size after this widget's.
  if (event->type() == QEvent::Resize) {
    if (watched == gridBank->viewport()) ReportView(gridBank);
    if (watched == gridItem->viewport()) ReportView(gridItem);
  }
  return QWidget::eventFilter(watched, event);
}

void ReplayBankGridsWidget::OnBankSelection() {
  if (drawing_ || gridBank->currentRow() < 0) return;
  const int row = gridBank->currentRow() + 1;
  const int column = gridBank->currentColumn();
  model_.SelectBankCell(row, column);
  emit BankCellChosen(row, column);
}

// The model wants the current cell and the corner opposite to it. With table rows 2 to 4 selected
// and the current cell in row 4, which is not the top, the corner is the top row 2, handed over as
// 3. Without a range the current cell serves as both.
void ReplayBankGridsWidget::OnClipSelection() {
  if (drawing_ || gridItem->currentRow() < 0) return;
  const int row = gridItem->currentRow() + 1;
  const int column = gridItem->currentColumn();
  int corner_row = row;
  int corner_column = column;
  const QList<QTableWidgetSelectionRange> ranges = gridItem->selectedRanges();
  if (!ranges.isEmpty()) {
    const QTableWidgetSelectionRange& r = ranges.first();
    corner_row = (row - 1 == r.topRow() ? r.bottomRow() : r.topRow()) + 1;
    corner_column = column == r.leftColumn() ? r.rightColumn() : r.leftColumn();
  }
  // The model is updated before the signal, so a slot that reads the model finds the new cells.
  model_.SelectClipCell(row, column, corner_row, corner_column);
  emit ClipCellsChosen(row, column);
}

}  // namespace replay::ui
