#pragma once

// picMeter of a rundown panel: the audio meter drawn off-screen into a picture that keeps what
// earlier paints left (a paint is not cleared first) and is shown in one blit.

#include <QImage>
#include <QWidget>
#include <vector>

#include "console/rundown/panel_tally.h"

namespace rundown::ui {

class PanelMeterView : public QWidget {
  Q_OBJECT
 public:
  explicit PanelMeterView(QWidget* parent = nullptr);

  // Draws the strokes (twips of the 345 x 1815 meter) over the picture.
  void Paint(const std::vector<MeterStroke>& strokes);
  const QImage& picture() const { return picture_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace rundown::ui
