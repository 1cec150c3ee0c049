#pragma once

// frmCUE on screen: a small window without a system title bar (4035 by 1560 twips) that shows
// its FastCuePad and hands it every button, up-down step and key.

#include <QWidget>
#include <array>
#include <memory>

#include "console/foundation/ui/key_arrival.h"
#include "console/windows/fast_cue_pad.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace station {
class PictureLists;
}

namespace windows {

class FastCuePadWidget : public QWidget, public FastCuePadView {
  Q_OBJECT
 public:
  FastCuePadWidget(ServerWindowServices& services, FastCueSeams& seams, const FastCueTarget& target,
                   const station::PictureLists& pictures, QWidget* parent = nullptr);
  ~FastCuePadWidget() override;

  FastCuePad& logic() { return *logic_; }
  QLineEdit* cue_box() const { return cue_; }
  // The up (true) or down button of up-down `field` (0 hours .. 3 frames).
  QToolButton* step_button(int field, bool up) const {
    return steps_[static_cast<size_t>(field * 2 + (up ? 0 : 1))];
  }

  // FastCuePadView.
  void ShowPad() override;
  void ClosePad() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool BoxKey(QKeyEvent* key);

  const station::PictureLists& pictures_;
  std::unique_ptr<FastCuePad> logic_;
  foundation::KeyArrival key_arrival_;
  QLabel* img_form_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* cue_ = nullptr;
  QPushButton* home_ = nullptr;
  std::array<QToolButton*, 8> steps_{};
  bool filling_ = false;
};

// The virtual-key code the pad's keys go by (Enter 13, M 77, the main block's "+" 187 and "-"
// 189, Delete 46, digits 48..57); 0 for the others.
int PadVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace windows
