#pragma once

// frmPgmSeg on screen: the list windows' frame with the segment window's texts, its title and
// the colour of its ID.

#include "console/windows/segment_window.h"
#include "console/windows/ui/list_window_form_widget.h"

namespace windows {

class SegmentWindowWidget : public ListWindowFormWidget {
  Q_OBJECT
 public:
  SegmentWindowWidget(ListWindowsArea& area, const station::PictureLists& pictures, int number,
                      QWidget* parent = nullptr);
  ~SegmentWindowWidget() override;

  SegmentWindow& logic() { return static_cast<SegmentWindow&>(*form_); }

 protected:
  void ShowOwnFrame() override;
  QString PillCaption(int pill) const override;
};

}  // namespace windows
