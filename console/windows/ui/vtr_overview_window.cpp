#include "console/windows/ui/vtr_overview_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/title_drag.h"
#include "console/windows/server_window_services.h"

namespace windows {

VtrOverviewWindow::VtrOverviewWindow(VtrOverviewContext context,
                                     const station::PictureLists& pictures, QWidget* parent)
    : QWidget(parent), pictures_(pictures), logic_(context) {
  setObjectName(QStringLiteral("frmOAVTR"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(vtr_overview_text::kTitle);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  auto* strip = new QHBoxLayout;
  img_form_ = new QLabel(this);
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  title_ = new QLabel(vtr_overview_text::kTitle, this);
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

  grid_ = new QTableWidget(devices::kVtrCount, 3, this);
  grid_->setObjectName(QStringLiteral("gridOA"));
  grid_->setHorizontalHeaderLabels({vtr_overview_text::kVtrHeader,
                                    vtr_overview_text::kTimecodeHeader,
                                    vtr_overview_text::kStatusHeader});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, station::Twips(1000));
  for (int r = 0; r < devices::kVtrCount; ++r) {
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(c == 2 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
      grid_->setItem(r, c, item);
    }
  }
  grid_->installEventFilter(this);
  root->addWidget(grid_);
  resize(3 * station::Twips(1000) + 24, 380);
  ShowRows();
  ShowTitle();

  driver_ = new foundation::ClockTimerDriver(
      context.clock, [this] { return logic_.NextDueMs(); },
      [this] {
        if (logic_.Tick()) ShowRows();
      },
      this);
  driver_->Rearm();
}

void VtrOverviewWindow::ShowRows() {
  const auto& rows = logic_.rows();
  for (int n = 1; n <= devices::kVtrCount; ++n) {
    const VtrOverviewRow& row = rows[static_cast<size_t>(n)];
    const QColor colour((row.colour >> 16) & 0xFF, (row.colour >> 8) & 0xFF, row.colour & 0xFF);
    const QString texts[3] = {row.label, row.timecode, row.status};
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = grid_->item(n - 1, c);
      if (item->text() != texts[c]) item->setText(texts[c]);
      item->setBackground(colour);
    }
  }
}

void VtrOverviewWindow::ShowTitle() {
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, logic_.title_picture()));
}

bool VtrOverviewWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    logic_.Activated();
    ShowTitle();
  } else if (e->type() == QEvent::WindowDeactivate) {
    logic_.Deactivated();
    ShowTitle();
  } else if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    logic_.KeyDown(key->key(), key->modifiers());
    return true;
  }
  return QWidget::event(e);
}

bool VtrOverviewWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grid_ && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    logic_.KeyDown(key->key(), key->modifiers());
    return true;
  }
  return false;
}

}  // namespace windows
