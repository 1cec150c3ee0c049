#pragma once

// frmPresetOut on screen: filled from PresetOutDialog on each activation; closed after Set, on
// Cancel or the close picture, and when another window is activated.

#include "console/windows/preset_out_dialog.h"
#include "console/windows/ui/channel_dialog_window.h"

class QLineEdit;
class QPushButton;

namespace windows {

class PresetOutWindow : public ChannelDialogWindow {
  Q_OBJECT
 public:
  PresetOutWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                  QWidget* parent = nullptr);

  PresetOutDialog& logic() { return logic_; }
  void Fill() override;

  QLineEdit* out_box() const { return out_; }
  QPushButton* set_button() const { return set_; }
  QPushButton* cancel_button() const { return cancel_; }
  QToolButton* exit_button() const { return exit_; }

 protected:
  // Set, Cancel, the exit image and the deactivation that closing brings all land here: the
  // dialog closes once.
  void CloseDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowState();

  PresetOutDialog logic_;
  bool closing_ = false;
  QLineEdit* out_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace windows
