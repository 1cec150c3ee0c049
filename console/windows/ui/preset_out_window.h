#pragma once

// frmPresetOut on screen: filled from PresetOutDialog on each activation; closed after Set, on
// Cancel or the close picture, and when another window is activated.

#include <QWidget>

#include "console/windows/preset_out_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace station {
class PictureLists;
}

namespace windows {

class PresetOutWindow : public QWidget {
  Q_OBJECT
 public:
  PresetOutWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                  QWidget* parent = nullptr);

  PresetOutDialog& logic() { return logic_; }
  void Fill();

  QLineEdit* out_box() const { return out_; }
  QPushButton* set_button() const { return set_; }
  QPushButton* cancel_button() const { return cancel_; }
  QToolButton* exit_button() const { return exit_; }
  QLabel* id_label() const { return id_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowState();
  void CloseDialog();

  const station::PictureLists& pictures_;
  PresetOutDialog logic_;
  bool closing_ = false;
  QLabel* img_form_ = nullptr;
  QLabel* id_ = nullptr;
  QLineEdit* out_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* exit_ = nullptr;
};

}  // namespace windows
