#pragma once

// frmVTRDIG on screen: the list windows' frame with the digitise window's texts, its run's
// status and cue time, the server channel it records to and the VTR time code box. Its timers
// include the digitise run's precise record start.

#include <memory>

#include "console/foundation/clock_timer.h"
#include "console/windows/digitise_window.h"
#include "console/windows/ui/list_window_form_widget.h"

class QCheckBox;
class QComboBox;

namespace windows {

class DigitiseWindowWidget : public ListWindowFormWidget {
  Q_OBJECT
 public:
  DigitiseWindowWidget(ListWindowsArea& area, DigitiseWindowParts parts,
                       const station::PictureLists& pictures, int number,
                       QWidget* parent = nullptr);
  ~DigitiseWindowWidget() override;

  DigitiseWindow& logic() { return static_cast<DigitiseWindow&>(*form_); }
  QComboBox* channels() const { return channels_; }
  QLabel* status() const { return status_; }

  // The run's record start is armed after every paint.
  void ShowList(unsigned parts) override;

 protected:
  void Rearm() override;
  void AddOwnRows(QVBoxLayout* root) override;
  void ShowOwnFrame() override;
  QString PillCaption(int pill) const override;
  QString CellText(int row, int col) const override;
  bool KeyBoxPeer(QObject* watched) const override;

 private:
  const DigitiseWindow& logic() const { return static_cast<const DigitiseWindow&>(*form_); }

  QComboBox* channels_ = nullptr;
  QCheckBox* use_vtr_timecode_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* cue_time_ = nullptr;
  std::unique_ptr<foundation::ClockTimerDriver> record_driver_;
};

}  // namespace windows
