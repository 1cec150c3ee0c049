#pragma once

// frmReStripe on screen: the console's one re-stripe dialog, filled from ReStripeDialog on each
// activation and closed when another window is activated.

#include "console/windows/restripe_dialog.h"
#include "console/windows/ui/channel_dialog_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace windows {

class ReStripeWindow : public ChannelDialogWindow {
  Q_OBJECT
 public:
  ReStripeWindow(ServerWindowServices& services, const station::PictureLists& pictures,
                 QWidget* parent = nullptr);

  ReStripeDialog& logic() { return logic_; }
  // Refills the dialog for ReStripeChannel, as an activation does.
  void Fill() override;

  QLineEdit* som_box() const { return som_; }
  QCheckBox* som_check() const { return chk_som_; }
  QCheckBox* current_check() const { return chk_cur_; }
  QCheckBox* drop_frame_check() const { return chk_df_; }
  QCheckBox* non_drop_frame_check() const { return chk_ndf_; }
  QPushButton* restripe_button() const { return restripe_; }
  QPushButton* goto_button() const { return goto_; }

 protected:
  bool Asking() const override { return logic_.asking(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowState();

  ReStripeDialog logic_;
  bool filling_ = false;
  QLineEdit* som_ = nullptr;
  QCheckBox* chk_som_ = nullptr;
  QCheckBox* chk_cur_ = nullptr;
  QCheckBox* chk_df_ = nullptr;
  QCheckBox* chk_ndf_ = nullptr;
  QPushButton* restripe_ = nullptr;
  QPushButton* goto_ = nullptr;
};

}  // namespace windows
