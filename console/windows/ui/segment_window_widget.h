#pragma once

// frmPgmSeg on screen: shows the state of its SegmentWindow and hands every key, press, drag and
// click to it. It owns the logic object and the timer driver that runs the logic's timers.

#include <QWidget>
#include <array>
#include <memory>

#include "console/foundation/ui/key_arrival.h"
#include "console/windows/segment_window.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace foundation {
class ClockTimerDriver;
}
namespace station {
class PictureLists;
}

namespace windows {

class ListWindowsArea;

class SegmentWindowWidget : public QWidget, public SegmentWindowView {
  Q_OBJECT
 public:
  SegmentWindowWidget(ListWindowsArea& area, const station::PictureLists& pictures, int number,
                      QWidget* parent = nullptr);
  ~SegmentWindowWidget() override;

  SegmentWindow& logic() { return *logic_; }
  QTableWidget* grid() const { return grid_; }
  QToolButton* menu_button(int button) const { return menu_buttons_[static_cast<size_t>(button)]; }
  QToolButton* pill(int pill) const { return pills_[static_cast<size_t>(pill)]; }
  QLineEdit* key_box() const { return key_box_; }

  // SegmentWindowView.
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
  std::unique_ptr<SegmentWindow> logic_;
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
};

}  // namespace windows
