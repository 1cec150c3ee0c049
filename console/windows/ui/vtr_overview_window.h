#pragma once

// frmOAVTR on screen: the sixteen-row grid of the overall VTR view, filled from VtrOverview.

#include "console/windows/ui/overview_window.h"
#include "console/windows/vtr_overview.h"

namespace windows {

class VtrOverviewWindow : public OverviewWindow {
  Q_OBJECT
 public:
  VtrOverviewWindow(VtrOverviewContext context, const station::PictureLists& pictures,
                    QWidget* parent = nullptr);

  VtrOverview& logic() { return logic_; }

 protected:
  void Row(int n, std::array<QString, 3>& texts, QColor& colour) const override;
  // Keys go to the VTR view's shortcut seam as Qt keys.
  void KeyDown(QKeyEvent* key) override;

 private:
  VtrOverview logic_;
};

}  // namespace windows
