#pragma once

// frmVTR on screen: shows the state of its VtrWindow and hands every button, key, knob drag and
// pill to it. It owns the logic object and the driver that runs the logic's timers.

#include <array>
#include <functional>

#include "console/windows/ui/channel_window_widget.h"
#include "console/windows/vtr_window.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace windows {

class VtrWindowWidget : public ChannelWindowWidget<VtrWindow>, public VtrWindowView {
  Q_OBJECT
 public:
  // `attach` learns the logic when it is made and nullptr when the window goes.
  VtrWindowWidget(VtrWindowContext& context, const station::PictureLists& pictures, int number,
                  std::function<void(int number, VtrWindow* logic)> attach,
                  QWidget* parent = nullptr);
  ~VtrWindowWidget() override;

  QToolButton* button(VtrButton b) const { return buttons_[static_cast<size_t>(b)]; }
  QToolButton* soft_key(int key) const { return soft_keys_[static_cast<size_t>(key)]; }
  QLabel* pill(int pill) const { return pills_[static_cast<size_t>(pill)]; }
  QLabel* knob() const { return knob_; }
  QLabel* warning() const { return warning_; }
  QComboBox* vtr_list() const { return vtr_list_; }

  // VtrWindowView.
  void ShowVtrWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  QToolButton* MakeButton(VtrButton b, const QString& name, const QString& text);

  std::function<void(int, VtrWindow*)> attach_;

  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  std::array<QLabel*, 5> timecode_{};
  QLabel* warning_ = nullptr;
  QLabel* mark_in_ = nullptr;
  QLabel* mark_out_ = nullptr;
  QLabel* id_ = nullptr;
  QLabel* description_ = nullptr;
  std::array<QToolButton*, kVtrButtonCount> buttons_{};
  std::array<QToolButton*, 7> soft_keys_{};
  std::array<QLabel*, 7> menu_labels_{};
  std::array<QLabel*, 9> pills_{};
  std::array<QLabel*, 9> pill_labels_{};
  QSpinBox* page_ = nullptr;
  QLabel* knob_ = nullptr;
  QLabel* key_lamp_ = nullptr;
  QLabel* servo_lamp_ = nullptr;
  std::array<QLabel*, 3> lamps_{};
  QLabel* size_ = nullptr;
  QWidget* selector_ = nullptr;
  QComboBox* vtr_list_ = nullptr;
};

}  // namespace windows
