/*
 * Shows an Overview's rows in a three-column table and keeps them current with a timer driver. The
 * constructor only builds empty cells; the derived window then calls Start(), which attaches the
 * logic, paints it and arms the timers. Texts and colours come from the derived Row(), and key
 * presses on the window or its grid end in the derived KeyDown().
 */
#include "console/windows/ui/overview_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/windows/ui/title_strip.h"

namespace windows {

OverviewWindow::OverviewWindow(const station::PictureLists& pictures,
                               const OverviewWindowFaces& faces, QWidget* parent)
    : QWidget(parent), pictures_(pictures), rows_(faces.rows) {
  setObjectName(faces.form);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(faces.title);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  const TitleStrip strip = MakeTitleStrip(this, faces.title);
  img_form_ = strip.picture;
  if (!faces.picture.isEmpty()) img_form_->setObjectName(faces.picture);
  title_ = strip.title;
  strip.exit->setFocusPolicy(Qt::NoFocus);
  root->addLayout(strip.layout);
  connect(strip.exit, &QToolButton::clicked, this, [this] { CloseWithFrame(this); });

  grid_ = new QTableWidget(rows_, 3, this);
  grid_->setObjectName(QStringLiteral("gridOA"));
  grid_->setHorizontalHeaderLabels({faces.headers[0], faces.headers[1], faces.headers[2]});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, faces.column_width);
  // Every cell gets its item now, because ShowRows() uses item() without a null test.
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(c == 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
      grid_->setItem(r, c, item);
    }
  }
  grid_->installEventFilter(this);
  root->addWidget(grid_);
  // Three columns plus 24 pixels: a column width of 66 gives a window 222 pixels wide.
  resize(3 * faces.column_width + 24, faces.height);
}

// Keeps a pointer to `overview`, which must outlive the driver's callbacks. Call it from the
// derived class, as Row() is pure virtual here.
void OverviewWindow::Start(Overview& overview, const platform::Clock& clock) {
  overview_ = &overview;
  ShowRows();
  ShowTitle();
  driver_ = new foundation::ClockTimerDriver(
      clock, [this] { return overview_->NextDueMs(); },
      [this] {
        // The grid is rewritten only when Tick() reports a change.
        if (overview_->Tick()) ShowRows();
      },
      this);
  driver_->Rearm();
}

void OverviewWindow::ShowRows() {
  std::array<QString, 3> texts;
  QColor colour;
  for (int n = 1; n <= rows_; ++n) {
    Row(n, texts, colour);
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = grid_->item(n - 1, c);
      // Unchanged texts are left alone, which spares the table a needless change notice on each
      // refresh. Row 1 of the logic is table row 0.
      if (item->text() != texts[static_cast<size_t>(c)])
        item->setText(texts[static_cast<size_t>(c)]);
      item->setBackground(colour);
    }
  }
}

void OverviewWindow::ShowTitle() {
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, overview_->title_picture()));
}

bool OverviewWindow::event(QEvent* e) {
  // Nothing reaches the logic before the window has it.
  if (overview_ == nullptr) return QWidget::event(e);
  if (e->type() == QEvent::WindowActivate) {
    overview_->Activated();
    ShowTitle();
  } else if (e->type() == QEvent::WindowDeactivate) {
    overview_->Deactivated();
    ShowTitle();
  } else if (e->type() == QEvent::KeyPress) {
    // Consumed before QWidget sees it, so Tab does not move the focus either.
    KeyDown(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QWidget::event(e);
}

// When the grid has the focus its keys would scroll or move within the table; they go to KeyDown()
// instead.
bool OverviewWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_ && e->type() == QEvent::KeyPress) {
    KeyDown(static_cast<QKeyEvent*>(e));
    return true;
  }
  return false;
}

}  // namespace windows
