#include "console/mediadb/ui/catalogue_grid_view.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyledItemDelegate>

#include "console/mediadb/ui/dialog_chrome.h"

namespace mediadb {

namespace {

// Column widths in twips; 13 and up hold data but are not shown.
constexpr int kColumnWidths[kCatalogueGridColumns] = {
    2000, 2000, 1200, 1300, 1200, 1000, 1000, 1000, 1000, 1000, 1800, 1500,
    1500, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

// Paints a row in its status colour (0x00BBGGRR).
class RowColourDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant colour = index.data(CatalogueGridModel::kRowColourRole);
    if (!colour.isValid()) return;
    const quint32 bgr = colour.toUInt();
    option->backgroundBrush = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  }
};

// The view's style with the cell text margin of the grids the forms were laid out for: the item
// text sits PM_FocusFrameHMargin + 1 pixels inside each side of its cell.
class NarrowCellStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_FocusFrameHMargin) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

void UseNarrowCellMargins(QAbstractItemView* view) {
  if (view == nullptr || view->property("narrow_cells").toBool()) return;
  view->setProperty("narrow_cells", true);
  auto* style = new NarrowCellStyle;
  style->setParent(view);
  view->setStyle(style);
}

void SetUpCatalogueGrid(QTableView* grid, CatalogueGridModel* model, const QFont& font) {
  grid->setModel(model);
  grid->setItemDelegate(new RowColourDelegate(grid));
  UseNarrowCellMargins(grid);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->verticalHeader()->hide();
  grid->setFont(font);
  grid->setProperty("Tag", QStringLiteral("0"));
  grid->horizontalHeader()->setMinimumSectionSize(0);
  for (int c = 0; c < kCatalogueGridColumns; ++c) {
    const int width = Twips(kColumnWidths[c]);
    grid->setColumnWidth(c, width);
    grid->setColumnHidden(c, width == 0);
  }
}

void WidenLongIdColumns(QTableView* grid) {
  grid->setColumnHidden(15, false);
  grid->setColumnWidth(15, Twips(1500));
  for (int c = 16; c <= 20; ++c) {
    grid->setColumnHidden(c, false);
    grid->setColumnWidth(c, Twips(2000));
  }
}

}  // namespace mediadb
