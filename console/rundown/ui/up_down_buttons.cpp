/*
 * Stacks two arrow buttons, passes their clicks on as the control's own signals and refits them on
 * every resize.
 */
#include "console/rundown/ui/up_down_buttons.h"

#include <QToolButton>

namespace rundown::ui {

UpDownButtons::UpDownButtons(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // A click leaves the keyboard focus where it was.
  for (QToolButton* button : {up_, down_}) button->setFocusPolicy(Qt::NoFocus);
  connect(up_, &QToolButton::clicked, this, &UpDownButtons::UpClicked);
  connect(down_, &QToolButton::clicked, this, &UpDownButtons::DownClicked);
}

void UpDownButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: a height of 25 gives 12 and 13.
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace rundown::ui
