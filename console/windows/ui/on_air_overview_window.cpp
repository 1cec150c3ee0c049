#include "console/windows/ui/on_air_overview_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/title_drag.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/window_keys.h"

namespace windows {

OnAirOverviewWindow::OnAirOverviewWindow(ServerWindowServices& services,
                                         const station::PictureLists& pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures), logic_(services) {
  setObjectName(QStringLiteral("frmOASRV"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(overview_text::kTitle);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  auto* strip = new QHBoxLayout;
  img_form_ = new QLabel(this);
  title_ = new QLabel(overview_text::kTitle, this);
  title_->setObjectName(QStringLiteral("lblFORM"));
  new foundation::TitleDrag(title_, this);
  auto* exit = new QToolButton(this);
  exit->setObjectName(QStringLiteral("imgEXIT"));
  exit->setText(QStringLiteral("X"));
  exit->setFocusPolicy(Qt::NoFocus);
  strip->addWidget(img_form_);
  strip->addWidget(title_, 1);
  strip->addWidget(exit);
  root->addLayout(strip);
  connect(exit, &QToolButton::clicked, this, [this] {
    if (QWidget* frame = parentWidget(); frame != nullptr && frame->inherits("QMdiSubWindow")) {
      frame->close();
    } else {
      close();
    }
  });

  grid_ = new QTableWidget(32, 3, this);
  grid_->setObjectName(QStringLiteral("gridOA"));
  grid_->setHorizontalHeaderLabels({overview_text::kChannelHeader, overview_text::kTimecodeHeader,
                                    overview_text::kStatusHeader});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  // 1000 twips a column.
  for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, 1000 / 15);
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(c == 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
      grid_->setItem(r, c, item);
    }
  }
  grid_->installEventFilter(this);
  root->addWidget(grid_);
  resize(3 * (1000 / 15) + 24, 420);
  ShowRows();
  ShowTitle();

  driver_ = new foundation::ClockTimerDriver(
      services.clock, [this] { return logic_.NextDueMs(); },
      [this] {
        if (logic_.Tick()) ShowRows();
      },
      this);
  driver_->Rearm();
}

void OnAirOverviewWindow::ShowRows() {
  const auto& rows = logic_.rows();
  for (int n = 1; n <= 32; ++n) {
    const OverviewRow& row = rows[static_cast<size_t>(n)];
    const QColor colour(row.colour.red, row.colour.green, row.colour.blue);
    const QString texts[3] = {row.label, row.timecode, row.status};
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = grid_->item(n - 1, c);
      if (item->text() != texts[c]) item->setText(texts[c]);
      item->setBackground(colour);
    }
  }
}

void OnAirOverviewWindow::ShowTitle() {
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, logic_.title_picture()));
}

bool OnAirOverviewWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    logic_.Activated();
    ShowTitle();
  } else if (e->type() == QEvent::WindowDeactivate) {
    logic_.Deactivated();
    ShowTitle();
  } else if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    logic_.KeyDown(WindowVirtualKey(key->key(), key->modifiers()),
                   serverlink::ShiftStateOf(key->modifiers()));
    return true;
  }
  return QWidget::event(e);
}

bool OnAirOverviewWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_ && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    logic_.KeyDown(WindowVirtualKey(key->key(), key->modifiers()),
                   serverlink::ShiftStateOf(key->modifiers()));
    return true;
  }
  return false;
}

}  // namespace windows
