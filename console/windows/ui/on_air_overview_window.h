#pragma once

// frmOASRV on screen: the 32-row grid of the on-air overview, filled from OnAirOverview.

#include "console/windows/on_air_overview.h"
#include "console/windows/ui/overview_window.h"

namespace windows {

class OnAirOverviewWindow : public OverviewWindow {
  Q_OBJECT
 public:
  OnAirOverviewWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                      QWidget* parent = nullptr);

  OnAirOverview& logic() { return logic_; }

 protected:
  void Row(int n, std::array<QString, 3>& texts, QColor& colour) const override;
  // Keys go to the channels' shortcut keys as the system's key codes.
  void KeyDown(QKeyEvent* key) override;

 private:
  OnAirOverview logic_;
};

}  // namespace windows
