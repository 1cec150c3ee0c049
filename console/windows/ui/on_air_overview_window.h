#pragma once

// frmOASRV on screen: the 32-row grid of the on-air overview, filled from OnAirOverview.

#include <QWidget>
#include <memory>

#include "console/windows/on_air_overview.h"

class QLabel;
class QTableWidget;

namespace foundation {
class ClockTimerDriver;
}
namespace station {
class PictureLists;
}

namespace windows {

class OnAirOverviewWindow : public QWidget {
  Q_OBJECT
 public:
  OnAirOverviewWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                      QWidget* parent = nullptr);

  OnAirOverview& logic() { return logic_; }
  QTableWidget* grid() const { return grid_; }
  // Writes the logic's rows into the grid.
  void ShowRows();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTitle();

  const station::PictureLists& pictures_;
  OnAirOverview logic_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QTableWidget* grid_ = nullptr;
};

}  // namespace windows
