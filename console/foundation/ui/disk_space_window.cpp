/*
 * Shows one channel's remaining space from a view it does not own, and keeps a timer driver armed
 * for the view's next due time. A channel chosen in the spin box goes to the view; the view's
 * Changed signal brings back the texts and the box's value. The view is loaded at the end of the
 * constructor and unloaded in the destructor. Mouse presses on the labels arrive through an event
 * filter, which does the dragging, closing and focusing.
 */
#include "console/foundation/ui/disk_space_window.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

namespace foundation {
namespace {

// The title-bar picture: lit while the window is active, dimmed while it is not.
QPixmap TitlePicture(bool active) {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(active ? QColor(0x2e, 0x8b, 0x57) : QColor(0x80, 0x80, 0x80));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 12, 12);
  return picture;
}

QLabel* Named(QLabel* label, const char* name) {
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

DiskSpaceWindow::DiskSpaceWindow(DiskSpaceView& view, const platform::Clock& clock,
                                 bool harnow_enabled, ChannelShortcutKeyHandler shortcut_keys,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      view_(view),
      shortcut_keys_(std::move(shortcut_keys)),
      driver_(
          clock, [this] { return view_.NextDueMs(); }, [this] { view_.Tick(); }, this),
      picFORM(new QFrame(this)),
      lblFORM(Named(new QLabel(QStringLiteral("Remaining Space"), picFORM), "lblFORM")),
      imgFORM(Named(new QLabel(picFORM), "imgFORM")),
      imgEXIT(Named(new QLabel(QStringLiteral("X"), picFORM), "imgEXIT")),
      imgLOGO1(Named(new QLabel(QStringLiteral("Vortan"), this), "imgLOGO1")),
      imgLOGO2(Named(new QLabel(QStringLiteral("Vortan Station"), this), "imgLOGO2")),
      lblZyrk(Named(new QLabel(this), "lblZyrk")),
      UpDownZyrk(new QSpinBox(this)),
      lblSPACE(Named(new QLabel(this), "lblSPACE")) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmHDSpace");
  setFocusPolicy(Qt::StrongFocus);
  picFORM->setObjectName("picFORM");
  picFORM->setFrameShape(QFrame::StyledPanel);
  picFORM->setAutoFillBackground(true);
  UpDownZyrk->setObjectName("UpDownZyrk");
  UpDownZyrk->setRange(DiskSpaceView::kFirstChannel, DiskSpaceView::kLastChannel);
  UpDownZyrk->setSingleStep(1);
  // Typed keys belong to the shortcut keys; the arrows choose the channel.
  UpDownZyrk->setFocusPolicy(Qt::NoFocus);
  UpDownZyrk->setReadOnly(true);
  imgEXIT->setCursor(Qt::PointingHandCursor);
  imgLOGO1->setVisible(!harnow_enabled);
  imgLOGO2->setVisible(harnow_enabled);
  QFont big = lblSPACE->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  lblSPACE->setFont(big);

  auto* title = new QHBoxLayout(picFORM);
  title->setContentsMargins(4, 2, 4, 2);
  title->addWidget(imgFORM);
  title->addWidget(lblFORM, 1);
  title->addWidget(imgEXIT);
  auto* channel = new QHBoxLayout;
  channel->addWidget(lblZyrk, 1);
  channel->addWidget(UpDownZyrk);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(picFORM);
  layout->addLayout(channel);
  layout->addWidget(lblSPACE);
  layout->addWidget(imgLOGO1);
  layout->addWidget(imgLOGO2);

  for (QWidget* w : {static_cast<QWidget*>(lblFORM), static_cast<QWidget*>(imgEXIT),
                     static_cast<QWidget*>(lblSPACE), static_cast<QWidget*>(lblZyrk)}) {
    w->installEventFilter(this);
  }
  // Starts dimmed; the first activation change lights the picture.
  ShowTitlePicture(false);
  connect(&view_, &DiskSpaceView::Changed, this, &DiskSpaceWindow::ShowView);
  connect(UpDownZyrk, &QSpinBox::valueChanged, this, [this](int value) {
    // A value the view already has is not sent again. The driver is rearmed in both cases, as it
    // asks the view for its next due time.
    if (value != view_.Channel()) view_.ChangeChannel(value);
    driver_.Rearm();
  });
  // Loading comes after the connections, so a Changed emitted during it already reaches the
  // labels.
  view_.Load();
  driver_.Rearm();
}

// The labels are child objects, deleted only after this body has run, so a Changed emitted by the
// unloading still finds them alive.
DiskSpaceWindow::~DiskSpaceWindow() { view_.Unload(); }

void DiskSpaceWindow::ShowView() {
  if (UpDownZyrk->value() != view_.Channel()) {
    // Without the blocker, a channel outside the box's range would be clamped and go back to the
    // view as if the operator had chosen it.
    const QSignalBlocker block(UpDownZyrk);
    UpDownZyrk->setValue(view_.Channel());
  }
  lblZyrk->setText(view_.ChannelLabel());
  lblSPACE->setText(view_.SpaceText());
}

void DiskSpaceWindow::ShowTitlePicture(bool active) { imgFORM->setPixmap(TitlePicture(active)); }

void DiskSpaceWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) ShowTitlePicture(isActiveWindow());
}

void DiskSpaceWindow::keyPressEvent(QKeyEvent* event) {
  // The handler may be empty; the key is accepted either way.
  if (shortcut_keys_) shortcut_keys_(event->key(), event->modifiers(), false);
  event->accept();
}

// Returning true keeps the press from the label; anything not handled here goes on to it.
bool DiskSpaceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == lblFORM && mouse->button() == Qt::LeftButton) {
    // The title label stands in for the missing title bar.
    if (windowHandle() != nullptr) windowHandle()->startSystemMove();
    return true;
  }
  if (watched == imgEXIT && mouse->button() == Qt::LeftButton) {
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so the window still exists
    // when the filter returns.
    close();
    return true;
  }
  // These labels take no keys themselves: a press on them brings the focus to the window, so that
  // typed keys reach keyPressEvent.
  if (watched == lblSPACE || watched == lblZyrk) {
    activateWindow();
    setFocus();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace foundation
