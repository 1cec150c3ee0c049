#pragma once

// frmVTRDIG on screen: shows the state of its DigitiseWindow and its run and hands every key,
// press, drag and click to it. It owns the logic object and the timer driver that runs the
// logic's timers, the digitise run's precise record start included.

#include <QWidget>
#include <array>
#include <memory>

#include "console/foundation/ui/key_arrival.h"
#include "console/windows/digitise_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;
class QToolButton;

namespace foundation {
class ClockTimerDriver;
}
namespace station {
class PictureLists;
}

namespace windows {

class ListWindowsArea;

class DigitiseWindowWidget : public QWidget, public DigitiseWindowView {
  Q_OBJECT
 public:
  DigitiseWindowWidget(ListWindowsArea& area, DigitiseWindowParts parts,
                       const station::PictureLists& pictures, int number,
                       QWidget* parent = nullptr);
  ~DigitiseWindowWidget() override;

  DigitiseWindow& logic() { return *logic_; }
  QTableWidget* grid() const { return grid_; }
  QToolButton* menu_button(int button) const { return menu_buttons_[static_cast<size_t>(button)]; }
  QToolButton* pill(int pill) const { return pills_[static_cast<size_t>(pill)]; }
  QLineEdit* key_box() const { return key_box_; }
  QComboBox* channels() const { return channels_; }
  QLabel* status() const { return status_; }

  // DigitiseWindowView.
  void ShowList(unsigned parts) override;
  void FocusKeyBox() override;
  void CloseWindow() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void Rearm();
  void FillGrid();
  bool GridMouse(QEvent* event);
  bool Key(QObject* watched, QKeyEvent* key);

  ListWindowsArea& area_;
  const station::PictureLists& pictures_;
  std::unique_ptr<DigitiseWindow> logic_;
  foundation::KeyArrival key_arrival_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  bool filling_ = false;
  bool closing_ = false;

  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* device_ = nullptr;
  QLabel* id_ = nullptr;
  QLabel* description_ = nullptr;
  std::array<QLabel*, 5> timecode_{};
  QLabel* mark_in_ = nullptr;
  QLabel* mark_out_ = nullptr;
  QLabel* menu_title_ = nullptr;
  std::array<QToolButton*, 7> menu_buttons_{};
  std::array<QToolButton*, 3> pills_{};
  QTableWidget* grid_ = nullptr;
  QLineEdit* key_box_ = nullptr;
  QComboBox* channels_ = nullptr;
  QCheckBox* use_vtr_timecode_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* cue_time_ = nullptr;
  QTimer* record_timer_ = nullptr;
};

}  // namespace windows
