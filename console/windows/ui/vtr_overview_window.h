#pragma once

// frmOAVTR on screen: the sixteen-row grid of the overall VTR view, filled from VtrOverview.

#include <QWidget>

#include "console/windows/vtr_overview.h"

class QLabel;
class QTableWidget;

namespace foundation {
class ClockTimerDriver;
}
namespace station {
class PictureLists;
}

namespace windows {

class VtrOverviewWindow : public QWidget {
  Q_OBJECT
 public:
  VtrOverviewWindow(VtrOverviewContext context, const station::PictureLists& pictures,
                    QWidget* parent = nullptr);

  VtrOverview& logic() { return logic_; }
  QTableWidget* grid() const { return grid_; }
  // Writes the logic's rows into the grid.
  void ShowRows();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTitle();

  const station::PictureLists& pictures_;
  VtrOverview logic_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace windows
