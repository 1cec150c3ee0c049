/*
 * Keeps the meter as an image in memory, draws strokes into it on request and stretches it over
 * the widget when Qt asks for a repaint. Paint changes only the image and schedules that repaint;
 * paintEvent does the copying. A resize to a new, non-empty size swaps in a black image, so
 * earlier strokes are gone until the next Paint.
 */
#include "console/rundown/ui/panel_meter_view.h"

#include <QPainter>

#include "console/rundown/ui/grid_ui_units.h"

namespace rundown::ui {

PanelMeterView::PanelMeterView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("picMeter"));
  // paintEvent fills the whole rectangle, so Qt need not erase the background first, which avoids
  // flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(sizeHint());
  picture_ = QImage(sizeHint(), QImage::Format_RGB32);
  picture_.fill(Qt::black);
}

QSize PanelMeterView::sizeHint() const {
  return {station::Twips(kMeterWidthTwips), station::Twips(kMeterHeightTwips)};
}

void PanelMeterView::Paint(const std::vector<MeterStroke>& strokes) {
  if (picture_.isNull()) return;
  // Twips map onto the picture's own size, whatever the widget's size.
  const double sx = static_cast<double>(picture_.width()) / kMeterWidthTwips;
  const double sy = static_cast<double>(picture_.height()) / kMeterHeightTwips;
  QPainter painter(&picture_);
  for (const MeterStroke& s : strokes) {
    painter.setPen(QColor::fromRgb(s.rgb));
    painter.drawLine(QPointF(s.x1 * sx, s.y * sy), QPointF(s.x2 * sx, s.y * sy));
  }
  painter.end();
  update();
}

void PanelMeterView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(rect(), picture_);
}

void PanelMeterView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An empty size would give a null image, so the old picture is kept while the widget has no
  // area.
  if (size() == picture_.size() || size().isEmpty()) return;
  QImage resized(size(), QImage::Format_RGB32);
  resized.fill(Qt::black);
  picture_ = resized;
}

}  // namespace rundown::ui
